#include "listtesting.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder of empty files named 0001.txt ...
void MakeTextFiles(const QString &folder, int count)
{
    QVERIFY(QDir().mkpath(folder));
    for (int i = 1; i <= count; ++i) {
        const QByteArray path
            = QFile::encodeName(folder + QStringLiteral("/%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, path.constData());
        close(fd);
    }
}

QStringList Numbered(int count)
{
    QStringList captions;
    for (int i = 1; i <= count; ++i)
        captions.append(QStringLiteral("%1.txt").arg(i, 4, 10, QLatin1Char('0')));
    return captions;
}

// What the list's viewport showed at each of its paints.
class TPaintLog : public QObject
{
public:
    TPaintLog(TPrincipalForm &form)
        : m_form(form)
    {
        m_form.ListView1->viewport()->installEventFilter(this);
    }

    struct Paint
    {
        int rows;
        QString status;
    };
    QList<Paint> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.append({m_form.ListView1->model()->rowCount(), m_form.EStatusBar1->Caption()});
        return QObject::eventFilter(watched, event);
    }

private:
    TPrincipalForm &m_form;
};

} // namespace

// The end of a listing runs over rounds of events of its own: the rows reach the list in one,
// and are first drawn in a later one. What the user does in between must find the listing
// whole, or end it as during the scan.
class TestListingEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsAsTheRowsArrive_data();
    void commandsAsTheRowsArrive();
    void closingWindowAsTheRowsArrive();
    void rowsFirstDrawnWithTheirStatus();

private:
    void list(const QString &folder);
    // Runs what once, at the next round of events after the rows reach the list.
    void whenRowsArrive(const std::function<void()> &what);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestListingEnd::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestListingEnd::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_form = std::make_unique<TPrincipalForm>();
}

void TestListingEnd::cleanup()
{
    m_form.reset();
    m_work.reset();
}

void TestListingEnd::list(const QString &folder)
{
    QVERIFY2(m_form->ShellTreeView1->selectPath(folder), qPrintable(folder));
    emit m_form->ShellTreeView1->dblClick();
}

void TestListingEnd::whenRowsArrive(const std::function<void()> &what)
{
    auto *once = new QObject(this);
    connect(m_form->ListView1->model(), &QAbstractItemModel::rowsInserted, once, [once, what] {
        QTimer::singleShot(0, what);
        delete once;
    });
}

void TestListingEnd::commandsAsTheRowsArrive_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("listed"); // the folder the status text names in the end
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("seen"); // the rows the command found
    QTest::addColumn<bool>("stopped"); // the listing stopped: the status text left as it was

    // A reader finds every row, in order.
    QTest::newRow("lecture") << "lecture"
                             << "premier" << Numbered(40) << 40 << false;
    // A second double click ends the first listing, as during the scan.
    QTest::newRow("second double clic") << "second"
                                        << "second" << Numbered(2) << 2 << false;
    // "Effacer" empties the list and stops the listing, as during the scan: the status text
    // stays as it was, empty before any listing.
    QTest::newRow("Effacer") << "effacer"
                             << "premier" << QStringList() << 0 << true;
}

void TestListingEnd::commandsAsTheRowsArrive()
{
    QFETCH(QString, command);
    QFETCH(QString, listed);
    QFETCH(QStringList, rows);
    QFETCH(int, seen);
    QFETCH(bool, stopped);
    const QString first = m_work->filePath(QStringLiteral("premier"));
    const QString second = m_work->filePath(QStringLiteral("second"));
    MakeTextFiles(first, 40);
    MakeTextFiles(second, 2);
    int found = -1;
    whenRowsArrive([&] {
        if (command == QLatin1String("second"))
            list(second);
        else if (command == QLatin1String("effacer"))
            m_form->Image17Click();
        found = int(Captions(m_form->ListView1).size());
    });
    list(first);
    QCOMPARE(found, seen);
    QCOMPARE(Captions(m_form->ListView1), rows);
    const QString folder = m_work->filePath(listed);
    QCOMPARE(m_form->EStatusBar1->Caption(),
        stopped ? QString() : folder + QStringLiteral(" %1 fichier(s)").arg(rows.size()));
    QCOMPARE(m_form->EditREPERTOIRE->text(), folder);
}

void TestListingEnd::closingWindowAsTheRowsArrive()
{
    const QString folder = m_work->filePath(QStringLiteral("long"));
    MakeTextFiles(folder, 30);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    whenRowsArrive([this] { m_form->close(); });
    QTimer::singleShot(0, this, [this, &folder] { list(folder); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!m_form->isVisible());
    // The listing was given up before its end: the status never named the folder.
    QCOMPARE(m_form->EStatusBar1->Caption(), QString());
}

void TestListingEnd::rowsFirstDrawnWithTheirStatus()
{
    const QString folder = m_work->filePath(QStringLiteral("dessin"));
    MakeTextFiles(folder, 25);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const TPaintLog log(*m_form);
    list(folder);
    const QString status = folder + QStringLiteral(" 25 fichier(s)");
    QTRY_VERIFY(!log.paints.isEmpty() && log.paints.constLast().rows == 25);
    // No paint showed some of the rows, nor all of them before the status text named them.
    for (const TPaintLog::Paint &paint : log.paints) {
        QVERIFY2(paint.rows == 0 || paint.rows == 25, qPrintable(QString::number(paint.rows)));
        if (paint.rows == 25)
            QCOMPARE(paint.status, status);
    }
}

QTEST_MAIN(TestListingEnd)
#include "tst_listingend.moc"
