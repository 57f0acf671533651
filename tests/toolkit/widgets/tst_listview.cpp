/*
 * Tests the file list and the folder tree against a small home folder made afresh for each test.
 * The list is driven through Items(), which takes rows singly or between beginUpdate and
 * endUpdate, and the results are read from Items(), from the view's model, from painted pixels and
 * through the accessibility interface. The tree is driven by selectPath, the mouse and its context
 * menu, with the clipboard and a private D-Bus session showing what a menu command did. Model
 * testers watch both models all the while. The order in init matters: HOME must point to the new
 * folder before the tree is created.
 */
#include "accessibleinterfaces.h"
#include "listtesting.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tshelltreeview.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QDBusConnection>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <unistd.h>

namespace {

// Keeps what is shown apart from what is on disk, since two different names can be shown alike.
struct Entry
{
    QString caption;
    QByteArray fileName; // empty where the caption spells the name
};

// The mark becomes the first sub-item, which is column 1 of the view. Tests use it as a size text
// or as a tag to recognise a row after sorting.
TListItem Row(const QString &caption, const QString &mark = QString())
{
    TListItem item;
    item.Caption = caption;
    item.SubItems = QStringList {mark};
    return item;
}

// A row without sub-items gives an empty mark, so the result has one entry for each row whatever
// the rows hold.
QStringList Marks(TListViewModel &list)
{
    QStringList marks;
    for (int i = 0; i < list.count(); ++i)
        marks.append(list.item(i).SubItems.value(0));
    return marks;
}

// The order the list promises: the locale's collation, then the name's bytes.
bool Before(const QCollator &collator, const Entry &a, const Entry &b)
{
    // The bytes decide only where the collator finds the captions equal, as it does for the two
    // Unicode spellings of one accented letter.
    const int order = collator.compare(a.caption, b.caption);
    if (order != 0)
        return order < 0;
    // The same fallback as in Entry: without a name of its own, the caption in UTF-8 is the name.
    const QByteArray first = a.fileName.isEmpty() ? a.caption.toUtf8() : a.fileName;
    const QByteArray second = b.fileName.isEmpty() ? b.caption.toUtf8() : b.fileName;
    return first < second;
}

// Names of every sort a folder holds: cases, accents in both normal forms, digits,
// punctuation, blanks.
QList<Entry> VariedNames(int count)
{
    const QStringList stems = {QStringLiteral("rapport"), QStringLiteral("Rapport"),
        QStringLiteral("écho"), QStringLiteral("e\u0301cho"), QStringLiteral("Echo"),
        QStringLiteral("_brouillon"), QStringLiteral("10 ans"), QStringLiteral("zoé"),
        QStringLiteral("Œuvre"), QStringLiteral("a-b"), QStringLiteral("a b"), QStringLiteral("ÇA"),
        QStringLiteral("e\u0302\u0323"), QStringLiteral("\u1ec7")};
    QList<Entry> names;
    // The number grows by one after each round of the 14 stems: 0 gives "rapport0", 14 gives
    // "rapport1". No two names therefore have the same bytes, and the expected order is the only
    // one possible.
    for (int i = 0; i < count; ++i)
        names.append({stems.at(i % stems.size()) + QString::number(i / stems.size()), {}});
    return names;
}

// The tree as far as the home folder: a model tester walks every node it is shown, reading
// each folder, and the whole file system is more than a test should read.
class HomeOnly : public QSortFilterProxyModel
{
public:
    // The proxy does not own the tree's model, so it has to be destroyed before the tree.
    explicit HomeOnly(QAbstractItemModel *tree) { setSourceModel(tree); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // Lets through the root, which has no parent, then row 0 alone among the root's children,
        // then everything below that. "Système de fichiers", row 1 under the root, is dropped with
        // its whole subtree.
        return !parent.isValid() || parent.parent().isValid() || row == 0;
    }
};

} // namespace

// Each test starts with a new list, tree and home folder from init; the private bus is shared by
// the whole run.
class TestListView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sortOrder_data();
    void sortOrder();
    void orderAgreesWithCollatorWhileFilling();
    void heldRowsReachTheViewInOneBlock();
    void rowsAddedOutsideAFillReachTheView();
    void selectionFollowsItsRow();
    void clearEmptiesTheList();
    void imageListSharesPictures();
    void listMovesByRows_data();
    void listMovesByRows();
    void typingFindsNamesFromAnyColumn();
    void headerRunsToTheListsEdge();
    void rightAlignedTextKeepsRoom();
    void screenReadersGetHeadersThenRows_data();
    void screenReadersGetHeadersThenRows();

    void treeRootAndTopNodes();
    void treeShowsSubfoldersInLocaleOrder();
    void selectPath_data();
    void selectPath();
    void doubleClickTellsAndToggles();
    void contextMenuCopiesPath();
    void contextMenuOpensFolder_data();
    void contextMenuOpensFolder();
    void contextMenuReloads();
    void contextMenuOfVirtualNode();
    void shiftF10OpensTheCurrentNodesMenu();

private:
    // Runs the tree's context menu on a node, choosing the action with that caption.
    QStringList chooseFromMenu(
        const QModelIndex &node, const QString &caption, QList<bool> *enabled = nullptr);
    // Chooses the action with that caption in the next menu to open, noting every caption.
    void armMenuChoice(const QString &caption, QStringList *captions, QList<bool> *enabled);

    // Deleting the object deletes the folder on disk, with whatever a test has added to it.
    std::unique_ptr<QTemporaryDir> m_home;
    // A session bus of the test's own, which starts no service, and where it listens.
    QTemporaryDir m_busFolder;
    QProcess m_bus;
    // Stays empty if the daemon could not be started, which is how contextMenuOpensFolder knows to
    // skip.
    QString m_busAddress;
    std::unique_ptr<TListView> m_list;
    // Holds on to the list's model, so it is declared after the list and reset before it; the
    // tree, its proxy and their tester follow the same rule.
    std::unique_ptr<QAbstractItemModelTester> m_listTester;
    std::unique_ptr<TShellTreeView> m_tree;
    std::unique_ptr<HomeOnly> m_homeOnly;
    std::unique_ptr<QAbstractItemModelTester> m_treeTester;
};

// The French locale is set before any list or tree exists, since the expected orders follow French
// collation. The bus address goes into the environment here too, ahead of the first use of the
// session bus.
void TestListView::initTestCase()
{
    InstallAccessibleInterfaces();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString configuration = m_busFolder.filePath(QStringLiteral("bus.conf"));
    QFile conf(configuration);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // With tmpdir the daemon picks a socket name of its own inside the test's folder. The policy
    // lets anyone send and own any name, so the test can register as the file manager.
    conf.write(QStringLiteral(
        "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                   .arg(m_busFolder.path())
                   .toUtf8());
    // Closed before the daemon starts, so that the text is on disk when it is read.
    conf.close();
    // Without forking, the daemon stays the process that m_bus controls, and terminate can end it.
    // The printed address comes back through its standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
            QStringLiteral("--print-address")});
    // A missing daemon is no failure: the address stays empty and the other tests go on.
    if (!m_bus.waitForStarted())
        return;
    QTRY_VERIFY(m_bus.canReadLine());
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    // Before anything here reaches the session bus: the tree's side reaches this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
}

void TestListView::cleanupTestCase()
{
    // Ended and waited for here, so the daemon is gone before its folder is removed.
    m_bus.terminate();
    m_bus.waitForFinished();
}

// Builds a home with three visible folders, one of them nested, a hidden folder, a file and a link
// to a folder. The tree tests count on just these names and on their rows.
void TestListView::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    for (const char *folder : {"Alpha/profond/plus-profond", "beta", "écrits", ".cache"})
        QVERIFY(QDir(m_home->path()).mkpath(QString::fromUtf8(folder)));
    QFile note(m_home->filePath(QStringLiteral("note.txt")));
    // Opening for writing is enough to create the file; it stays empty.
    QVERIFY(note.open(QIODevice::WriteOnly));
    // The target is relative, so it is looked up beside the link and leads to the beta of this
    // home folder.
    QVERIFY(symlink("beta", QFile::encodeName(m_home->filePath(QStringLiteral("raccourci")))) == 0);
    // Qt takes the home folder from HOME, so this has to come before the tree is created below.
    qputenv("HOME", QFile::encodeName(m_home->path()));

    m_list = std::make_unique<TListView>();
    // The widths matter to headerRunsToTheListsEdge, which needs the two columns to leave part of
    // the header empty.
    m_list->addColumn({QStringLiteral("Nom"), 210, Qt::AlignLeft});
    m_list->addColumn({QStringLiteral("Taille"), 75, Qt::AlignRight});
    // A broken rule, such as rows appearing without a signal, fails whichever test is running at
    // the time.
    m_listTester = std::make_unique<QAbstractItemModelTester>(m_list->model());
    m_tree = std::make_unique<TShellTreeView>();
    m_homeOnly = std::make_unique<HomeOnly>(m_tree->model());
    m_treeTester = std::make_unique<QAbstractItemModelTester>(m_homeOnly.get());
}

// Runs in the reverse order of creation: the testers and the proxy point at the models, and the
// tree shows a folder that goes last.
void TestListView::cleanup()
{
    m_treeTester.reset();
    m_homeOnly.reset();
    m_tree.reset();
    m_listTester.reset();
    m_list.reset();
    m_home.reset();
}

// A list of empty names, as in QList<QByteArray>(4), leaves the captions to spell the names. In
// the row with marks in any order, the bytes after "e" decide: 0xCC 0x82 comes before 0xCC 0xA3,
// and the composed letter, starting with 0xE1, comes after both.
void TestListView::sortOrder_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<QByteArray>>("fileNames");
    QTest::addColumn<QStringList>("order"); // the marks of the rows, which are their places in
                                            // the input, in the order shown
    QTest::newRow("lower case among upper case") << QStringList {"Charlie", "bravo", "Alpha",
        "Bravo"} << QList<QByteArray>(4) << QStringList {"2", "1", "3", "0"};
    // Shown as delta, echo, Echo, écho, fox: the accent weighs more than the case, and both weigh
    // less than the base letters.
    QTest::newRow("accents with their base letter") << QStringList {"fox", "écho", "Echo", "delta",
        "echo"} << QList<QByteArray>(5) << QStringList {"3", "4", "2", "1", "0"};
    // Gives fichier1, fichier10, fichier9: the "1" of 10 is compared with "9" as a character, not
    // as part of a number.
    QTest::newRow("digits compare as text") << QStringList {"fichier10", "fichier9", "fichier1"}
                                            << QList<QByteArray>(3) << QStringList {"2", "0", "1"};
    QTest::newRow("punctuation and digits before letters") << QStringList {"zèbre", "_notes", "Zoé",
        "10 ans"} << QList<QByteArray>(4) << QStringList {"1", "3", "0", "2"};
    // The decomposed spelling starts with "e" (0x65), the composed one with 0xC3.
    QTest::newRow("NFC and NFD spellings ordered by their bytes") << QStringList {"\u00e9t\u00e9",
        "e\u0301te\u0301"} << QList<QByteArray>(2) << QStringList {"1", "0"};
    // Dot below then circumflex is the canonical order; the other order is the same letter.
    QTest::newRow("marks in any order spell one letter") << QStringList {"\u1ec7", "e\u0323\u0302",
        "e\u0302\u0323", "f"} << QList<QByteArray>(4) << QStringList {"2", "1", "0", "3"};
    // The three captions are equal, so the bytes in the middle decide: tab (0x09), newline (0x0A),
    // question mark (0x3F).
    QTest::newRow("names shown alike ordered by their bytes") << QStringList {"a?b", "a?b",
        "a?b"} << QList<QByteArray> {"a\nb", "a?b", "a\tb"} << QStringList {"2", "0", "1"};
}

// Adds the rows one by one outside a fill and reads them back without running the event loop, so
// the order must be right as soon as it is asked for.
void TestListView::sortOrder()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<QByteArray>, fileNames);
    QFETCH(QStringList, order);
    for (int i = 0; i < captions.size(); ++i)
        m_list->Items()->addItem(Row(captions.at(i), QString::number(i)), fileNames.at(i));
    QCOMPARE(Marks(*m_list->Items()), order);
}

void TestListView::orderAgreesWithCollatorWhileFilling()
{
    QList<Entry> names = VariedNames(3000);
    // The order of arrival differs from run to run, but the expected result does not depend on it.
    std::shuffle(names.begin(), names.end(), *QRandomGenerator::global());
    // Uses the default locale set in initTestCase, the one the list is expected to sort by.
    const QCollator collator {QLocale()};
    // A reader between two rows, now and then, sees the rows so far in order.
    m_list->beginUpdate();
    for (int i = 0; i < names.size(); ++i) {
        m_list->Items()->addItem(Row(names.at(i).caption), names.at(i).fileName);
        // True for eight values, from 0 to 2779. Reading in the middle of a fill makes later rows
        // join rows already put in order; doing it for each row would sort the growing list 3000
        // times.
        if (i % 397 == 0) {
            QList<Entry> sofar = names.mid(0, i + 1);
            std::sort(sofar.begin(), sofar.end(),
                [&collator](const Entry &a, const Entry &b) { return Before(collator, a, b); });
            QStringList expected;
            for (const Entry &entry : sofar)
                expected.append(entry.caption);
            QCOMPARE(Captions(m_list.get()), expected);
        }
    }
    m_list->endUpdate();
    std::sort(names.begin(), names.end(),
        [&collator](const Entry &a, const Entry &b) { return Before(collator, a, b); });
    QStringList expected;
    for (const Entry &entry : names)
        expected.append(entry.caption);
    QCOMPARE(Captions(m_list.get()), expected);
    // The view's model is asked as well, since rows are kept from it during a fill.
    QCOMPARE(m_list->model()->rowCount(), 3000);
}

void TestListView::heldRowsReachTheViewInOneBlock()
{
    // Set up before the first row is added, so that an insertion made too early would be counted.
    QSignalSpy inserted(m_list->model(), &QAbstractItemModel::rowsInserted);
    m_list->beginUpdate();
    for (const char *caption : {"c", "a", "b"})
        m_list->Items()->addItem(Row(QString::fromLatin1(caption)));
    // Even a turn of the event loop must not release the rows while the fill is open.
    QCoreApplication::processEvents();
    QCOMPARE(m_list->model()->rowCount(), 0);
    QVERIFY(!m_list->updatesEnabled());
    m_list->endUpdate();
    // One signal for three rows: the view is told once for the whole fill, not once for each row.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(m_list->model()->rowCount(), 3);
    QCOMPARE(m_list->model()->index(0, 0).data().toString(), QStringLiteral("a"));
    QVERIFY(m_list->updatesEnabled());
}

// Without beginUpdate the rows may reach the view's model a little later, so the count is waited
// for.
void TestListView::rowsAddedOutsideAFillReachTheView()
{
    m_list->Items()->addItem(Row(QStringLiteral("b"), QStringLiteral("12 Ko")));
    m_list->Items()->addItem(Row(QStringLiteral("a"), QStringLiteral("1 Ko")));
    QTRY_COMPARE(m_list->model()->rowCount(), 2);
    // The "a" added last is now row 0 and has brought its own size along, so whole rows are sorted
    // and not just captions.
    QCOMPARE(m_list->model()->index(0, 1).data().toString(), QStringLiteral("1 Ko"));
    // The column was given AlignRight; the vertical centring is added by the model.
    QCOMPARE(m_list->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(m_list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Taille"));
}

void TestListView::selectionFollowsItsRow()
{
    for (const char *caption : {"m", "x"})
        m_list->Items()->addItem(Row(QString::fromLatin1(caption)));
    // Asked for before an index is taken: rows added outside a fill need not have reached the
    // model yet, and index(0, 0) of an empty model would be invalid.
    QCOMPARE(m_list->Items()->count(), 2);
    m_list->setCurrentIndex(m_list->model()->index(0, 0));
    QVERIFY(m_list->isItemSelected(0));

    m_list->beginUpdate();
    for (const char *caption : {"b", "a", "y"})
        m_list->Items()->addItem(Row(QString::fromLatin1(caption)));
    QCOMPARE(m_list->Items()->count(), 5);
    // "a" and "b" go in front of "m", which moves from row 0 to row 2. The selection must move
    // with it, though the fill is still open.
    QCOMPARE(Captions(m_list.get()), (QStringList {"a", "b", "m", "x", "y"}));
    QVERIFY(m_list->isItemSelected(2));
    QVERIFY(!m_list->isItemSelected(0));
    m_list->endUpdate();
}

// Clearing in the middle of a fill drops the row already shown and the one still held. The fill
// stays open, so "c" is taken in and shown by the same endUpdate.
void TestListView::clearEmptiesTheList()
{
    m_list->Items()->addItem(Row(QStringLiteral("a")));
    m_list->beginUpdate();
    m_list->Items()->addItem(Row(QStringLiteral("b")));
    m_list->clear();
    QCOMPARE(m_list->Items()->count(), 0);
    m_list->Items()->addItem(Row(QStringLiteral("c")));
    m_list->endUpdate();
    QCOMPARE(Captions(m_list.get()), QStringList {"c"});
    QCOMPARE(m_list->model()->rowCount(), 1);
}

void TestListView::imageListSharesPictures()
{
    TImageList images;
    const QIcon text = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    const int first = images.add(text);
    // A copied QIcon shares its picture with the original, and the list must see that and return
    // the first index again.
    QCOMPARE(images.add(QIcon(text)), first);
    const int second = images.add(folder);
    QVERIFY(second != first);
    QCOMPARE(images.count(), 2);
    QCOMPARE(images.icon(second).cacheKey(), folder.cacheKey());
    // With two pictures, -1 and 2 lie just outside the valid range on either side and give an
    // empty icon.
    QVERIFY(images.icon(-1).isNull());
    QVERIFY(images.icon(2).isNull());
}

void TestListView::listMovesByRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column"); // where the row is clicked
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expected"); // the row selected and current after the key

    // Left empty, this means no modifier. It has the column's exact type, which is also why Ctrl
    // is wrapped in Qt::KeyboardModifiers below.
    const Qt::KeyboardModifiers none;
    QTest::newRow("End from the size column") << 2 << 1 << int(Qt::Key_End) << none << 29;
    QTest::newRow("Home from the size column") << 10 << 1 << int(Qt::Key_Home) << none << 0;
    QTest::newRow("Ctrl+End") << 4 << 0 << int(Qt::Key_End)
                              << Qt::KeyboardModifiers(Qt::ControlModifier) << 29;
    QTest::newRow("Ctrl+Home") << 4 << 1 << int(Qt::Key_Home)
                               << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("Down") << 3 << 1 << int(Qt::Key_Down) << none << 4;
    QTest::newRow("Up") << 3 << 1 << int(Qt::Key_Up) << none << 2;
    // Every row is in sight: a page goes to the last or first.
    QTest::newRow("PageDown") << 0 << 1 << int(Qt::Key_PageDown) << none << 29;
    QTest::newRow("PageUp") << 29 << 1 << int(Qt::Key_PageUp) << none << 0;
    // Sideways keys must not move to another cell: the test expects the current index in column 0
    // of the same row.
    QTest::newRow("Right stays on the row") << 5 << 0 << int(Qt::Key_Right) << none << 5;
    QTest::newRow("Left stays on the row") << 5 << 1 << int(Qt::Key_Left) << none << 5;
}

void TestListView::listMovesByRows()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expected);
    m_list->beginUpdate();
    // Two digits with a leading zero make text order and number order agree, so f02 is row 2;
    // without the zero, f10 would come before f2.
    for (int i = 0; i < 30; ++i)
        m_list->Items()->addItem(Row(
            QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("%1 Ko").arg(i)));
    m_list->endUpdate();
    // 30 rows and 60 pixels over for header and frame keep all rows in sight, which the page keys
    // in the table rely on. The 400 pixels hold both columns, 285 wide together.
    m_list->resize(400, 30 * m_list->rowHeight(0) + 60);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    const QAbstractItemModel *model = m_list->model();

    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {},
        m_list->visualRect(model->index(row, column)).center());
    // A click in the size column still makes the name cell current, so that keys start from column
    // 0.
    QCOMPARE(m_list->currentIndex(), model->index(row, 0));
    QTest::keyClick(m_list.get(), Qt::Key(key), modifiers);
    QCOMPARE(m_list->currentIndex(), model->index(expected, 0));
    QVERIFY(m_list->isItemSelected(expected));
}

void TestListView::typingFindsNamesFromAnyColumn()
{
    m_list->beginUpdate();
    for (const char *caption : {"notes", "photo", "zèbre"})
        m_list->Items()->addItem(Row(QString::fromUtf8(caption), QStringLiteral("1 Ko")));
    m_list->endUpdate();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    const QAbstractItemModel *model = m_list->model();
    // The click falls on a size, and all sizes read "1 Ko": a search in the clicked column would
    // not find "ph".
    QTest::mouseClick(
        m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(model->index(0, 1)).center());
    QTest::keyClicks(m_list.get(), QStringLiteral("ph"));
    QCOMPARE(m_list->currentIndex(), model->index(1, 0));
    QVERIFY(m_list->isItemSelected(1));
}

void TestListView::headerRunsToTheListsEdge()
{
    // Two columns of 210 and 75 pixels in a list twice as wide: an empty section after them.
    m_list->resize(570, 200);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QHeaderView *header = m_list->header();
    const QImage band = header->grab().toImage();
    const int y = band.height() / 2;
    // Compares the middle of the last section with the middle of the empty stretch. In a header
    // 570 wide these are 210 + 37 = 247 and 285 + 142 = 427.
    const int lastMiddle = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
    const int beyond = header->length() + (header->width() - header->length()) / 2;
    // Makes sure that there is an empty stretch to look at.
    QVERIFY(header->width() - header->length() > 100);
    // Drawn as a section, not left in the window's colour.
    QCOMPARE(band.pixelColor(beyond, y), band.pixelColor(lastMiddle, y));
    QVERIFY(band.pixelColor(beyond, y) != m_list->palette().color(QPalette::Window));
}

void TestListView::rightAlignedTextKeepsRoom()
{
    m_list->beginUpdate();
    m_list->Items()->addItem(Row(QStringLiteral("a"), QStringLiteral("88888 Ko")));
    m_list->endUpdate();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    const QRect cell = m_list->visualRect(m_list->model()->index(0, 1));
    const QImage row = m_list->viewport()->grab(cell).toImage();
    // Inside the focus frame, which may be drawn around the row.
    int rightmost = -1;
    for (int x = 0; x < row.width() - 1; ++x) {
        for (int y = 1; y < row.height() - 1; ++y) {
            // Dark pixels are taken for text. The last one found, going from left to right, is
            // where the text ends.
            if (row.pixelColor(x, y).lightness() < 128)
                rightmost = x;
        }
    }
    // If no text were found, -1 would give the widest gap of all and pass the check below. In a
    // cell 75 wide the text may reach column 65 at most, as 75 - 1 - 65 = 9.
    QVERIFY(rightmost > 0);
    // The style's own 3 pixels and the list's 6 after the text, so that a size never runs
    // into the type beside it.
    QVERIFY2(row.width() - 1 - rightmost >= 9, qPrintable(QString::number(rightmost)));
}

void TestListView::screenReadersGetHeadersThenRows_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("before any listing") << QStringList();
    QTest::newRow("two files") << QStringList {"b", "a"};
}

void TestListView::screenReadersGetHeadersThenRows()
{
    QFETCH(QStringList, captions);
    m_list->beginUpdate();
    for (const QString &caption : captions)
        m_list->Items()->addItem(Row(caption, caption + QStringLiteral(" Ko")));
    m_list->endUpdate();
    // Asks for column 1 on purpose, to see the list turn it into column 0. With no rows the index
    // is invalid, and no cell becomes current.
    m_list->setCurrentIndex(m_list->model()->index(captions.size() - 1, 1));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list.get());
    QVERIFY(list && list->tableInterface());
    QCOMPARE(list->role(), QAccessible::Table);
    const int rows = int(captions.size());
    QCOMPARE(list->tableInterface()->rowCount(), rows);
    // Two children for the headers and two for each row: 2 for an empty list, 6 for two files.
    QCOMPARE(list->childCount(), (rows + 1) * 2);
    // The headers first, then each row's cells: no row headers.
    QStringList read;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *child = list->child(index);
        QCOMPARE(child->role(), index < 2 ? QAccessible::ColumnHeader : QAccessible::Cell);
        QCOMPARE(list->indexOfChild(child), index);
        read.append(child->text(QAccessible::Name));
        // Headers and rows both come in pairs, so index % 2 is the column. Child 5 is the size in
        // row 1 and must name child 1, "Taille", as its header.
        if (QAccessibleTableCellInterface *cell = child->tableCellInterface()) {
            QVERIFY(cell->rowHeaderCells().isEmpty());
            QCOMPARE(cell->columnHeaderCells().value(0), list->child(index % 2));
        }
    }
    QStringList expected {"Nom", "Taille"};
    QStringList sorted = captions;
    // A plain sort by character code is enough for "a" and "b"; the locale's order has its own
    // tests.
    sorted.sort();
    for (const QString &caption : sorted)
        expected << caption << caption + QStringLiteral(" Ko");
    QCOMPARE(read, expected);
    // One past the last row and one past the last column must give no cell.
    QVERIFY(!list->tableInterface()->cellAt(rows, 0));
    QVERIFY(!list->tableInterface()->cellAt(0, 2));
    // The current cell is the row's name, whatever column was asked for.
    if (rows > 0) {
        QCOMPARE(m_list->currentIndex().column(), 0);
        QCOMPARE(list->tableInterface()->selectedRows(), QList<int> {rows - 1});
    }
}

void TestListView::treeRootAndTopNodes()
{
    const QAbstractItemModel *model = m_tree->model();
    const QModelIndex root = model->index(0, 0);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(root.data().toString(), QStringLiteral("Ordinateur"));
    QCOMPARE(m_tree->currentIndex(), root);
    QVERIFY(m_tree->isExpanded(root));
    // The root is not a folder: Path gives its caption and FolderPath is empty. On a real folder
    // FolderPath holds the name's bytes and Path the text.
    QCOMPARE(m_tree->Path(), QStringLiteral("Ordinateur"));
    QVERIFY(m_tree->FolderPath().isEmpty());
    QVERIFY(!m_tree->rootIsDecorated());
    QCOMPARE(m_tree->indentation(), 19);

    // Only the first two nodes are fixed, so the count is a lower bound.
    QVERIFY(model->rowCount(root) >= 2);
    QCOMPARE(model->index(0, 0, root).data().toString(), QStringLiteral("Dossier personnel"));
    QCOMPARE(model->index(1, 0, root).data().toString(), QStringLiteral("Système de fichiers"));
    m_tree->setCurrentIndex(model->index(0, 0, root));
    QCOMPARE(m_tree->Path(), m_home->path());
    QCOMPARE(m_tree->FolderPath(), QFile::encodeName(m_home->path()));
    m_tree->setCurrentIndex(model->index(1, 0, root));
    QCOMPARE(m_tree->Path(), QStringLiteral("/"));
}

void TestListView::treeShowsSubfoldersInLocaleOrder()
{
    const QAbstractItemModel *model = m_tree->model();
    const QModelIndex home = model->index(0, 0, model->index(0, 0));
    // Must be true before the node is opened, or the user would have nothing to open.
    QVERIFY(model->hasChildren(home));
    // The expected names follow French collation: ordered by bytes, "écrits" would come after
    // "raccourci".
    m_tree->expand(home);
    QStringList names;
    for (int row = 0; row < model->rowCount(home); ++row)
        names.append(model->index(row, 0, home).data().toString());
    // Hidden folders and files are left out; a link to a folder is a folder.
    QCOMPARE(names, (QStringList {"Alpha", "beta", "écrits", "raccourci"}));
    const QModelIndex beta = model->index(1, 0, home);
    m_tree->expand(beta);
    // Once opened, a folder without subfolders no longer claims to have any.
    QVERIFY(!model->hasChildren(beta));
}

// The paths are appended to the home folder as they are, so each begins with a slash, and an empty
// one means the home folder itself.
void TestListView::selectPath_data()
{
    QTest::addColumn<QString>("path"); // under the home folder
    QTest::addColumn<bool>("found");
    QTest::newRow("home itself") << QString() << true;
    QTest::newRow("deep folder") << "/Alpha/profond/plus-profond" << true;
    QTest::newRow("written untidily") << "//Alpha/./profond/" << true;
    QTest::newRow("hidden folder") << "/.cache" << false;
    QTest::newRow("missing folder") << "/Alpha/absent" << false;
    QTest::newRow("a file") << "/note.txt" << false;
}

void TestListView::selectPath()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    const QString full = m_home->path() + path;
    QCOMPARE(m_tree->selectPath(full), found);
    // A failed search must leave the selection on the root, where a new tree starts, and not on
    // the deepest folder it could reach.
    if (!found) {
        QCOMPARE(m_tree->Path(), QStringLiteral("Ordinateur"));
        return;
    }
    QCOMPARE(m_tree->Path(), QDir::cleanPath(full));
    // Starts at the parent, because the node found has to be visible but need not be open itself.
    for (QModelIndex above = m_tree->currentIndex().parent(); above.isValid();
         above = above.parent())
        QVERIFY(m_tree->isExpanded(above));
}

void TestListView::doubleClickTellsAndToggles()
{
    m_tree->resize(300, 400);
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
    const QModelIndex home = m_tree->model()->index(0, 0, m_tree->model()->index(0, 0));
    QSignalSpy clicks(m_tree.get(), &TShellTreeView::dblClick);
    const QPoint centre = m_tree->visualRect(home).center();
    // A double click begins with a single one, which must neither send dblClick nor count as a
    // second signal.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(m_tree->Path(), m_home->path());
    QVERIFY(m_tree->isExpanded(home));
}

// Must be called before the menu is opened: an open menu runs its own event loop, and the timer
// set here fires inside it. The lists are written through pointers and have to live until then.
void TestListView::armMenuChoice(
    const QString &caption, QStringList *captions, QList<bool> *enabled)
{
    QTimer::singleShot(0, this, [=] {
        // If no menu opened, the captions stay empty, and a test that compares them fails.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            captions->append(action->text());
            if (enabled)
                enabled->append(action->isEnabled());
            // Triggering a disabled action has no effect, which contextMenuOfVirtualNode makes use
            // of.
            if (action->text() == caption)
                action->trigger();
        }
        // An action triggered from code does not close the menu. Closing it ends the menu's loop
        // and lets the call that opened it return.
        menu->close();
    });
}

QStringList TestListView::chooseFromMenu(
    const QModelIndex &node, const QString &caption, QList<bool> *enabled)
{
    m_tree->resize(300, 400);
    m_tree->show();
    QStringList captions;
    armMenuChoice(caption, &captions, enabled);
    // The node must be visible in the tree, since a hidden one has no rectangle to point at.
    const QPoint at = m_tree->visualRect(node).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
    // Returns after the menu is closed, so the captions are complete on the next line.
    QCoreApplication::sendEvent(m_tree->viewport(), &event);
    return captions;
}

void TestListView::contextMenuCopiesPath()
{
    QVERIFY(m_tree->selectPath(m_home->filePath(QStringLiteral("écrits"))));
    // Takes a sibling of the selected folder, so that a menu working on the old selection would
    // copy the wrong path.
    const QModelIndex alpha = m_tree->model()->index(0, 0, m_tree->currentIndex().parent());
    // Emptied first, or a path left by an earlier test could pass for the result.
    QApplication::clipboard()->clear();
    const QStringList captions = chooseFromMenu(alpha, QStringLiteral("Copier le chemin"));
    QCOMPARE(captions,
        (QStringList {"Ouvrir dans le gestionnaire de fichiers", "Lister avec les sous-dossiers",
            "Lister en filtrant…", "Copier le chemin", "Recharger"}));
    // The right click selected the node it was made on.
    QCOMPARE(m_tree->Path(), m_home->filePath(QStringLiteral("Alpha")));
    QCOMPARE(QApplication::clipboard()->text(), m_home->filePath(QStringLiteral("Alpha")));
}

void TestListView::shiftF10OpensTheCurrentNodesMenu()
{
    m_tree->resize(300, 400);
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
    QVERIFY(m_tree->selectPath(m_home->filePath(QStringLiteral("beta"))));
    QApplication::clipboard()->clear();
    // The pointer lies elsewhere: the menu is the current node's.
    QTest::mouseMove(m_tree->viewport(), QPoint(5, 5));
    QStringList captions;
    // Whether the entries are enabled is not asked here, hence the null pointer.
    armMenuChoice(QStringLiteral("Copier le chemin"), &captions, nullptr);
    QTest::keyClick(m_tree.get(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(captions.size(), 5);
    QCOMPARE(QApplication::clipboard()->text(), m_home->filePath(QStringLiteral("beta")));
}

// The desktop's file manager as the bus knows it: a service of the test's own, on a connection
// of its own to the test's bus.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    // Called over the bus by its name and argument types, which must stay those of the ShowFolders
    // call. The second argument is accepted and ignored.
    void ShowFolders(const QStringList &uris, const QString &) { shown += uris; }
};

// The bytes of the name are percent-encoded: "é" is 0xC3 0xA9 in UTF-8 and becomes %C3%A9.
void TestListView::contextMenuOpensFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("uri"); // what the file manager is given, after the home folder
    QTest::newRow("plain name") << "beta"
                                << "/beta";
    QTest::newRow("accented name") << "écrits"
                                   << "/%C3%A9crits";
}

// On the test's session bus, which starts no service: the file manager is the test's.
void TestListView::contextMenuOpensFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, uri);
    if (m_busAddress.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // Declared outside the block, so that it outlives the connection handle that exports it.
    FileManagerService service;
    {
        QDBusConnection fileManager
            = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("gestionnaire"));
        QVERIFY(fileManager.isConnected());
        QVERIFY(fileManager.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
            &service, QDBusConnection::ExportAllSlots));
        // The name is claimed after the object is registered, so a caller who finds the service
        // also finds the object.
        QVERIFY(fileManager.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(m_tree->selectPath(m_home->filePath(folder)));
        chooseFromMenu(
            m_tree->currentIndex(), QStringLiteral("Ouvrir dans le gestionnaire de fichiers"));
        // The call travels through the daemon and arrives by the event loop, so it is waited for.
        // Slashes are left out of the encoding, as they separate the folders in the address.
        QTRY_COMPARE(service.shown,
            QStringList {QStringLiteral("file://")
                + QString::fromLatin1(QFile::encodeName(m_home->path()).toPercentEncoding("/"))
                + uri});
    }
    // Closed by name, after the block has given up its own handle on the connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("gestionnaire"));
}

void TestListView::contextMenuReloads()
{
    QVERIFY(m_tree->selectPath(m_home->filePath(QStringLiteral("beta"))));
    const QModelIndex beta = m_tree->currentIndex();
    // Makes the tree read the folder while it is still empty, so that the next steps start from an
    // outdated answer.
    QCOMPARE(m_tree->model()->rowCount(beta), 0);
    // The tree does not watch the disk: a folder made now shows after a reload only.
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("beta/nouveau")));
    QVERIFY(!m_tree->selectPath(m_home->filePath(QStringLiteral("beta/nouveau"))));
    chooseFromMenu(beta, QStringLiteral("Recharger"));
    // Asked through the index taken before the reload: the node itself stays in place and only its
    // children are read again.
    QCOMPARE(m_tree->model()->rowCount(beta), 1);
    QVERIFY(m_tree->selectPath(m_home->filePath(QStringLiteral("beta/nouveau"))));
}

void TestListView::contextMenuOfVirtualNode()
{
    // A known text, so that a copy made in spite of the disabled entry would be seen.
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    QList<bool> enabled;
    chooseFromMenu(m_tree->model()->index(0, 0), QStringLiteral("Copier le chemin"), &enabled);
    // In menu order: the first four entries need a folder and are disabled on the root;
    // "Recharger" works there too.
    QCOMPARE(enabled, (QList<bool> {false, false, false, false, true}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("avant"));
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
