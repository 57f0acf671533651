// A drag source of the tests' own, as a file manager is one: a small window in the screen's
// top-left corner that starts a drag over XDND when pressed, with a text/uri-list of the URIs
// given (or plain text after --text), and says on standard output what happened: "action copy"
// each time the target under the pointer accepts the drag, then "ended copy" or "ended ignore"
// as QDrag::exec answers. It stays until it is ended: a target reads the dropped data from it
// once the drop is done, as it reads it from a file manager.
//
//   drag_source URI...
//   drag_source --text TEXT

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

const char *ActionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

void Say(const char *what, Qt::DropAction action)
{
    std::printf("%s %s\n", what, ActionName(action));
    std::fflush(stdout);
}

class Source : public QWidget
{
public:
    explicit Source(QMimeData *(*make)(const QStringList &), QStringList items)
        : m_make(make)
        , m_items(std::move(items))
    {
        setWindowTitle(QStringLiteral("Source de glisser"));
        setGeometry(0, 0, 100, 90);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        drag->setMimeData(m_make(m_items));
        QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction)
                Say("action", action);
        });
        Say("ended", drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction));
    }

private:
    QMimeData *(*m_make)(const QStringList &);
    QStringList m_items;
};

// The list as file managers write it: URIs as given, CR LF after each.
QMimeData *UriList(const QStringList &uris)
{
    auto *data = new QMimeData;
    QByteArray list;
    for (const QString &uri : uris)
        list += uri.toLocal8Bit() + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

QMimeData *PlainText(const QStringList &text)
{
    auto *data = new QMimeData;
    data->setText(text.join(QLatin1Char(' ')));
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList items = QApplication::arguments().mid(1);
    if (items.isEmpty())
        return 2;
    const bool text = items.first() == QLatin1String("--text");
    if (text)
        items.removeFirst();
    Source source(text ? PlainText : UriList, items);
    source.show();
    return QApplication::exec();
}
