// Listings with the subfolders, on real folder trees: the rows folder by folder, depth first,
// each name after its folder's path; links to folders not followed, a folder met twice listed
// once, the kernel's file systems not entered; the window's status text and its box for the
// subfolders that could not be read.

#include "folderscan.h"
#include "listingcolumns.h"
#include "listingtexts.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "mounttesting.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the entries under the folder, each a path from it: "NAME/" a folder, "NAME -> TARGET" a
// symbolic link, anything else an empty file; the folders on their way are made too.
bool MakeTree(const QByteArray &folder, const QByteArrayList &entries)
{
    for (const QByteArray &entry : entries) {
        // "s/lien.txt -> ../f.txt" splits into the name "s/lien.txt" and, past the four bytes of
        // the arrow, the target "../f.txt"; an entry without an arrow is its own name.
        const qsizetype arrow = entry.indexOf(" -> ");
        const QByteArray name = arrow >= 0 ? entry.first(arrow) : entry;
        // Makes one folder per slash: "b/c/y.txt" gives "b", then "b/c", and the closing slash of
        // "vide/" makes the folder itself, so no branch below handles it. The result is not looked
        // at because an earlier entry has often made the same folder.
        for (qsizetype slash = name.indexOf('/'); slash >= 0; slash = name.indexOf('/', slash + 1))
            mkdir((folder + '/' + name.first(slash)).constData(), 0755);
        const QByteArray path = folder + '/' + name;
        if (arrow >= 0) {
            // The target is stored as written and resolved from the link's own folder; it need not
            // exist, which lets a row make a dangling link.
            if (symlink(entry.mid(arrow + 4).constData(), path.constData()) != 0)
                return false;
        } else if (!name.endsWith('/')) {
            const int descriptor = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (descriptor < 0)
                return false;
            close(descriptor);
        }
    }
    return true;
}

// Scans into a model of its own, without a window, and returns the captions in list order. The
// scan's result is dropped, so a failed scan shows only through the captions or the failures.
QStringList Listed(const QByteArray &folder, TScanFailures *failures = nullptr)
{
    TListViewModel rows;
    for (const TListColumn &column : FileListColumns)
        rows.addColumn(column);
    ScanFolder(folder, &rows, failures, {}, {true, {}});
    return Captions(rows);
}

} // namespace

// Each test builds a tree in the folder "d" of a fresh temporary directory, lists it through
// Listed or the window, and compares the captions in order; failureTexts alone needs no tree.
class TestSubfolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void walkOrder_data();
    void walkOrder();
    void manyFoldersAtOnce();
    void boundInsideItselfAndProcNotEntered();
    void windowListsSubfolders();
    void failureTexts_data();
    void failureTexts();

private:
    // Kept as bytes, since MakeTree and the scan take names that need not be valid UTF-8. Usable
    // only between init and cleanup, while m_work is set.
    QByteArray folder() const { return QFile::encodeName(m_work->filePath(QStringLiteral("d"))); }

    std::unique_ptr<QTemporaryDir> m_work;
};

void TestSubfolders::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestSubfolders::init()
{
    // Runs before each data row too, so no row sees the tree of the one before.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // MakeTree makes only what lies below this folder, so it must exist first.
    QVERIFY(mkdir(folder().constData(), 0755) == 0);
}

void TestSubfolders::cleanup()
{
    // Names that are not UTF-8 are beyond QTemporaryDir's reach.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_work->path()});
    // By now rm has finished, and the destructor has no leftover tree to deal with.
    m_work.reset();
}

void TestSubfolders::walkOrder_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("own files first, then each subfolder's, depth first")
        << QByteArrayList {"z.txt", "a.txt", "b/x.txt", "b/c/y.txt", "b/c/d/w.txt", "a/q.txt",
               "b/é.txt"}
        << QStringList {
               "a.txt", "z.txt", "a/q.txt", "b/é.txt", "b/x.txt", "b/c/y.txt", "b/c/d/w.txt"};
    // Plain byte order would put "Zèbre" first and "Été" last; here "eau" comes before "Été", at
    // the top and inside "b" alike.
    QTest::newRow("subfolders in the list's order, accents and case as in names")
        << QByteArrayList {"Été/f", "eau/f", "Zèbre/f", "alpha/f", "b/Été/f", "b/eau/f"}
        << QStringList {"alpha/f", "b/eau/f", "b/Été/f", "eau/f", "Été/f", "Zèbre/f"};
    QTest::newRow("a newline in a folder's name") << QByteArrayList {
        "ligne\nsuite/f.txt", "ligne/g.txt"} << QStringList {"ligne/g.txt", "ligne?suite/f.txt"};
    // The last escape ends at the "g" only because that is no hexadecimal digit: a name going on
    // with a letter from a to f would need the literal split.
    QTest::newRow("a right-to-left mark in a folder's name")
        << QByteArrayList {"photo\xe2\x80\x8fgpj/f.txt"} << QStringList {"photo?gpj/f.txt"};
    // The lone byte E9 is no valid UTF-8 and is shown as the replacement character, U+FFFD.
    QTest::newRow("bytes that are not UTF-8 in a folder's name")
        << QByteArrayList {"caf\xe9/f.txt"} << QStringList {"caf\xef\xbf\xbd/f.txt"};
    // One link to a sibling, one out of the tree and one back up to the top: followed, they would
    // give double rows, foreign rows or a loop.
    QTest::newRow("links to folders are not followed")
        << QByteArrayList {"vrai/f.txt", "lien -> vrai", "dehors -> /usr/share", "vrai/haut -> .."}
        << QStringList {"vrai/f.txt"};
    // A link whose target is missing keeps its row as well, and walkOrder expects it not to count
    // as unreadable.
    QTest::newRow("a link to a file is a file")
        << QByteArrayList {"f.txt", "s/lien.txt -> ../f.txt", "s/perdu -> nulle-part"}
        << QStringList {"f.txt", "s/lien.txt", "s/perdu"};
    QTest::newRow("empty subfolders give no row") << QByteArrayList {"vide/", "vide/encore/",
        "g.txt", "plein/h.txt"} << QStringList {"g.txt", "plein/h.txt"};
    QTest::newRow("hidden folders are walked too")
        << QByteArrayList {".cache/f", "visible/g"} << QStringList {".cache/f", "visible/g"};
}

void TestSubfolders::walkOrder()
{
    QFETCH(QByteArrayList, entries);
    QVERIFY(MakeTree(folder(), entries));
    TScanFailures failures;
    QTEST(Listed(folder(), &failures), "captions");
    QCOMPARE(failures.unreadableFolders, 0);
    QCOMPARE(failures.unreadable, 0);
    QCOMPARE(failures.error, 0);
}

// More folders than the readers and more files than a worker takes at once, in every folder:
// the folders come in any order and the rows in their batches, the list in the walk's order.
void TestSubfolders::manyFoldersAtOnce()
{
    QStringList expected;
    for (int a = 0; a < 12; ++a) {
        // Two digits, so that the loop's order is also the list's: "d02" comes before "d10". In
        // all 12 x 3 x 150 = 5400 rows are expected.
        const QString top = QStringLiteral("d%1").arg(a, 2, 10, QLatin1Char('0'));
        for (int b = 0; b < 3; ++b) {
            const QString below = top + QStringLiteral("/s%1").arg(b);
            MakeFiles(QFile::decodeName(folder()) + QLatin1Char('/') + below, 150);
            for (int i = 0; i < 150; ++i)
                expected << below + QStringLiteral("/f%1.txt").arg(i, 6, 10, QLatin1Char('0'));
        }
    }
    QCOMPARE(Listed(folder()), expected);
}

void TestSubfolders::boundInsideItselfAndProcNotEntered()
{
    if (!IsRoot())
        QSKIP("mounting needs root");
    QVERIFY(MakeTree(folder(), {"a/f.txt", "a/boucle/", "proc/", "sys/"}));
    const QString boucle = QFile::decodeName(folder() + "/a/boucle");
    const QString proc = QFile::decodeName(folder() + "/proc");
    const QString sys = QFile::decodeName(folder() + "/sys");
    // Binds the folder inside itself: a walk that entered "a/boucle" would add "a/boucle/a/f.txt".
    // Nothing is mounted yet if this fails, so the test can leave at once.
    if (!Run(QStringLiteral("mount"),
            {QStringLiteral("--bind"), QFile::decodeName(folder()), boucle}))
        QSKIP("no bind mount here");
    // A refused mount is only remembered here, as leaving now would keep the bind mount in place.
    const bool procMounted = Run(QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("proc"), QStringLiteral("proc"), proc});
    const bool sysMounted = Run(QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("sysfs"), QStringLiteral("sysfs"), sys});
    TScanFailures failures;
    const QStringList listed = Listed(folder(), &failures);
    // Comes before the checks, since a failing one leaves the function, and cleanup's rm would
    // then descend into the mounts. The lazy unmount detaches even a busy one; for a folder never
    // mounted it just fails.
    for (const QString &mounted : {sys, proc, boucle})
        Run(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
    QCOMPARE(listed, QStringList {"a/f.txt"});
    QCOMPARE(failures.unreadableFolders, 0);
    // Skipped only after the comparisons, so a fault with the bind mount still fails the test.
    if (!procMounted || !sysMounted)
        QSKIP("proc or sysfs could not be mounted here: the bind mount alone was listed");
}

// The tree's "Lister avec les sous-dossiers": the rows, the status text and the current folder;
// the view and a screen reader's text give the whole relative names.
void TestSubfolders::windowListsSubfolders()
{
    QVERIFY(MakeTree(folder(), {"racine.txt", "sous/f.txt", "sous/plus/g.txt"}));
    TPrincipalForm form;
    QVERIFY(form.ShellTreeView1->selectPath(QFile::decodeName(folder())));
    form.ShellTreeView1ListSubfolders();
    QCOMPARE(
        Captions(form.ListView1), QStringList({"racine.txt", "sous/f.txt", "sous/plus/g.txt"}));
    const QString shown = form.ShellTreeView1->Path();
    QCOMPARE(form.EStatusBar1->Caption(), StatusText(shown, 3, {true, {}}));
    // The sentence spelled out as well: the check above would still pass if StatusText itself
    // changed its wording.
    QCOMPARE(form.EStatusBar1->Caption(),
        QStringLiteral("%1 (avec les sous-dossiers) 3 fichier(s)").arg(shown));
    QCOMPARE(form.EditREPERTOIRE->text(), shown);
    const QModelIndex last = form.ListView1->Items()->index(2, 0);
    QCOMPARE(last.data().toString(), QStringLiteral("sous/plus/g.txt"));
    // Typing a relative name finds its row.
    form.ListView1->keyboardSearch(QStringLiteral("sous/p"));
    // "sous/f.txt" shares the first five characters, so only the one after the slash tells the two
    // rows apart.
    QCOMPARE(form.ListView1->currentIndex().row(), 2);
}

void TestSubfolders::failureTexts_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("subfolders")
        << 2 << 0 << EACCES
        << "2 dossier(s) sous « /srv/d » n'ont pas pu être lus : permission refusée";
    // QTest wants a value of exactly the column's type, hence the cast to int.
    QTest::newRow("a subfolder not answering")
        << 1 << 0 << int(TScanFailures::NotAnswering)
        << "1 dossier(s) sous « /srv/d » n'ont pas pu être lus : le système de fichiers ne "
           "répond pas";
    QTest::newRow("subfolders and files, one line each")
        << 3 << 1 << EACCES
        << "3 dossier(s) sous « /srv/d » n'ont pas pu être lus : permission refusée\n"
           "1 fichier(s) du dossier « /srv/d » n'ont pas pu être lus (le premier : « s/f ») : "
           "permission refusée";
}

void TestSubfolders::failureTexts()
{
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(int, error);
    // Filled by hand, without a scan, so the path in the texts need not exist.
    TScanFailures failures;
    failures.unreadableFolders = folders;
    failures.folderError = error;
    failures.unreadable = files;
    // With no unreadable file, the file error and first name keep their defaults, and the text
    // expected is the folders' line alone.
    if (files > 0) {
        failures.error = error;
        failures.firstName = "s/f";
    }
    QTEST(ScanFailureText(QStringLiteral("/srv/d"), failures), "text");
}

// Creates the application before the tests run, which initTestCase relies on when it uses qApp.
QTEST_MAIN(TestSubfolders)
#include "tst_subfolders.moc"
