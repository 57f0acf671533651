#include "thelpbrowser.h"

#include "tchmfile.h"

#include <QDesktopServices>
#include <QImage>

namespace {

const QString MissingPage = QStringLiteral("La page « %1 » est absente du fichier d'aide.");

// What a page shows for a picture that the help file lacks or that does not decode.
QImage MissingPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// Only web pages and mail addresses leave the viewer, never a local file or a program's
// own scheme.
bool OpensOnTheDesktop(const QUrl &link)
{
    static const QStringList schemes
        = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes.contains(link.scheme());
}

bool InHelpFile(const QUrl &url)
{
    return url.scheme() == QLatin1String(HelpScheme);
}

} // namespace

THelpBrowser::THelpBrowser(const TChmFile &file, QWidget *parent)
    : QTextBrowser(parent)
    , m_file(file)
{
    // Links inside the file are followed here; the few that may leave it go to the desktop.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::followLink);
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    const std::optional<QByteArray> bytes
        = InHelpFile(name) ? m_file.read(HelpObjectPath(name)) : std::nullopt;
    if (type == QTextDocument::ImageResource) {
        const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
        return picture.isNull() ? MissingPicture() : picture;
    }
    return bytes.value_or(QByteArray());
}

void THelpBrowser::showTopic(const QUrl &topic, const QString &named)
{
    const QString object = HelpObjectPath(topic);
    if (!m_file.holds(object)) {
        showMessage(MissingPage.arg(named));
        return;
    }
    if (!m_file.read(object)) {
        showMessage(UnreadableHelpFile(m_file.path()));
        return;
    }
    // The pane reloads a page only when the document changes; after a message it must
    // come back even when it was the page last shown.
    const bool sameDocument
        = source().adjusted(QUrl::RemoveFragment) == topic.adjusted(QUrl::RemoveFragment);
    setSource(topic);
    if (sameDocument)
        reload();
}

void THelpBrowser::showMessage(const QString &message)
{
    clear();
    setPlainText(message);
}

void THelpBrowser::followLink(const QUrl &link)
{
    const QUrl target = source().resolved(link);
    if (InHelpFile(target))
        showTopic(target, HelpObjectPath(target).mid(1));
    else if (OpensOnTheDesktop(target))
        QDesktopServices::openUrl(target);
}

QUrl HelpTopicUrl(const QString &local)
{
    QString path = local.trimmed();
    const qsizetype inFile = path.indexOf(QLatin1String("::"));
    if (inFile >= 0)
        path = path.mid(inFile + 2);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return QUrl(QLatin1String(HelpScheme) + QLatin1Char(':') + path);
}

QString HelpObjectPath(const QUrl &topic)
{
    return topic.path(QUrl::FullyDecoded);
}
