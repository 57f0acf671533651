/*
 * Drives the main form as a user would, over real files made in a temporary folder, and checks the
 * rows, the status text and the path field that a listing leaves. A test selects a folder in the
 * tree and emits its double click; the listing runs inside that signal, so results are checked as
 * soon as it returns. The listing also runs events while it works, which lets a zero timer queued
 * beforehand delete the folder, start a second listing, clear the list or close the window midway.
 * Each test gets a new folder and a new form, while the time zone and locale are set once for them
 * all.
 */
#include "folderscan.h"
#include "modalanswers.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include <fcntl.h>
#include <ftw.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Central European time with its summer rule, written out so that no zone file is needed.
const char *const TimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

const QString PlainText = QStringLiteral("document texte brut");

using Row = QStringList; // caption, size, type, date

// Reads the parts as local time, so it depends on the zone set in initTestCase; the dates expected
// in the rows are in that same zone.
QDateTime Local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Sets both access and modification time, with zero nanoseconds. A symbolic link gets the time
// itself instead of its target, which a dangling link needs: following it would fail.
void SetTime(const QByteArray &path, const QDateTime &time)
{
    const timespec times[2]
        = {{time_t(time.toSecsSinceEpoch()), 0}, {time_t(time.toSecsSinceEpoch()), 0}};
    QVERIFY2(
        utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0, path.constData());
}

void MakeFile(const QByteArray &path, qint64 size, const QDateTime &time)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QVERIFY(ftruncate(fd, size) == 0); // holes: a 3 GiB file costs nothing
    close(fd);
    // The time comes last, since creating and resizing the file would put the present time back.
    SetTime(path, time);
}

// Flattens each list item into one row, its caption followed by its subitems, so that a whole
// listing compares in one step.
QList<Row> Rows(TListView *list)
{
    QList<Row> rows;
    for (int i = 0; i < list->Items()->count(); ++i)
        rows.append(Row {list->Items()->item(i).Caption} + list->Items()->item(i).SubItems);
    return rows;
}

// Gives one line per row, for the message of a failed comparison.
QString Show(const QList<Row> &rows)
{
    QStringList lines;
    for (const Row &row : rows)
        lines.append(row.join(QLatin1String(" | ")));
    return lines.join(QLatin1Char('\n'));
}

// Removes a tree whatever its names: QDir cannot reach a name that is not UTF-8.
void RemoveTree(const QString &path)
{
    // FTW_DEPTH hands over a folder after its contents, when it can be removed. FTW_PHYS keeps the
    // walk from following links, so a link to a folder is removed as a link. A nonzero result from
    // remove ends the walk.
    nftw(
        QFile::encodeName(path).constData(),
        [](const char *entry, const struct stat *, int, FTW *) { return remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// A folder of plain files named 0001.txt ... written at a fixed time.
void MakeTextFiles(const QString &folder, int count)
{
    // The number is padded to four digits, 7 giving 0007.txt, so the order by name is also the
    // order by number. At 100 bytes, each file shows as 1 Ko.
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i)
        MakeFile(
            QFile::encodeName(folder + QStringLiteral("/%1.txt").arg(i, 4, 10, QLatin1Char('0'))),
            100, Local(2020, 1, 2, 3, 4, 6));
}

} // namespace

class TestListFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsEveryKindOfEntry();
    void folderNameNotInUtf8();
    void clearThenListEmptyFolder();
    void virtualNode();
    void unreadableFolder_data();
    void unreadableFolder();
    void folderDeletedAfterDoubleClick();
    void folderDeletedDuringListing();
    void secondDoubleClickDuringListing();
    void selectionChangedDuringListing();
    void clearDuringListing();
    void closingWindowDuringListing();

private:
    // Selects the folder by its text path, then emits the double click. A folder whose name is not
    // UTF-8 can't be reached this way.
    void list(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestListFolder::initTestCase()
{
    // tzset reads TZ, so the variable must be set first, and both must precede the first local
    // date a test makes.
    qputenv("TZ", TimeZone);
    tzset();
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestListFolder::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_form = std::make_unique<TPrincipalForm>();
}

void TestListFolder::cleanup()
{
    // The form goes before the folder it shows. The tree is then removed by hand before
    // QTemporaryDir is destroyed, because its own removal would not reach names that are not
    // UTF-8.
    m_form.reset();
    RemoveTree(m_work->path());
    m_work.reset();
}

void TestListFolder::list(const QString &folder)
{
    QVERIFY2(m_form->ShellTreeView1->selectPath(folder), qPrintable(folder));
    emit m_form->ShellTreeView1->dblClick();
}

void TestListFolder::listsEveryKindOfEntry()
{
    const QString folder = m_work->filePath(QStringLiteral("Docs"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray at = QFile::encodeName(folder) + '/';
    const QDateTime usual = Local(2020, 1, 2, 3, 4, 6);
    const QByteArray longName = QByteArray(251, 'n') + ".txt"; // 255 bytes, the most a name holds
    MakeFile(at + ".cachee", 10, usual);
    MakeFile(at + "a<b.txt", 1536, usual);
    MakeFile(at + "ancien.txt", 2560, Local(1975, 6, 1, 10, 0, 0));
    MakeFile(at + "bravo & co.txt", 3584, usual);
    // A lone 0xE9 byte is not valid UTF-8, so the row is expected to show U+FFFD in its place.
    MakeFile(at + "caf\xe9.txt", 513, usual);
    MakeFile(at + "Écho.txt", 1535, usual);
    MakeFile(at + "gros.img", qint64(3) << 30, usual);
    MakeFile(at + "impair.txt", 1048576, Local(2011, 3, 15, 14, 22, 9));
    MakeFile(at + "ligne\nsuite.txt", 0, usual);
    MakeFile(at + "minuit.txt", 0, Local(2011, 3, 15, 0, 0, 0));
    MakeFile(at + longName, 1, usual);
    MakeFile(at + "vide.txt", 0, usual);
    // Opening a pipe for reading waits for a writer, so a listing that opened its entries to find
    // their type would hang here.
    QVERIFY(mkfifo(at + "tube", 0644) == 0);
    SetTime(at + "tube", usual);
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = at + "prise";
        // The strict comparison leaves room for the final zero, which the zeroed structure already
        // holds.
        QVERIFY(socketPath.size() < int(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
        // bind creates the entry in the folder, and it stays there once the descriptor is closed.
        QVERIFY(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);
        close(fd);
        SetTime(socketPath, usual);
    }
    // No time is set on this link: its row is expected to show the size and date of its target, 2
    // Ko for 1536 bytes, not those of the link.
    QVERIFY(symlink("a<b.txt", at + "lien.txt") == 0);
    QVERIFY(symlink("nulle-part", at + "perdu") == 0);
    // With no target to describe it, the dangling link shows its own date, hence a time set on the
    // link itself.
    SetTime(at + "perdu", usual);
    // Neither folders, hidden or not, nor a link to a folder may give a row; they are left out of
    // the 16 counted below.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sous-dossier")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.dossier-cache")));
    QVERIFY(symlink("sous-dossier", at + "lien-dossier") == 0);

    // Whatever the listing opens in the folder shows here: the folder itself, nothing else.
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    // The watch starts after the files are made, so that opening them for writing is not recorded.
    QVERIFY(inotify_add_watch(watch, at.constData(), IN_OPEN | IN_ACCESS) >= 0);

    list(folder);

    // Seconds are expected to be even, rounded down: 14:22:09 shows as 14:22:08. A time of exactly
    // midnight shows the date alone.
    const QString usualText = QStringLiteral("02/01/2020 03:04:06");
    // Sizes are in units of 1024 bytes, rounded to the nearest, a half going to the even number,
    // and never below 1: 1535 bytes (1.499) give 1, 1536 (1.5) give 2, 2560 (2.5) give 2, 3584
    // (3.5) give 4, and an empty file gives 1. The order by name ignores case and accents, which
    // puts Écho between caf and gros.
    const QList<Row> expected = {
        {".cachee", "1 Ko", "Fichier", usualText},
        {"a<b.txt", "2 Ko", PlainText, usualText},
        {"ancien.txt", "2 Ko", PlainText, "01/06/1975 10:00:00"},
        {"bravo & co.txt", "4 Ko", PlainText, usualText},
        {QStringLiteral("caf\uFFFD.txt"), "1 Ko", PlainText, usualText},
        {"Écho.txt", "1 Ko", PlainText, usualText},
        {"gros.img", "3145728 Ko", "image disque Raw", usualText},
        {"impair.txt", "1024 Ko", PlainText, "15/03/2011 14:22:08"},
        {"lien.txt", "2 Ko", PlainText, usualText},
        {"ligne?suite.txt", "1 Ko", PlainText, usualText},
        {"minuit.txt", "1 Ko", PlainText, "15/03/2011"},
        {QString::fromLatin1(longName), "1 Ko", PlainText, usualText},
        {"perdu", "1 Ko", "Fichier", usualText},
        {"prise", "1 Ko", "Fichier", usualText},
        {"tube", "1 Ko", "Fichier", usualText},
        {"vide.txt", "1 Ko", PlainText, usualText},
    };
    const QList<Row> rows = Rows(m_form->ListView1);
    QVERIFY2(rows == expected, qPrintable(Show(rows)));
    QCOMPARE(m_form->EStatusBar1->Caption(), folder + QStringLiteral(" 16 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), folder);

    // One picture per type: the text files share theirs.
    TImageList *images = m_form->ListView1->Items()->smallImages();
    for (int i = 0; i < m_form->ListView1->Items()->count(); ++i)
        QVERIFY(!images->icon(m_form->ListView1->Items()->item(i).ImageIndex).isNull());
    // Rows 1 and 15 are a<b.txt and vide.txt, the first and last of the plain text rows.
    QCOMPARE(m_form->ListView1->Items()->item(1).ImageIndex,
        m_form->ListView1->Items()->item(15).ImageIndex);

    char events[4096];
    // The descriptor does not block: with no event waiting, read returns -1 and the loop below is
    // not entered.
    const ssize_t length = read(watch, events, sizeof(events));
    for (ssize_t offset = 0; offset < length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(events + offset);
        // An event on the watched folder itself carries no name; one on an entry inside it carries
        // that entry's name.
        QVERIFY2(event->len == 0 || event->name[0] == '\0', event->name);
        // Records vary in length, the name's padded field following the fixed part, so the step
        // adds both.
        offset += ssize_t(sizeof(inotify_event) + event->len);
    }
    close(watch);
}

// Reaches the folder through its parent's node, since selectPath takes text. The name's literal is
// cut after \xe9 because the e that follows would be read as another hexadecimal digit.
void TestListFolder::folderNameNotInUtf8()
{
    // The tree keeps the folder's own bytes: its text alone could not reach it.
    const QByteArray folder = QFile::encodeName(m_work->path())
        + "/Donn\xe9"
          "es";
    QVERIFY(mkdir(folder.constData(), 0755) == 0);
    MakeFile(folder + "/a.txt", 1, Local(2020, 1, 2, 3, 4, 6));
    QVERIFY(m_form->ShellTreeView1->selectPath(m_work->path()));
    TShellTreeView *tree = m_form->ShellTreeView1;
    tree->expand(tree->currentIndex());
    // The new folder is the only entry in the work folder, so it is the first child.
    const QModelIndex node = tree->model()->index(0, 0, tree->currentIndex());
    QCOMPARE(node.data().toString(), QStringLiteral("Donn\uFFFDes"));
    tree->setCurrentIndex(node);
    QCOMPARE(tree->FolderPath(), folder);
    // The signal is emitted directly: list would select by text again and lose the node just
    // chosen.
    emit tree->dblClick();
    QCOMPARE(Rows(m_form->ListView1),
        (QList<Row> {{"a.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"}}));
    QCOMPARE(m_form->EStatusBar1->Caption(),
        QFile::decodeName(folder) + QStringLiteral(" 1 fichier(s)"));
}

void TestListFolder::clearThenListEmptyFolder()
{
    const QString full = m_work->filePath(QStringLiteral("plein"));
    const QString empty = m_work->filePath(QStringLiteral("vide"));
    MakeTextFiles(full, 3);
    QVERIFY(QDir().mkpath(empty + QStringLiteral("/seulement-un-dossier")));
    list(full);
    QCOMPARE(m_form->ListView1->Items()->count(), 3);

    // Clearing empties the rows only; the status text and the path field still describe the last
    // listing.
    m_form->Image17Click();
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), full + QStringLiteral(" 3 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), full);

    list(empty);
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), empty + QStringLiteral(" 0 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), empty);

    // Listed again, a folder gives its rows once.
    list(full);
    QCOMPARE(Rows(m_form->ListView1),
        (QList<Row> {{"0001.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"},
            {"0002.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"},
            {"0003.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"}}));
}

void TestListFolder::virtualNode()
{
    // Two rows are listed first, so that the zero below shows the old rows were removed. The root
    // has no folder behind it, and its caption stands where a path would.
    const QString folder = m_work->filePath(QStringLiteral("avant"));
    MakeTextFiles(folder, 2);
    list(folder);
    m_form->ShellTreeView1->selectRoot();
    emit m_form->ShellTreeView1->dblClick();
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), QStringLiteral("Ordinateur 0 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), QStringLiteral("Ordinateur"));
}

void TestListFolder::unreadableFolder_data()
{
    // The paths are relative to the work folder, where the test makes fichier as a regular file.
    // The first and last fail because something is not a folder, the second because nothing is
    // there.
    QTest::addColumn<QString>("path");
    QTest::newRow("through a regular file") << QStringLiteral("fichier/dossier");
    QTest::newRow("missing") << QStringLiteral("absent");
    QTest::newRow("a regular file") << QStringLiteral("fichier");
}

void TestListFolder::unreadableFolder()
{
    QFETCH(QString, path);
    MakeFile(QFile::encodeName(m_work->filePath(QStringLiteral("fichier"))), 10,
        Local(2020, 1, 1, 0, 0, 0));
    const QString folder = m_work->filePath(QStringLiteral("plein"));
    MakeTextFiles(folder, 2);
    list(folder);
    // ScanFolder returns true even for a folder it can't read, and the earlier rows are gone. It
    // returns false when the listing is given up, as when the window closes.
    QVERIFY(ScanFolder(QFile::encodeName(m_work->filePath(path)), m_form->ListView1));
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
}

void TestListFolder::folderDeletedAfterDoubleClick()
{
    const QString folder = m_work->filePath(QStringLiteral("parti"));
    MakeTextFiles(folder, 2);
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    // The folder goes once its node is selected and before the signal, so the tree still offers a
    // path that no longer exists.
    QVERIFY(QDir(folder).removeRecursively());
    // The list and the status text read as for an empty folder; then the box says why.
    QString box;
    QString statusUnderBox;
    // The answer must be ready before the signal, because the modal box holds up the listing's
    // caller until it is closed. The status text is copied while the box is open, to prove it was
    // set first.
    ModalAnswers answer({[&](QWidget *dialog) {
        box = static_cast<QMessageBox *>(dialog)->text();
        statusUnderBox = m_form->EStatusBar1->Caption();
        static_cast<QMessageBox *>(dialog)->accept();
    }});
    emit m_form->ShellTreeView1->dblClick();
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), folder + QStringLiteral(" 0 fichier(s)"));
    QCOMPARE(statusUnderBox, folder + QStringLiteral(" 0 fichier(s)"));
    QCOMPARE(box,
        QStringLiteral("Le dossier « %1 » n'a pas pu être lu : le dossier n'existe pas.")
            .arg(folder));
}

void TestListFolder::folderDeletedDuringListing()
{
    const QString folder = m_work->filePath(QStringLiteral("parti"));
    MakeTextFiles(folder, 20);
    // Events run before the first entry is read: the folder goes then.
    QTimer::singleShot(0, this, [&folder] { QVERIFY(QDir(folder).removeRecursively()); });
    list(folder);
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), folder + QStringLiteral(" 0 fichier(s)"));
}

void TestListFolder::secondDoubleClickDuringListing()
{
    const QString first = m_work->filePath(QStringLiteral("premier"));
    const QString second = m_work->filePath(QStringLiteral("second"));
    MakeTextFiles(first, 50);
    MakeTextFiles(second, 2);
    // The second listing runs whole inside the first, which must then end without adding its 50
    // rows or writing its own status text over the newer one.
    QTimer::singleShot(0, this, [this, &second] { list(second); });
    list(first);
    QCOMPARE(Rows(m_form->ListView1),
        (QList<Row> {{"0001.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"},
            {"0002.txt", "1 Ko", PlainText, "02/01/2020 03:04:06"}}));
    QCOMPARE(m_form->EStatusBar1->Caption(), second + QStringLiteral(" 2 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), second);
}

void TestListFolder::selectionChangedDuringListing()
{
    const QString listed = m_work->filePath(QStringLiteral("liste"));
    const QString clicked = m_work->filePath(QStringLiteral("clique"));
    MakeTextFiles(listed, 5);
    MakeTextFiles(clicked, 1);
    // Only the selection moves, with no double click: the running listing must keep the folder it
    // began with, not ask the tree again at its end.
    QTimer::singleShot(
        0, this, [this, &clicked] { QVERIFY(m_form->ShellTreeView1->selectPath(clicked)); });
    list(listed);
    QCOMPARE(m_form->ShellTreeView1->Path(), clicked);
    QCOMPARE(m_form->ListView1->Items()->count(), 5);
    QCOMPARE(m_form->EStatusBar1->Caption(), listed + QStringLiteral(" 5 fichier(s)"));
    QCOMPARE(m_form->EditREPERTOIRE->text(), listed);
}

void TestListFolder::clearDuringListing()
{
    const QString folder = m_work->filePath(QStringLiteral("efface"));
    MakeTextFiles(folder, 30);
    // "Effacer" before the first entry stops the listing: the list stays empty, the status text
    // as it was, the current folder the one being read, as Effacer leaves them.
    QTimer::singleShot(0, this, [this] { m_form->Image17Click(); });
    list(folder);
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->Caption(), QString());
    QCOMPARE(m_form->EditREPERTOIRE->text(), folder);
}

void TestListFolder::closingWindowDuringListing()
{
    const QString folder = m_work->filePath(QStringLiteral("long"));
    MakeTextFiles(folder, 30);
    // The window has to be visible, since it is the closing of the last visible window that makes
    // exec return.
    m_form->show();
    // Starts as true, so the test fails if the scan never runs.
    bool listed = true;
    QTimer::singleShot(0, this, [&] {
        // The window closes at the listing's first round of events, before any entry.
        QTimer::singleShot(0, m_form.get(), &QWidget::close);
        QVERIFY(m_form->ShellTreeView1->selectPath(folder));
        // Called directly for its result, which the double click does not give. It runs inside
        // exec, so it has returned, and set the flag, before exec does.
        listed = ScanFolder(m_form->ShellTreeView1->FolderPath(), m_form->ListView1);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!listed);
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QVERIFY(!m_form->isVisible());
}

// The class is declared in a source file, so the moc output included below is what supplies its
// meta-object code.
QTEST_MAIN(TestListFolder)
#include "tst_listfolder.moc"
