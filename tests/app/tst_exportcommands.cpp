// The "Copier", "Enregistrer" and "Exporter" commands of the main window: their questions, save
// dialogs and error boxes, and what they write.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "listviewtohtml.h"
#include "t_estatusbar.h"
#include "timagebutton.h"
#include "tprincipalform.h"
#include "tsavedialog.h"
#include "tshelltreeview.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

using Command = void (TPrincipalForm::*)();
// Registering the pointer type and the row list lets both travel through the tables of Qt Test,
// where addColumn() stores values by meta type and QFETCH reads them back.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Rows)

namespace {

// The blanks after the question mark belong to the text: copyCommand() compares the whole string
// with the one the box shows, and checks its length.
const QString CopyQuestion
    = QStringLiteral("Copier la liste vers le presse papiers ?              ");

} // namespace

// Each test gets a new window and a new empty folder from init(). A test fills the list or runs a
// scan, sets up a ModalAnswers with one answer for each modal window it expects, in order, and
// then calls the command. The command blocks in its dialogs while the answers are given, so the
// checks that follow see the finished result. The seen list holds a save dialog as its title
// alone, and a message box as its title followed by its text.
class TestExportCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one named after it plus _data, and runs the test once for each
    // row of that table, with init() and cleanup() around each row.
    void commandsWaitForAFolder_data();
    void commandsWaitForAFolder();
    void saveDialogs_data();
    void saveDialogs();
    void saveCommand_data();
    void saveCommand();
    void otherFileIsAskedAbout_data();
    void otherFileIsAskedAbout();
    void saveTwiceReplaces();
    void failedSaveShowsTheErrorBox();
    void copyCommand_data();
    void copyCommand();
    void clipboardHoldsTheFileBytes();
    void commandsAfterEffacer();
    void saveAndCopyDuringAScan();
    void commandsWaitForTheWrite_data();
    void commandsWaitForTheWrite();
    void closingAbandonsTheWrite_data();
    void closingAbandonsTheWrite();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeFolder(const QString &name) const;
    // Runs the engine of the main window to a file.
    void saveTo(const QString &fileName);
    // Runs a write as the window's commands do, once their questions are answered: "text" or
    // "page" to the file, or "copy" onto the clipboard.
    void write(const QString &output, const QString &fileName);
    // Runs the probe once, from the window's write under way, as its progress first looks at
    // the time; the write's clock then stands past its first second.
    void whileWriting(const std::function<void()> &probe);

    // cleanup() frees both members explicitly, the window first: left to the destructor, the
    // reverse order of declaration would remove the folder while the window still exists.
    std::unique_ptr<TPrincipalForm> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this once before the other slots, so each window made by init() already works
// under the French locale.
void TestExportCommands::initTestCase()
{
    // The program's own locale, which orders the rows as a French reader expects.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

// The order matters: the folder must exist before it can become the current one, and the window is
// made last, when a relative path already resolves inside the folder. A QVERIFY that fails here
// makes Qt Test skip the test function itself.
void TestExportCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A stray relative write would land here and show up.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    // The wait matters to tests that compare window positions, as saveDialogs() does, since the
    // frame may have no final place until the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Undoes init() in reverse: the window goes first, as it may still refer to paths in the folder,
// then the process steps out of the folder, which is removed last.
void TestExportCommands::cleanup()
{
    m_form.reset();
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

// Creates the folder, with its parents if need be, and returns its absolute path. mkpath() also
// accepts a folder that is already there, so a repeated name keeps its content.
QString TestExportCommands::makeFolder(const QString &name) const
{
    QDir(m_dir->path()).mkpath(name);
    return path(name);
}

// Goes straight to the export engine, past the dialogs and questions of the window's commands. The
// file name stays set in the engine afterwards, which clipboardHoldsTheFileBytes() relies on.
void TestExportCommands::saveTo(const QString &fileName)
{
    m_form->mxListViewExport1->FileName = fileName;
    m_form->mxListViewExport1->ExportType = xtTXT;
    m_form->mxListViewExport1->Execute();
}

void TestExportCommands::write(const QString &output, const QString &fileName)
{
    // The page has a writing function of its own, handed the Runner of the engine that serves the
    // two other outputs.
    if (output == QLatin1String("page")) {
        ListViewToHTML(*m_form->ListView1->Items(), m_form->ListView1->objectName(), fileName, {},
            m_form->mxListViewExport1->Runner);
        return;
    }
    m_form->mxListViewExport1->FileName = fileName;
    // For a copy the file name has been set as well, so a copy that wrongly wrote to disk would
    // alter the old file that closingAbandonsTheWrite() checks.
    m_form->mxListViewExport1->ExportType = output == QLatin1String("copy") ? xtClipboard : xtTXT;
    m_form->mxListViewExport1->Execute();
}

// Replaces the window's progress clock with one that counts its calls, so the moment of the probe
// depends on the number of looks and not on the speed of the machine. The count is never reset: a
// second write in the same window starts at look three or later and does not run the probe. Call
// this before the write to be observed.
void TestExportCommands::whileWriting(const std::function<void()> &probe)
{
    // The count is shared because the clock outlives this function and may be copied: each copy
    // must advance the same counter.
    auto looks = std::make_shared<int>(0);
    m_form->setProgressClock([looks, probe]() -> qint64 {
        // The first look is the write's start, the second its first look at its progress,
        // made on the interface thread while the write is under way.
        if (++*looks == 2)
            probe();
        // Look one gives 0 and each later look gives 2000, so the write seems to have lasted two
        // seconds from its second look on. The counter is raised before the probe runs, so if the
        // probe itself leads to a look, that is look three: it gets 2000 and does not start the
        // probe again.
        return *looks == 1 ? 0 : 2000;
    });
}

void TestExportCommands::commandsWaitForAFolder_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("Copier") << Command(&TPrincipalForm::Image1Click);
    QTest::newRow("Enregistrer") << Command(&TPrincipalForm::Image8Click);
    QTest::newRow("Exporter") << Command(&TPrincipalForm::Image2Click);
}

// The list has rows but the folder field is left as the new window has it, which separates this
// case from an empty list. With no answer prepared, a question or dialog would show up in the seen
// list.
void TestExportCommands::commandsWaitForAFolder()
{
    QFETCH(Command, command);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    ModalAnswers answers({});
    (m_form.get()->*command)();
    QCOMPARE(answers.seen, QStringList());
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

void TestExportCommands::saveDialogs_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("folder"); // in the test's folder, or "/"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<int>("types"); // Exporter's page first, then its data formats
    const auto save = Command(&TPrincipalForm::Image8Click);
    const auto page = Command(&TPrincipalForm::Image2Click);
    const QString text = " Fichiers Texte (*.TXT)";
    const QString html = " Fichiers HyperText Markup Language (*.HTML)";
    QTest::newRow("Enregistrer, folder") << save << "Photos"
                                         << " Enregistrer la liste de fichiers " << text << "txt"
                                         << "Photos.txt" << 1;
    // What follows the dot in the folder's name gives way to the extension: "Vacances.2011"
    // proposes "Vacances.txt", not "Vacances.2011.txt".
    QTest::newRow("Enregistrer, dot in the folder's name")
        << save << "Vacances.2011"
        << " Enregistrer la liste de fichiers " << text << "txt"
        << "Vacances.txt" << 1;
    // The root has no name to offer, so the proposal is the bare extension.
    QTest::newRow("Enregistrer, root") << save << "/"
                                       << " Enregistrer la liste de fichiers " << text << "txt"
                                       << ".txt" << 1;
    // The proposed name ends in ".html" while the default suffix, added to a typed name that has
    // none, is "htm": the two are separate settings and are compared separately.
    QTest::newRow("Exporter, folder") << page << "Mes documents"
                                      << " Exporter la liste de fichiers " << html << "htm"
                                      << "Mes documents.html" << 4;
    QTest::newRow("Exporter, dot in the folder's name")
        << page << "Photos.2010"
        << " Exporter la liste de fichiers " << html << "htm"
        << "Photos.html" << 4;
    QTest::newRow("Exporter, root") << page << "/"
                                    << " Exporter la liste de fichiers " << html << "htm"
                                    << ".html" << 4;
}

void TestExportCommands::saveDialogs()
{
    QFETCH(Command, command);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QFETCH(QString, proposed);
    // The root is used as it stands. Other names become real folders, as the dialog is expected to
    // open in the folder shown in the field.
    const QString shown = folder == QLatin1String("/") ? folder : makeFolder(folder);
    m_form->EditREPERTOIRE->setText(shown);
    AddRows(*m_form->ListView1->Items(), TwoFiles);

    // The dialog is made for the command and gone once it is closed: its settings are read
    // while it is shown.
    QVERIFY(m_form->findChildren<TSaveDialog *>().isEmpty());
    // The values are copied out and compared after the command returns, because a failed check
    // inside the answer leaves the answer alone and not the test. This flag tells whether the
    // window really was a TSaveDialog.
    bool shownDialog = false;
    QString shownTitle, shownFilter, shownSuffix, openedIn, name;
    qsizetype shownTypes = 0;
    QPoint place;
    // Starts as true, the value that fails, so that an answer which never reads the places cannot
    // pass for a dialog that hides them.
    bool placesShown = true;
    ModalAnswers answers({[&](QWidget *window) {
        auto *dialog = qobject_cast<TSaveDialog *>(window);
        QVERIFY(dialog);
        shownDialog = true;
        shownTitle = dialog->windowTitle();
        shownTypes = dialog->filters().size();
        shownFilter = dialog->filters().value(dialog->filterIndex());
        shownSuffix = dialog->defaultSuffix();
        openedIn = dialog->directory();
        name = QFileInfo(dialog->FileName()).fileName();
        // The place is taken relative to the main window's frame, so the expected offset of 150 by
        // 155 holds wherever the window manager puts that window.
        place = dialog->frameGeometry().topLeft() - m_form->frameGeometry().topLeft();
        const auto *places = dialog->findChild<QWidget *>(QStringLiteral("sidebar"));
        // A dialog that has no such child counts as one that does not show it.
        placesShown = places && places->isVisible();
        Cancel()(window);
    }});
    (m_form.get()->*command)();
    QVERIFY(answers.allGiven());
    QVERIFY(shownDialog);
    QVERIFY(m_form->findChildren<TSaveDialog *>().isEmpty());
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownFilter, filter);
    // QTEST compares with the named column directly, without a QFETCH. The cast matches the
    // column's type, int, since the size is a qsizetype.
    QTEST(int(shownTypes), "types");
    QCOMPARE(shownSuffix, suffix);
    QCOMPARE(openedIn, shown);
    QCOMPARE(name, proposed);
    QCOMPARE(place, QPoint(150, 155));
    QVERIFY(!placesShown);
    // A cancelled dialog must leave the folder empty. The root is left out, as it has entries of
    // its own.
    if (shown != QLatin1String("/"))
        QCOMPARE(Entries(shown), QStringList());
}

void TestExportCommands::saveCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // An empty typed text stands for accepting the name that the dialog proposes.
    QTest::newRow("proposed name") << ""
                                   << "Photos.txt";
    // A foreign extension is replaced by ".TXT" in capitals, whereas the next row keeps ".Txt" as
    // typed: the extension is recognised without regard to case and then left alone.
    QTest::newRow("other extension") << "liste.csv"
                                     << "liste.TXT";
    QTest::newRow("txt in another case") << "liste.Txt"
                                         << "liste.Txt";
    // The dialog adds its default extension before the engine sees the name.
    QTest::newRow("no extension") << "liste"
                                  << "liste.txt";
}

// The entries are compared as a whole list, so a file left under the typed name beside the final
// one, such as "liste.csv" next to "liste.TXT", would fail the test too.
void TestExportCommands::saveCommand()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    ModalAnswers answers({TypeAndSave(typed)});
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen, QStringList {" Enregistrer la liste de fichiers "});
    QCOMPARE(Entries(folder), QStringList {written});
    QCOMPARE(ReadAll(folder + "/" + written), TwoFilesText);
}

void TestExportCommands::otherFileIsAskedAbout_data()
{
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("Oui replaces it") << QMessageBox::YesRole << TwoFilesText;
    QTest::newRow("Non keeps it") << QMessageBox::NoRole << QByteArray("ancien");
}

void TestExportCommands::otherFileIsAskedAbout()
{
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QByteArray, content);
    const QString folder = makeFolder("Photos");
    // This is the name that "liste.csv" turns into once its extension is replaced, so the clash
    // appears after the dialog has closed.
    QVERIFY(WriteAll(folder + "/liste.TXT", "ancien"));
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    // The dialog asks about "liste.csv", which does not exist: the question is the program's.
    ModalAnswers answers({TypeAndSave("liste.csv"), Press(answer)});
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen,
        (QStringList {" Enregistrer la liste de fichiers ", "Confirmation",
            "Le fichier « liste.TXT » existe déjà. Voulez-vous le remplacer ?"}));
    QCOMPARE(ReadAll(folder + "/liste.TXT"), content);
    QCOMPARE(Entries(folder), QStringList {"liste.TXT"});
}

void TestExportCommands::saveTwiceReplaces()
{
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    {
        // The inner block ends the first set of answers before the second is made, so the two
        // never wait for windows at the same time.
        ModalAnswers answers({TypeAndSave("")});
        m_form->Image8Click();
        QVERIFY(answers.allGiven());
    }
    // The second list is shorter than the first, so a save that overwrote the file without cutting
    // it would leave old bytes at its end.
    m_form->ListView1->clear();
    AddRows(*m_form->ListView1->Items(), {TwoFiles.first()});
    // The second time the dialog asks before it replaces the file.
    ModalAnswers answers({TypeAndSave(""), Press(QMessageBox::YesRole)});
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    // Columns are as wide as their widest row value, not their caption: 9 for "notes.txt", 4 for
    // "1 Ko", 14 for "Document texte" and 19 for the date, plus 3 separating blanks, make the 49
    // dashes. The captions "Taille" and "Date de modification" are longer than their columns and
    // simply run over.
    QCOMPARE(ReadAll(folder + "/Photos.txt"),
        Lines({"Nom       Taille Type           Date de modification", Dashes(49),
            "notes.txt 1 Ko Document texte 12/03/2011 09:15:02", Dashes(49)}));
    QCOMPARE(Entries(folder), QStringList {"Photos.txt"});
}

// Fills a small mounted disk to make the write fail for real. The existing file brings up the
// replace question first, so the answers are the dialog, Oui, then the error box.
void TestExportCommands::failedSaveShowsTheErrorBox()
{
    if (!IsRoot())
        QSKIP("mounting a small file system needs root");
    const QString folder = makeFolder("Plein");
    Mount disk(folder, 16);
    QVERIFY(disk.mounted());
    const QString target = folder + "/Plein.txt";
    QVERIFY(WriteAll(target, "ancien"));
    m_form->EditREPERTOIRE->setText(folder);
    // The 400 rows make a text too large for the room left on the small disk.
    for (int row = 0; row < 400; ++row)
        AddRows(*m_form->ListView1->Items(),
            {{QStringLiteral("fichier-%1.txt").arg(row), "1 Ko", "Texte", "01/01/2011 10:00:00"}});

    ModalAnswers answers(
        {TypeAndSave(""), Press(QMessageBox::YesRole), Press(QMessageBox::AcceptRole)});
    // Emitting the button's signal also exercises its connection to the command, which the tests
    // calling the slot directly leave out.
    emit m_form->Image8->clicked();
    QVERIFY(answers.allGiven());
    // The last two entries are the error box's title and text. The earlier ones come from the save
    // dialog and its replace question and are not compared here.
    QCOMPARE(answers.seen.mid(answers.seen.size() - 2),
        (QStringList {"LISTORAMA 1.5",
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : plus "
                           "d'espace libre sur le disque.")
                .arg(target)}));
    // A failed save must leave the old content whole, and the next check finds no partial file
    // beside it.
    QCOMPARE(ReadAll(target), QByteArray("ancien"));
    QCOMPARE(Entries(folder), QStringList {"Plein.txt"});
}

void TestExportCommands::copyCommand_data()
{
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<QByteArray>("clipboard");
    QTest::newRow("Oui copies") << QMessageBox::YesRole << TwoFilesText;
    QTest::newRow("Non keeps the clipboard") << QMessageBox::NoRole << QByteArray("avant");
}

void TestExportCommands::copyCommand()
{
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QByteArray, clipboard);
    // Right after start-up and a listing: no file was ever saved.
    m_form->EditREPERTOIRE->setText(m_dir->path());
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    // A known text goes in first, so that "Non" can be told from a copy that empties or replaces
    // the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    ModalAnswers answers({Press(answer)});
    m_form->Image1Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen, (QStringList {"Confirmation", CopyQuestion}));
    // The visible question takes 40 characters and the blanks after it 14. Comparing the length
    // catches blanks lost from the constant itself, which the comparison above would miss if the
    // program's text lost them too.
    QCOMPARE(CopyQuestion.size(), 54);
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), clipboard);
    QCOMPARE(m_form->mxListViewExport1->FileName, QString());
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

// One name holds an accent as a combining mark and another as a composed letter, so a
// normalisation applied on the way to either output would change the bytes and break the
// comparison.
void TestExportCommands::clipboardHoldsTheFileBytes()
{
    m_form->EditREPERTOIRE->setText(m_dir->path());
    AddRows(*m_form->ListView1->Items(),
        {{QString::fromUtf8("cafe\xcc\x81 & th\xc3\xa9.txt"), "1 Ko", "Texte",
             "01/01/2011 10:00:00"},
            {"notes.txt", "12 Ko", "Document texte", "02/01/2011"}});
    const QString saved = path("liste.txt");
    saveTo(saved);
    const QByteArray file = ReadAll(saved);
    // The time is kept because a rewrite with the same content would pass the comparison of bytes.
    const QDateTime written = QFileInfo(saved).lastModified();

    ModalAnswers answers({Press(QMessageBox::YesRole)});
    m_form->Image1Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), file);
    // Plain text must be the one format offered; a richer one beside it could be chosen by the
    // program that pastes.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList {"text/plain"});
    // The copy neither reads nor changes the saved file's name, and touches no file.
    QCOMPARE(m_form->mxListViewExport1->FileName, saved);
    QCOMPARE(Entries(m_dir->path()), QStringList {"liste.txt"});
    QCOMPARE(ReadAll(saved), file);
    QCOMPARE(QFileInfo(saved).lastModified(), written);
}

void TestExportCommands::commandsAfterEffacer()
{
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    // This empties the list but leaves the folder field filled, so the commands still run: they
    // give the text of an empty list, and the file name is still proposed from "Photos".
    m_form->Image17Click();

    ModalAnswers answers({Press(QMessageBox::YesRole), TypeAndSave("")});
    m_form->Image1Click();
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), EmptyListText);
    QCOMPARE(ReadAll(folder + "/Photos.txt"), EmptyListText);
}

// Asks for a save and a copy while rows are still arriving, then checks that both were held back
// until the scan ended and gave the complete list.
void TestExportCommands::saveAndCopyDuringAScan()
{
    const QString folder = makeFolder("Grand");
    MakeFiles(folder, ScanFiles);
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    // The file goes outside the scanned folder, so it cannot become a row of the listing.
    const QString saved = path("pendant.txt");

    // The scan lets waiting events run as it goes: the commands are asked from one of them, and
    // wait for its end, when they ask their questions.
    int rowsWhenAsked = 0;
    QWidget *modalMeanwhile = nullptr;
    int rowsAtTheDialog = 0;
    ModalAnswers answers({[&](QWidget *dialog) {
                              // Read as the dialog opens: a count equal to ScanFiles shows that
                              // the save waited for the scan to end.
                              rowsAtTheDialog = m_form->ListView1->Items()->count();
                              TypeAndSave(saved)(dialog);
                          },
        Press(QMessageBox::YesRole)});
    QTimer during;
    // With an interval of zero the timer fires at each chance the scan gives to waiting events.
    // Ticks that find no row yet return and try again; the first that finds one stops the timer,
    // so the commands are asked once. Save comes before copy, matching the order of the answers.
    connect(&during, &QTimer::timeout, this, [&] {
        if (m_form->ListView1->Items()->count() == 0)
            return;
        during.stop();
        rowsWhenAsked = int(Captions(m_form->ListView1).size());
        m_form->Image8Click();
        m_form->Image1Click();
        // Read just after both calls return: a null pointer shows that neither has opened a window
        // yet.
        modalMeanwhile = QApplication::activeModalWidget();
    });
    during.start(0);
    // The held-back commands have run by the time this returns, since the checks below follow
    // without an event loop in between.
    m_form->ShellTreeView1DblClick();
    QCOMPARE(m_form->ListView1->Items()->count(), ScanFiles);
    // Guards the test itself: if the timer first found rows after the scan was complete, nothing
    // would have been deferred and the other checks would prove little.
    QVERIFY2(rowsWhenAsked > 0 && rowsWhenAsked < ScanFiles,
        "the commands were not asked in the middle of the scan");
    QCOMPARE(modalMeanwhile, nullptr);
    QVERIFY(answers.allGiven());
    QCOMPARE(rowsAtTheDialog, ScanFiles);

    // The whole list, in its order, each row once.
    const QStringList captions = Captions(m_form->ListView1);
    const QByteArray text = ReadAll(saved);
    QList<QByteArray> lines = text.split('\n');
    // The caption row, two dash lines, and the empty piece after the last line end.
    QCOMPARE(lines.size(), captions.size() + 4);
    QStringList names;
    // Rows lie between the first two lines and the last two. With 5 rows there are 9 pieces, and
    // the loop reads indexes 2 to 6. Cutting at the first blank gives the name as long as the
    // generated names contain none.
    for (qsizetype line = 2; line < lines.size() - 2; ++line)
        names << QString::fromUtf8(lines.at(line).left(lines.at(line).indexOf(' ')));
    QCOMPARE(names, captions);
    // The comparison above shows that file and list agree; this one shows that their common order
    // is the collated one.
    QVERIFY(InCollationOrder(names));
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), text);
}

void TestExportCommands::commandsWaitForTheWrite_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("Copier") << Command(&TPrincipalForm::Image1Click);
    QTest::newRow("Enregistrer") << Command(&TPrincipalForm::Image8Click);
    QTest::newRow("Exporter") << Command(&TPrincipalForm::Image2Click);
    QTest::newRow("Imprimer") << Command(&TPrincipalForm::Image3Click);
    QTest::newRow("Effacer") << Command(&TPrincipalForm::Image17Click);
    QTest::newRow("new listing") << Command(&TPrincipalForm::ShellTreeView1DblClick);
}

// While a write reads the list, the commands that would change it or write it do nothing: no
// question, no dialog, the list and the folder as they were; the status text stays as the
// listing left it. The file is then the whole list's.
void TestExportCommands::commandsWaitForTheWrite()
{
    QFETCH(Command, command);
    const QString listed = makeFolder("Liste");
    MakeFiles(listed, 3000);
    QVERIFY(m_form->ShellTreeView1->selectPath(listed));
    m_form->ShellTreeView1DblClick();
    const QString status = m_form->EStatusBar1->Caption();
    // The selection moves to another folder, so that the "new listing" row would change both the
    // rows and the folder field if it were not held back.
    QVERIFY(m_form->ShellTreeView1->selectPath(m_dir->path()));
    // The expected text is built before the write starts, from the untouched list.
    const QByteArray whole = m_form->mxListViewExport1->BuildText()->join();

    // The probe stores what it sees in locals, to be compared once the write is over. The row
    // count starts at -1, so a probe that never ran fails the comparison with 3000.
    QStringList seen;
    int rows = -1;
    QString folder;
    QString caption;
    whileWriting([&] {
        ModalAnswers answers({});
        (m_form.get()->*command)();
        seen = answers.seen;
        rows = m_form->ListView1->Items()->count();
        folder = m_form->EditREPERTOIRE->text();
        caption = m_form->EStatusBar1->Caption();
    });
    saveTo(path("liste.txt"));
    QCOMPARE(seen, QStringList());
    QCOMPARE(rows, 3000);
    QCOMPARE(folder, listed);
    QCOMPARE(caption, status);
    QCOMPARE(ReadAll(path("liste.txt")), whole);
    // The progress is gone with the write.
    QCOMPARE(m_form->EStatusBar1->progress(), QString());
}

void TestExportCommands::closingAbandonsTheWrite_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("Enregistrer") << "text";
    QTest::newRow("Exporter") << "page";
    QTest::newRow("Copier") << "copy";
}

// Closing the window while a write runs ends the program without the write: the old file stays
// whole, nothing is left beside it, and the clipboard keeps what it held.
void TestExportCommands::closingAbandonsTheWrite()
{
    QFETCH(QString, output);
    m_form->EditREPERTOIRE->setText(m_dir->path());
    for (int row = 0; row < 3000; ++row)
        AddRows(*m_form->ListView1->Items(),
            {{QStringLiteral("f%1.txt").arg(row), "1 Ko", "Texte", "01/01/2011 10:00:00"}});
    const QByteArray old = "ancien\r\n";
    QVERIFY(WriteAll(path("liste.txt"), old));
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    // Taken with the old file in place, so the later comparison finds both a missing file and a
    // leftover temporary one.
    const QStringList before = Entries(m_dir->path());

    whileWriting([this] { m_form->close(); });
    // The write starts from inside exec(), so the quit that follows the closing finds a running
    // loop to end. Run before exec(), that quit would have no effect and exec() would wait
    // forever.
    QTimer::singleShot(0, this, [&] { write(output, path("liste.txt")); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(ReadAll(path("liste.txt")), old);
    QCOMPARE(Entries(m_dir->path()), before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
}

QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
