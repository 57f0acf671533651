/*
 * Drives a real TSaveDialog through its widgets, against temporary folders on disk, and checks
 * what it lists, what it asks and which path it hands back. Tests configure the dialog first
 * (filters, default extension, initial folder, name), then take one of two routes. Some call
 * show() and wait for isReading() to turn false before looking at rows, because the list fills
 * while events run. Others call Execute(), which blocks, so a ModalAnswers holding the callbacks
 * that act on the windows must exist beforehand. The expected texts are French, so main() sets the
 * locale and Qt's translation before the tests start.
 */
#include "modalanswers.h"
#include "tapplication.h"
#include "tsavedialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names the dialog lists, in its order.
QStringList ListedNames(const TSaveDialog &dialog)
{
    const QAbstractItemModel *rows = dialog.entries();
    QStringList names;
    // Walks top-level rows only and reads the edit role, the text an editor of the name would
    // start from. An empty or still unread list gives an empty result, so callers wait for the
    // reading to end first.
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data(Qt::EditRole).toString();
    return names;
}

// Takes its list by value, so the caller's stays as it was. The sort goes by character code, which
// puts capitals first: LISTE.TXT, Notes.Txt, liste.txt.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

// The text of a listed name's column.
QString Column(const TSaveDialog &dialog, const QString &name, int column)
{
    const QAbstractItemModel *rows = dialog.entries();
    // indexOf gives -1 for a name that is not listed. The placeholder returned then shows up in
    // the failure message of the caller's comparison, instead of an empty text that could pass for
    // an empty column.
    const int row = int(ListedNames(dialog).indexOf(name));
    return row < 0 ? QStringLiteral("(not listed)") : rows->index(row, column).data().toString();
}

// What the process holds open, by the kind of each descriptor ("anon_inode:inotify" for a
// watch of the file system), and its threads.
QStringList OpenDescriptors()
{
    QStringList kinds;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        kinds << entry.symLinkTarget();
    // The descriptor numbers are dropped and the targets sorted, so two snapshots are equal when
    // the same things are open, even if a number was closed and reused in between.
    kinds.sort();
    return kinds;
}

// The kernel keeps one directory per thread under /proc/self/task, the calling thread included, so
// the result is at least 1 and only a difference between two calls means something.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Searches the whole object tree below each top-level widget and below the application. A dialog
// with a parent is itself top-level and also a child, so it can count twice; an object with no
// parent that is no widget is not reached. The callers therefore compare with zero only.
template<class T> int LiveObjects()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += int(widget->findChildren<T *>().size()) + (qobject_cast<T *>(widget) ? 1 : 0);
    return count + int(qApp->findChildren<T *>().size());
}

QStringList Entries(const QString &folder)
{
    // Hidden entries are asked for explicitly, so that a stray dot file in the folder makes a
    // comparison fail too.
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Creates an empty file, or empties one that exists. A failed open marks the running test as
// failed but returns from this helper only, and the caller goes on to its next line.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot named without that ending, which then runs once per row with its values read
// by QFETCH.
class TestSaveDialog : public QObject
{
    Q_OBJECT
private slots:

    void saveDialogShowsDescriptionAsGiven();
    void saveDialogPatternIgnoresCase();
    void saveDialogTypesInFrench();
    void saveDialogInitialFolder_data();
    void saveDialogInitialFolder();
    void defaultSuffix_data();
    void defaultSuffix();
    void saveDialogAddsDefaultExtension_data();
    void saveDialogAddsDefaultExtension();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
    void saveDialogAsksNothingOfWhatItCannotReplace_data();
    void saveDialogAsksNothingOfWhatItCannotReplace();
    void saveDialogRunsOnShowBeforeItAppears();
    void saveDialogOpensAfterAFailingShowHandler();
    void saveDialogTypeSetsExtension_data();
    void saveDialogTypeSetsExtension();
    void saveDialogSortsByHeader_data();
    void saveDialogSortsByHeader();
    void saveDialogOpensFolders();
    void saveDialogMakesFolder();
    void saveDialogLeavesUnreachableNames();
    void saveDialogSpeaksFrench();
    void saveDialogHoldsOnlyWhatItLists();
};

// The leading space and the capitals of the description must survive unchanged, as the pattern is
// given separately. The first entry is the selected one, index 0, without any call to choose it.
void TestSaveDialog::saveDialogShowsDescriptionAsGiven()
{
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    QCOMPARE(dialog.filters(), QStringList({" Fichiers Texte (*.TXT)"}));
    QCOMPARE(dialog.filterIndex(), 0);
}

void TestSaveDialog::saveDialogPatternIgnoresCase()
{
    QTemporaryDir folder;
    // Needs a file system that tells letter case apart, or the first two names would be one file.
    // Two names must be left out: liste.csv for its extension, and txt because the pattern wants a
    // dot before those letters.
    for (const char *name : {"liste.txt", "LISTE.TXT", "Notes.Txt", "liste.csv", "txt"})
        Touch(folder.filePath(QString::fromLatin1(name)));

    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    // QTRY_VERIFY runs the event loop between its checks, which lets the reading deliver its rows.
    // A plain check right after show() could find the list still empty.
    QTRY_VERIFY(!dialog.isReading());
    QCOMPARE(Sorted(ListedNames(dialog)), QStringList({"LISTE.TXT", "Notes.Txt", "liste.txt"}));
    // A save dialog of this program has no places bar.
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("sidebar")));
}

void TestSaveDialog::saveDialogTypesInFrench()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Photos")));
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    Touch(folder.filePath(QStringLiteral("inconnu.qqq")));
    Touch(folder.filePath(QStringLiteral("donnees")));

    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Tous"), QStringLiteral("*"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QTRY_VERIFY(!dialog.isReading());
    // Column 2 is the type. A name missing from the list yields the placeholder of Column(), so
    // each comparison below also proves that the entry is listed.
    const auto typeOf = [&](const QString &name) { return Column(dialog, name, 2); };
    QCOMPARE(typeOf(QStringLiteral("Photos")), QStringLiteral("Dossier"));
    QCOMPARE(typeOf(QStringLiteral("liste.txt")), QStringLiteral("document texte brut"));
    // The file list's own rule: an unknown extension is named, a name without one is not.
    QCOMPARE(typeOf(QStringLiteral("inconnu.qqq")), QStringLiteral("Fichier QQQ"));
    QCOMPARE(typeOf(QStringLiteral("donnees")), QStringLiteral("Fichier"));
}

void TestSaveDialog::saveDialogInitialFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("the root") << "/"
                              << "/";
    // A name that is no path falls back to the home folder, exactly as an empty one does in the
    // next row.
    QTest::newRow("a virtual node's name") << "Ordinateur" << QDir::homePath();
    QTest::newRow("empty") << "" << QDir::homePath();
}

// The dialog is never shown here: the folder and the full name must be right from the setters
// alone. Joining through QDir keeps the root case to one slash, "/" giving "/Ordinateur.txt".
void TestSaveDialog::saveDialogInitialFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, opened);
    TSaveDialog dialog;
    dialog.setInitialDir(folder);
    dialog.setFileName(QStringLiteral("Ordinateur.txt"));
    QCOMPARE(dialog.directory(), opened);
    QCOMPARE(dialog.FileName(), QDir(opened).filePath(QStringLiteral("Ordinateur.txt")));
}

// The three spellings lead to a suffix without star or dot: "*.txt" gives "txt", while ".htm" and
// "htm" both give "htm". Empty stays empty, meaning that no suffix is to be added.
void TestSaveDialog::defaultSuffix_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pattern") << "*.txt"
                             << "txt";
    QTest::newRow("dotted") << ".htm"
                            << "htm";
    QTest::newRow("bare") << "htm"
                          << "htm";
    QTest::newRow("none") << ""
                          << "";
}

void TestSaveDialog::defaultSuffix()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QCOMPARE(DefaultSuffix(extension), suffix);
}

void TestSaveDialog::saveDialogAddsDefaultExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no extension") << "liste"
                                  << "liste.txt";
    // The extension already there counts whatever its case; otherwise the result would be
    // "liste.TXT.txt".
    QTest::newRow("extension in capitals kept") << "liste.TXT"
                                                << "liste.TXT";
    // An extension outside the filter is kept as long as the user has not picked another type in
    // the dialog. saveDialogTypeSetsExtension covers the case where a pick replaces it.
    QTest::newRow("other extension kept") << "liste.csv"
                                          << "liste.csv";
}

void TestSaveDialog::saveDialogAddsDefaultExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setDefaultExt(QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.setFileName(typed);
    // Must be constructed before Execute(), which does not return until the dialog closes. Going
    // through accept() matters, since closing the dialog by another way would not confirm the
    // name.
    ModalAnswers answering({[](QWidget *shown) { qobject_cast<QDialog *>(shown)->accept(); }});
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), folder.filePath(chosen));
}

void TestSaveDialog::saveDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("replace confirmed") << QMessageBox::Yes << true;
    QTest::newRow("replace refused") << QMessageBox::No << false;
}

void TestSaveDialog::saveDialogAsksBeforeReplacing()
{
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, accepted);
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.setFileName(QStringLiteral("liste.txt"));

    QString question;
    // The inner answers are set up inside the outer one because accept() opens the question and
    // blocks on it. They must be in place before that call, and they end with this callback.
    ModalAnswers confirming({[&](QWidget *shown) {
        ModalAnswers replying({[&](QWidget *box) {
            question = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->button(reply)->click();
        }});
        qobject_cast<QDialog *>(shown)->accept(); // asks, then closes or stays open
        // After No the dialog is still open, and Execute() would wait for ever without this
        // reject(). After Yes it has closed, the branch is skipped and Execute() returns true.
        if (shown->isVisible())
            qobject_cast<QDialog *>(shown)->reject();
    }});
    QCOMPARE(dialog.Execute(), accepted);
    QVERIFY2(question.contains(QStringLiteral("liste.txt")), qPrintable(question));
}

void TestSaveDialog::saveDialogAsksNothingOfWhatItCannotReplace_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe") << true;
    QTest::newRow("file protected from writing") << false;
}

// The save refuses these with its own words; a replace question first would be for nothing.
void TestSaveDialog::saveDialogAsksNothingOfWhatItCannotReplace()
{
    QFETCH(bool, pipe);
    // Root's writes ignore the permission bits, so the protected row would test an ordinary
    // replaceable file.
    if (!pipe && geteuid() == 0)
        QSKIP("root may write a file of mode 0444");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("liste.txt"));
    if (pipe)
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        Touch(path);
    // The short circuit leaves a pipe's mode alone; only the regular file is made read-only for
    // everyone, after it has been created.
    QVERIFY(pipe || chmod(QFile::encodeName(path).constData(), 0444) == 0);
    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.setFileName(QStringLiteral("liste.txt"));
    QStringList seen;
    ModalAnswers accepting({[&](QWidget *shown) {
        // No box is expected. Should one open, it is noted and answered with Yes, so the test ends
        // with a failed comparison showing its title instead of hanging in a modal loop.
        ModalAnswers noting({[&](QWidget *box) {
            seen << box->windowTitle();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        }});
        qobject_cast<QDialog *>(shown)->accept();
    }});
    QVERIFY(dialog.Execute());
    QCOMPARE(seen, QStringList());
    QCOMPARE(dialog.FileName(), path);
}

void TestSaveDialog::saveDialogRunsOnShowBeforeItAppears()
{
    QWidget window;
    TSaveDialog dialog(&window);
    int calls = 0;
    // Starts as true so that the check below passes only if the handler ran and found the window
    // not yet on screen.
    bool mappedAtCall = true;
    dialog.OnShow = [&](TSaveDialog *shown) {
        ++calls;
        QCOMPARE(shown, &dialog);
        // A widget has no window handle until its native window is created, so the pointer is
        // tested before isExposed() is asked.
        mappedAtCall = shown->windowHandle() && shown->windowHandle()->isExposed();
        shown->move(123, 45);
    };
    QPoint shownAt;
    ModalAnswers answering({[&](QWidget *shown) {
        // Read while the dialog is open: the position set by the handler has to survive whatever
        // placing happens during the showing.
        shownAt = shown->pos();
        qobject_cast<QDialog *>(shown)->reject();
    }});
    QVERIFY(!dialog.Execute());
    QCOMPARE(calls, 1);
    QVERIFY(!mappedAtCall);
    QCOMPARE(shownAt, QPoint(123, 45));
}

void TestSaveDialog::saveDialogOpensAfterAFailingShowHandler()
{
    TSaveDialog dialog;
    dialog.OnShow = [](TSaveDialog *) { throw std::runtime_error("Placement impossible"); };
    QString error;
    // Declared out here because it must outlive the box's callback: the dialog it answers appears
    // only after the message box has closed.
    std::unique_ptr<ModalAnswers> dialogAnswer;
    ModalAnswers boxAnswer({[&](QWidget *box) {
        error = qobject_cast<QMessageBox *>(box)->text();
        // Armed before the click on OK, since that click lets the error box return and the dialog
        // open.
        dialogAnswer = std::make_unique<ModalAnswers>(QList<ModalAnswers::Answer> {
            [](QWidget *shown) { qobject_cast<QDialog *>(shown)->reject(); }});
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    }});
    QVERIFY(!dialog.Execute());
    // The handler's exception ends up as the text of a message box, with a full stop added:
    // "Placement impossible" becomes "Placement impossible.".
    QCOMPARE(error, QStringLiteral("Placement impossible."));
    // The pointer is set only if the error box came up, and answered() tells that the dialog
    // opened after it.
    QVERIFY(dialogAnswer && dialogAnswer->answered());
}

void TestSaveDialog::saveDialogTypeSetsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("first type, no extension")
        << "liste" << 0 << QStringList({"page.html"}) << "liste.htm";
    QTest::newRow("CSV chosen over a name in .html")
        << "liste.html" << 1 << QStringList({"tableau.csv"}) << "liste.csv";
    QTest::newRow("JSON chosen, no extension")
        << "liste" << 2 << QStringList({"donnees.json"}) << "liste.json";
}

void TestSaveDialog::saveDialogTypeSetsExtension()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    for (const char *name : {"page.html", "tableau.csv", "donnees.json", "notes.txt"})
        Touch(folder.filePath(QString::fromLatin1(name)));
    TSaveDialog dialog;
    dialog.setFilterEntry(
        QStringLiteral(" Fichiers HyperText Markup Language (*.HTML)"), QStringLiteral("*.html"));
    dialog.addFilterEntry(QStringLiteral(" Tableur CSV (*.csv)"), QStringLiteral("*.csv"));
    dialog.addFilterEntry(QStringLiteral(" Données JSON (*.json)"), QStringLiteral("*.json"));
    dialog.setDefaultExt(QStringLiteral("*.htm"));
    dialog.setInitialDir(folder.path());
    dialog.setFileName(typed);
    QCOMPARE(dialog.filters().size(), 3);

    QStringList shown;
    ModalAnswers answering({[&](QWidget *window) {
        auto *types = window->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (type != 0) { // as the user picks it
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
            // signal is sent by hand after the index is set.
            types->setCurrentIndex(type);
            emit types->activated(type);
        }
        // Picking a type changes which files belong in the list, so the rows are copied only once
        // the reading is over, and before accept() closes the window.
        QTRY_VERIFY(!dialog.isReading());
        shown = ListedNames(dialog);
        // The window arrives as a plain QWidget, so the slot is called by its name through the
        // meta-object.
        QMetaObject::invokeMethod(window, "accept");
    }});
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.filterIndex(), type);
    QCOMPARE(shown, listed);
    QCOMPARE(dialog.FileName(), folder.filePath(chosen));
}

// Each row lists the header columns to click, in order, starting from a list already sorted by
// ascending name. A click on column 0 therefore turns the order round, while the first click on
// another column sorts ascending and the second descending. Descending reverses everything, so the
// folder Zed goes last.
void TestSaveDialog::saveDialogSortsByHeader_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("order");
    // Folders first; names by their digits' value, letter case aside.
    QTest::newRow("by name") << QList<int>()
                             << QStringList({"Zed", "9.txt", "10.txt", "a.txt", "B.txt", "c.txt"});
    QTest::newRow("by name, descending")
        << QList<int>({0}) << QStringList({"c.txt", "B.txt", "a.txt", "10.txt", "9.txt", "Zed"});
    QTest::newRow("by size") << QList<int>({1})
                             << QStringList({"Zed", "a.txt", "c.txt", "B.txt", "9.txt", "10.txt"});
    QTest::newRow("by size, descending")
        << QList<int>({1, 1}) << QStringList({"10.txt", "9.txt", "B.txt", "c.txt", "a.txt", "Zed"});
    QTest::newRow("by date") << QList<int>({3})
                             << QStringList({"Zed", "B.txt", "c.txt", "a.txt", "9.txt", "10.txt"});
}

void TestSaveDialog::saveDialogSortsByHeader()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, order);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Zed")));
    // Sizes and years are chosen so that each key gives its own order: by size a, c, B, 9, 10; by
    // year B, c, a, 9, 10. Zed, made just now, is newer than all the files, so its first place by
    // date comes from being a folder.
    const struct
    {
        const char *name;
        int size;
        int year;
    } files[] = {{"B.txt", 300, 2001}, {"a.txt", 100, 2003}, {"c.txt", 200, 2002},
        {"9.txt", 400, 2004}, {"10.txt", 500, 2005}};
    for (const auto &made : files) {
        QFile file(folder.filePath(QString::fromLatin1(made.name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(made.size, 'x'));
        // Closing writes out the buffered bytes before the date is set; a write coming later would
        // move the modification time to the present. setFileTime needs an open file, hence the
        // second opening, for reading.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(
            QDateTime(QDate(made.year, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.isReading());
    auto *header = dialog.findChild<QTreeView *>()->header();
    for (int column : clicks) {
        // Clicks the centre of the section, away from the edges where a drag resizes columns. A
        // section starting at 200 with a width of 80 is clicked at x = 240.
        const QPoint middle(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    QCOMPARE(ListedNames(dialog), order);
}

void TestSaveDialog::saveDialogOpensFolders()
{
    QTemporaryDir folder;
    const QString inside = folder.filePath(QStringLiteral("Sous"));
    QVERIFY(QDir().mkdir(inside));
    Touch(QDir(inside).filePath(QStringLiteral("dedans.txt")));
    Touch(folder.filePath(QStringLiteral("dehors.txt")));
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.isReading());
    // The folder is listed although its name does not match *.txt: the pattern applies to files
    // only.
    QCOMPARE(ListedNames(dialog), QStringList({"Sous", "dehors.txt"}));

    // A double click on a folder opens it; the folder bar shows it, then its parents.
    auto *view = dialog.findChild<QTreeView *>();
    const QRect sous = view->visualRect(dialog.entries()->index(0, 0));
    // The single click selects the row first, as a user's would. visualRect() is in viewport
    // coordinates, so the events go to the viewport and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, sous.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, sous.center());
    QCOMPARE(dialog.directory(), inside);
    QTRY_VERIFY(!dialog.isReading());
    QCOMPARE(ListedNames(dialog), QStringList({"dedans.txt"}));
    auto *bar = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    // Each entry of the bar carries its full path as item data, the current folder at 0 and its
    // parent at 1.
    QCOMPARE(bar->itemData(0).toString(), inside);
    QCOMPARE(bar->itemData(1).toString(), folder.path());

    // The parent button goes back up; a folder's name typed and confirmed opens it.
    dialog.findChild<QToolButton *>(QStringLiteral("toParentButton"))->click();
    QCOMPARE(dialog.directory(), folder.path());
    dialog.setFileName(QStringLiteral("Sous"));
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.directory(), inside);
    QCOMPARE(dialog.FileName(), inside); // no name left in the field

    // By the keyboard: Enter on a folder of the list opens it, and leaves the dialog open.
    dialog.findChild<QToolButton *>(QStringLiteral("toParentButton"))->click();
    // The next steps use row 0, which is "Sous" only once the parent folder has been read again.
    QTRY_VERIFY(!dialog.isReading());
    dialog.activateWindow();
    // Keyboard focus holds only in the active window, so the dialog must be active before the list
    // is focused and the key sent.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    view->setFocus();
    view->setCurrentIndex(dialog.entries()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.directory(), inside);
}

void TestSaveDialog::saveDialogMakesFolder()
{
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.isReading());
    dialog.findChild<QToolButton *>(QStringLiteral("newFolderButton"))->click();
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Nouveau dossier"))).isDir());
    // The new folder is in the list as soon as the click returns, in its sorted place ahead of the
    // file, with no new reading to wait for.
    QCOMPARE(ListedNames(dialog), QStringList({"Nouveau dossier", "liste.txt"}));
    // Its name is open for editing: what the user types renames it.
    auto *view = dialog.findChild<QTreeView *>();
    // An item view creates its editor as a child of the viewport. Finding one proves that editing
    // began without a further click.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Archives"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return belongs to the editor here: it ends the renaming and must not reach the dialog as a
    // confirmation.
    QVERIFY(dialog.isVisible());
    // Retried because the view may commit the edit with a later event, after the key press has
    // been handled.
    QTRY_COMPARE(Entries(folder.path()), QStringList({"Archives", "liste.txt"}));
    QCOMPARE(ListedNames(dialog), QStringList({"Archives", "liste.txt"}));
    // A second one takes the next free name.
    dialog.findChild<QToolButton *>(QStringLiteral("newFolderButton"))->click();
    // The first folder is now called Archives, which leaves "Nouveau dossier" free again, so no
    // numbered name is needed.
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Nouveau dossier"))).isDir());
}

void TestSaveDialog::saveDialogLeavesUnreachableNames()
{
    // Names whose bytes are no UTF-8 (Latin-1 here) decode to other names: a folder of such a
    // name is listed but not opened, a file's is not taken into the name field.
    QTemporaryDir folder;
    // The path is built from bytes, because a QString could not carry the lone 0xE9 through to the
    // file system. In "not\xe9.txt" the dot also ends the hex escape, which would otherwise take
    // in further hex digits.
    const QByteArray path = QFile::encodeName(folder.path()) + '/';
    QVERIFY(mkdir((path + "caf\xe9").constData(), 0755) == 0);
    const int made = open((path + "not\xe9.txt").constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(made >= 0);
    close(made);
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    // Serves as a marker: no such file exists, and the clicks below must leave this name in the
    // field.
    dialog.setFileName(QStringLiteral("liste.txt"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.isReading());
    QCOMPARE(dialog.entries()->rowCount(), 2);
    auto *view = dialog.findChild<QTreeView *>();
    // Both rows get a click and a double click, so neither their order nor which of the two is the
    // folder matters. A click could take the file's name, a double click could open the folder or
    // confirm the dialog.
    for (int row = 0; row < 2; ++row) {
        const QPoint centre = view->visualRect(dialog.entries()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.directory(), folder.path());
    QCOMPARE(dialog.FileName(), folder.filePath(QStringLiteral("liste.txt")));
}

void TestSaveDialog::saveDialogSpeaksFrench()
{
    TSaveDialog dialog;
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    // The ampersand marks the keyboard shortcut and sorts before letters, which is why "&Nom de
    // fichier :" comes first. Comparing the whole list also catches a label too many.
    labels.sort();
    QCOMPARE(labels, QStringList({"&Nom de fichier :", "Fichiers de type :", "Voir dans :"}));
    QStringList buttons;
    for (const QAbstractButton *button :
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->buttons())
        buttons << button->text();
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Enregistrer", "Annuler"}));
    QStringList tips;
    for (const QToolButton *button : dialog.findChildren<QToolButton *>())
        tips << button->toolTip();
    tips.sort();
    QCOMPARE(tips, QStringList({"Créer un nouveau dossier", "Dossier parent"}));
    QStringList captions;
    for (int column = 0; column < dialog.entries()->columnCount(); ++column)
        captions << dialog.entries()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(captions, QStringList({"Nom", "Taille", "Type", "Dernière modification"}));
    // The type and the date read whole.
    const QTreeView *view = dialog.findChild<QTreeView *>();
    const QFontMetrics metrics = view->header()->fontMetrics();
    // A sample with two digits in day, month, hour and minute, so that it is a long case of the
    // short format. The column must be strictly wider than it in the header's own font.
    const QString date
        = QLocale().toString(QDateTime(QDate(2026, 12, 21), QTime(14, 51)), QLocale::ShortFormat);
    QVERIFY(view->header()->sectionSize(3) > metrics.horizontalAdvance(date));
    QVERIFY(view->header()->sectionSize(2) > metrics.horizontalAdvance(QStringLiteral("Dossier")));
}

void TestSaveDialog::saveDialogHoldsOnlyWhatItLists()
{
    // Once, so that what showing any window opens for good (fonts, the platform's own) is
    // open before the count.
    QTemporaryDir empty;
    {
        TSaveDialog first;
        first.setInitialDir(empty.path());
        first.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTRY_VERIFY(!first.isReading());
    }
    QTemporaryDir folder;
    constexpr int Others = 20000;
    for (int file = 0; file < Others; ++file)
        Touch(folder.filePath(QStringLiteral("donnees%1.dat").arg(file, 5, 10, QLatin1Char('0'))));
    QStringList matching;
    for (int file = 0; file < 12; ++file) {
        // Padding to two digits, liste00.txt to liste11.txt, makes the order of creation the order
        // of the list, so the names can be compared without sorting.
        matching << QStringLiteral("liste%1.txt").arg(file, 2, 10, QLatin1Char('0'));
        Touch(folder.filePath(matching.last()));
    }
    for (const char *name : {"Photos", "Archives", ".cache"})
        QVERIFY(QDir(folder.path()).mkdir(QString::fromLatin1(name)));
    // Matches *.txt but starts with a dot. It must stay out for being hidden, as the folder .cache
    // must.
    Touch(folder.filePath(QStringLiteral(".notes.txt")));
    // Both counts are taken after the files are made and just before the dialog exists, so any
    // difference later on comes from the dialog.
    const int threads = Threads();
    const QStringList descriptors = OpenDescriptors();

    // Held by pointer so that the test can destroy it and then look at what is left.
    auto dialog = std::make_unique<TSaveDialog>();
    dialog->setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog->setInitialDir(folder.path());
    dialog->show();
    QTRY_VERIFY(!dialog->isReading());
    // The folders and the matching files, nothing hidden, none of the 20,000 others.
    QCOMPARE(ListedNames(*dialog), QStringList({"Archives", "Photos"}) + matching);
    // Nothing watches the folder, even while the dialog is open, and its reading is over.
    QCOMPARE(LiveObjects<QFileSystemModel>(), 0);
    QCOMPARE(LiveObjects<QFileSystemWatcher>(), 0);
    QVERIFY(!OpenDescriptors().contains(QStringLiteral("anon_inode:inotify")));
    // Retried because a thread that has finished its reading may stay in the kernel's list a
    // moment longer.
    QTRY_COMPARE(Threads(), threads);

    dialog->close();
    dialog.reset();
    QCOMPARE(LiveObjects<TSaveDialog>(), 0);
    // Counts models of every kind, so one left behind by a combo box of the dialog would show as
    // well as the file list's own.
    QCOMPARE(LiveObjects<QAbstractItemModel>(), 0);
    QCOMPARE(Threads(), threads);
    QCOMPARE(OpenDescriptors(), descriptors);
}

// Written out in place of QTEST_MAIN because the tests need a TApplication and French settings
// made before the first dialog. The translator is a local that lives until qExec() returns, as an
// installed translator must outlast its use. If the French file is not found, the tests still run,
// with Qt's texts untranslated.
int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Qt's French texts, as the program loads them at start.
    QTranslator french;
    if (french.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&french);
    TestSaveDialog test;
    // qExec() returns the number of failed tests, so the process exits with 0 only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savedialog.moc"
