// The fixed-width text of the file list: the export engine, its file and clipboard outputs,
// and the "Copier" and "Enregistrer" commands of the main window.

#include "exportfilenames.h"
#include "exporttesting.h"
#include "savewholefile.h"
#include "textwidth.h"
#include "timagebutton.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"
#include "tsavedialog.h"
#include "tshelltreeview.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <memory>
#include <optional>
#include <stdexcept>

using Command = void (TPrincipalForm::*)();
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(TmxExportOptionSet)

namespace {

QByteArray Lines(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

QByteArray Dashes(int count)
{
    return QByteArray(count, '-');
}

// Two files under the file list's captions: widths 9, 6, 14 and 19, lines of 51 characters.
const Rows TwoFiles = {
    {"notes.txt", "1 Ko", "Document texte", "12/03/2011 09:15:02"},
    {"photo.jpg", "245 Ko", "Image JPEG", "01/12/2010 18:40:32"},
};
const QByteArray TwoFilesCaptions = "Nom       Taille Type           Date de modification";
const QByteArray NotesLine = "notes.txt 1 Ko   Document texte 12/03/2011 09:15:02";
const QByteArray PhotoLine = "photo.jpg 245 Ko Image JPEG     01/12/2010 18:40:32";
const QByteArray TwoFilesText
    = Lines({TwoFilesCaptions, Dashes(51), NotesLine, PhotoLine, Dashes(51)});

const QByteArray EmptyListText
    = Lines({"Nom Taille Type Date de modification", Dashes(3), Dashes(3)});

const QString CopyQuestion
    = QStringLiteral("Copier la liste vers le presse papiers ?              ");

// A data source that right-aligns the sizes, as a source may ask of the engine.
class RightAlignedSizes : public TmxListViewExport
{
public:
    TmxColumnAlignment GetColumnAlignment(int column) const override
    {
        return column == 1 ? caRight : caNone;
    }
};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void text_data();
    void text();
    void widthsCountClusters();
    void rowLackingAColumnDeliversNothing();
    void options_data();
    void options();
    void alignmentAskedOfTheSource();
    void destroyedListEndsTheRuns();
    void targetPath_data();
    void targetPath();
    void proposedFileName_data();
    void proposedFileName();

    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void anotherUsersFolder_data();
    void anotherUsersFolder();
    void causeWithoutFrenchWording();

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

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeFolder(const QString &name) const;
    // Runs the engine of the main window to a file.
    void saveTo(const QString &fileName);

    std::unique_ptr<TPrincipalForm> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExport::initTestCase()
{
    // The program's own locale, which orders the rows as a French reader expects.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A stray relative write would land here and show up.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestExport::cleanup()
{
    m_form.reset();
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

QString TestExport::makeFolder(const QString &name) const
{
    QDir(m_dir->path()).mkpath(name);
    return path(name);
}

void TestExport::saveTo(const QString &fileName)
{
    m_form->mxListViewExport1->FileName = fileName;
    m_form->mxListViewExport1->ExportType = xtTXT;
    m_form->mxListViewExport1->Execute();
}

void TestExport::text_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("text");

    QCOMPARE(TwoFilesText.size(), 266);
    // Sizes and dates stand right-aligned on screen, yet get their blanks on the right.
    QTest::newRow("two files, right-aligned columns padded on the right")
        << TwoFiles << TwoFilesText;
    QTest::newRow("empty list") << Rows() << EmptyListText;
    // Sizes of 4 characters under "Taille", dates of 19 under a caption of 20: the caption
    // row grows by 3 and shifts what follows, the dash lines keep the rows' width.
    QTest::newRow("captions wider than their columns")
        << Rows {{"a.txt", "1 Ko", "Texte", "01/01/2011 10:00:00"},
               {"b.txt", "2 Ko", "Texte", "02/01/2011 10:00:00"}}
        << Lines({"Nom   Taille Type  Date de modification", Dashes(36),
               "a.txt 1 Ko Texte 01/01/2011 10:00:00", "b.txt 2 Ko Texte 02/01/2011 10:00:00",
               Dashes(36)});
    // "é" as e and a combining accent, "é" as one code point, and a flag of two code points
    // (four UTF-16 units) each count one: names of 8, 13 and 7 characters.
    QTest::newRow("accented and decomposed names")
        << Rows {{QString::fromUtf8("cafe\xcc\x81.txt"), "1 Ko", "Texte", "01/01/2011 10:00:00"},
               {QString::fromUtf8("drapeau \xf0\x9f\x87\xab\xf0\x9f\x87\xb7.png"), "12 Ko",
                   "Image PNG", "02/01/2011 10:00:00"},
               {QString::fromUtf8("th\xc3\xa9.txt"), "3 Ko", "Texte", "03/01/2011 10:00:00"}}
        << Lines({"Nom           Taille Type      Date de modification", Dashes(49),
               "cafe\xcc\x81.txt      1 Ko  Texte     01/01/2011 10:00:00",
               "drapeau \xf0\x9f\x87\xab\xf0\x9f\x87\xb7.png 12 Ko Image PNG 02/01/2011 10:00:00",
               "th\xc3\xa9.txt       3 Ko  Texte     03/01/2011 10:00:00", Dashes(49)});
}

void TestExport::text()
{
    QFETCH(Rows, rows);
    QFETCH(QByteArray, text);
    AddRows(*m_form->ListView1, rows);
    saveTo(path("liste.txt"));
    QCOMPARE(ReadAll(path("liste.txt")), text);
}

// Widths below U+0370 are counted without the cluster finder: every unit there, alone, after
// a letter, before one and doubled, must count what the finder counts.
void TestExport::widthsCountClusters()
{
    const auto clusters = [](const QString &text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        while (finder.toNextBoundary() != -1)
            ++count;
        return count;
    };
    for (char16_t unit = 0; unit <= 0x380; ++unit) {
        const QString one(QChar {unit});
        for (const QString &text : {one, "a" + one, one + "a", one + one, "\r" + one}) {
            if (TextWidth(text) != clusters(text))
                QFAIL(qPrintable(QStringLiteral("U+%1 in \"%2\"")
                                     .arg(int(unit), 4, 16, QLatin1Char('0'))
                                     .arg(text.toHtmlEscaped())));
        }
    }
}

void TestExport::rowLackingAColumnDeliversNothing()
{
    Rows rows = TwoFiles;
    rows << QStringList {"sans-date.txt", "1 Ko", "Texte"};
    AddRows(*m_form->ListView1, rows);
    QVERIFY(WriteAll(path("liste.txt"), "ancien\r\n"));
    saveTo(path("liste.txt"));
    QCOMPARE(ReadAll(path("liste.txt")), QByteArray("ancien\r\n"));

    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    m_form->mxListViewExport1->ExportType = xtClipboard;
    m_form->mxListViewExport1->Execute();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
}

void TestExport::options_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<TmxExportOptionSet>("options");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("rows only") << TwoFiles << TmxExportOptionSet()
                               << Lines({NotesLine, PhotoLine});
    QTest::newRow("caption row without dash lines")
        << TwoFiles << TmxExportOptionSet(xoShowHeader)
        << Lines({TwoFilesCaptions, NotesLine, PhotoLine});
    QTest::newRow("dash lines without caption row")
        << TwoFiles << TmxExportOptionSet(xoHeaderLine | xoFooterLine)
        << Lines({Dashes(51), NotesLine, PhotoLine, Dashes(51)});
    // A first column of width 0 still leaves its blank before the second.
    QTest::newRow("empty first column")
        << Rows {{"", "1 Ko", "Texte", "01/01/2011 10:00:00"}}
        << TmxExportOptionSet(xoHeaderLine | xoFooterLine)
        << Lines({Dashes(31), " 1 Ko Texte 01/01/2011 10:00:00", Dashes(31)});
}

void TestExport::options()
{
    QFETCH(Rows, rows);
    QFETCH(TmxExportOptionSet, options);
    QFETCH(QByteArray, text);
    AddRows(*m_form->ListView1, rows);
    TmxListViewExport engine;
    engine.ListView = m_form->ListView1;
    engine.Options = options;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(), text);
}

void TestExport::alignmentAskedOfTheSource()
{
    AddRows(*m_form->ListView1, TwoFiles);
    RightAlignedSizes engine;
    engine.ListView = m_form->ListView1;
    engine.Options = xoShowHeader | xoUseAlignments;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(),
        Lines(
            {TwoFilesCaptions, "notes.txt   1 Ko Document texte 12/03/2011 09:15:02", PhotoLine}));
    engine.Options = xoShowHeader;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(),
        Lines({TwoFilesCaptions, NotesLine, PhotoLine}));
}

void TestExport::destroyedListEndsTheRuns()
{
    TmxListViewExport engine;
    engine.Options = xoShowHeader;
    {
        TListView list;
        list.addColumn({QStringLiteral("Nom"), 210, Qt::AlignLeft});
        engine.ListView = &list;
        QVERIFY(engine.HasSource());
    }
    QVERIFY(!engine.HasSource());
    engine.FileName = path("liste.txt");
    engine.Execute();
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

void TestExport::targetPath_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("txt kept") << "/d/liste.txt"
                              << "/d/liste.txt";
    QTest::newRow("TXT kept") << "/d/liste.TXT"
                              << "/d/liste.TXT";
    QTest::newRow("mixed case kept") << "/d/liste.tXt"
                                     << "/d/liste.tXt";
    QTest::newRow("other extension replaced") << "/d/liste.csv"
                                              << "/d/liste.TXT";
    QTest::newRow("last extension replaced") << "/d/liste.txt.csv"
                                             << "/d/liste.txt.TXT";
    QTest::newRow("no extension") << "/d/liste"
                                  << "/d/liste.TXT";
    QTest::newRow("dot in a folder name") << "/d/photos.2011/liste"
                                          << "/d/photos.2011/liste.TXT";
    QTest::newRow("name ending in a dot") << "/d/liste."
                                          << "/d/liste.TXT";
    QTest::newRow("extension alone") << "/.txt"
                                     << "/.txt";
}

void TestExport::targetPath()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    TmxListViewExport engine;
    engine.FileName = chosen;
    QCOMPARE(engine.TargetPath(), written);
}

void TestExport::proposedFileName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("folder") << "/home/u/Photos"
                            << ".txt"
                            << "Photos.txt";
    QTest::newRow("dot in the folder's name") << "/home/u/Vacances.2011"
                                              << ".txt"
                                              << "Vacances.txt";
    QTest::newRow("root") << "/"
                          << ".txt"
                          << ".txt";
    QTest::newRow("virtual folder") << "Ordinateur"
                                    << ".txt"
                                    << "Ordinateur.txt";
    QTest::newRow("blank in the name") << "/home/u/Mes documents"
                                       << ".html"
                                       << "Mes documents.html";
    QTest::newRow("page, dot in the name") << "/home/u/Photos.2010"
                                           << ".html"
                                           << "Photos.html";
    QTest::newRow("page, root") << "/"
                                << ".html"
                                << ".html";
}

void TestExport::proposedFileName()
{
    QFETCH(QString, folder);
    QFETCH(QString, extension);
    QFETCH(QString, proposed);
    QCOMPARE(ProposedFileName(folder, extension), proposed);
}

void TestExport::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("target"); // in the test's folder
    QTest::addColumn<QString>("cause");
    QTest::newRow("immutable old file") << "immutable"
                                        << "liste.txt"
                                        << "permission refusée";
    QTest::newRow("full disk") << "full"
                               << "disque/liste.txt"
                               << "plus d'espace libre sur le disque";
    QTest::newRow("read-only file system") << "read-only"
                                           << "disque/liste.txt"
                                           << "système de fichiers en lecture seule";
    QTest::newRow("path through a file") << "file"
                                         << "fichier/liste.txt"
                                         << "un élément du chemin n'est pas un dossier";
    QTest::newRow("missing folder") << ""
                                    << "absent/liste.txt"
                                    << "le dossier n'existe pas";
    QTest::newRow("name too long") << "" << QString(300, QLatin1Char('n')) + ".txt"
                                   << "nom de fichier invalide";
}

void TestExport::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(QString, cause);
    const QByteArray old = "ancien\r\n";
    std::optional<Mount> disk;
    std::optional<Immutable> immutable;
    if (setup == QLatin1String("full") || setup == QLatin1String("read-only")) {
        if (!IsRoot())
            QSKIP("mounting a small file system needs root");
        disk.emplace(makeFolder("disque"), 16);
        QVERIFY(disk->mounted());
        QVERIFY(WriteAll(path(target), old));
        if (setup == QLatin1String("read-only"))
            QVERIFY(disk->makeReadOnly());
    } else if (setup == QLatin1String("immutable")) {
        QVERIFY(WriteAll(path(target), old));
        immutable.emplace(path(target));
        if (!immutable->set())
            QSKIP("chattr +i needs root on a file system that has the attribute");
    } else if (setup == QLatin1String("file")) {
        QVERIFY(WriteAll(path("fichier"), old));
    }
    // More than the small disk holds.
    for (int row = 0; row < 400; ++row)
        AddRows(*m_form->ListView1,
            {{QStringLiteral("fichier-%1.txt").arg(row), "1 Ko", "Texte", "01/01/2011 10:00:00"}});
    const QStringList before = Entries(QFileInfo(path(target)).path());

    try {
        saveTo(path(target));
        QFAIL("the save reported no failure");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2")
                .arg(path(target), cause));
    }
    // No temporary file is left beside the old one.
    QCOMPARE(Entries(QFileInfo(path(target)).path()), before);
    if (!setup.isEmpty() && setup != QLatin1String("file"))
        QCOMPARE(ReadAll(path(target)), old);
}

void TestExport::anotherUsersFolder_data()
{
    QTest::addColumn<bool>("fileOwned");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("folder of another user") << false
                                            << "Le fichier « %1 » n'a pas pu être enregistré : "
                                               "permission refusée"
                                            << QByteArray("ancien");
    // No temporary file can be made beside it, so the file is written in place.
    QTest::newRow("own file in another user's folder") << true << "" << QByteArray("nouveau");
}

void TestExport::anotherUsersFolder()
{
    QFETCH(bool, fileOwned);
    QFETCH(QString, output);
    QFETCH(QByteArray, content);
    if (!IsRoot() || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as another user needs root and setpriv");
    // The test folder is private: the other user gets a copy of the saving program in a
    // folder it may enter, and a folder of root's where it may not write.
    const QString program = path("export_save");
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/export_save", program));
    QVERIFY(QFile::setPermissions(m_dir->path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
            | QFile::ExeOther));
    const QString folder = makeFolder("racine");
    const QString target = folder + "/liste.txt";
    QVERIFY(WriteAll(target, "ancien"));
    if (fileOwned)
        QVERIFY(Run(QStringLiteral("chown"), {QStringLiteral("65534:65534"), target}));

    QProcess child;
    child.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), program, target, QStringLiteral("nouveau")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
        output.isEmpty() ? QString() : output.arg(target));
    QCOMPARE(child.exitCode(), output.isEmpty() ? 0 : 1);
    QCOMPARE(ReadAll(target), content);
    QCOMPARE(Entries(folder), QStringList {"liste.txt"});
}

void TestExport::causeWithoutFrenchWording()
{
    QCOMPARE(
        SaveFailureText(QStringLiteral("/d/liste.txt"), EIO, QStringLiteral("Input/output error")),
        QStringLiteral("Le fichier « /d/liste.txt » n'a pas pu être enregistré : "
                       "Input/output error"));
}

void TestExport::commandsWaitForAFolder_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("Copier") << Command(&TPrincipalForm::Image1Click);
    QTest::newRow("Enregistrer") << Command(&TPrincipalForm::Image8Click);
    QTest::newRow("Exporter") << Command(&TPrincipalForm::Image2Click);
}

void TestExport::commandsWaitForAFolder()
{
    QFETCH(Command, command);
    AddRows(*m_form->ListView1, TwoFiles);
    ModalAnswers answers({});
    (m_form.get()->*command)();
    QCOMPARE(answers.seen, QStringList());
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

void TestExport::saveDialogs_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("folder"); // in the test's folder, or "/"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("proposed");
    const auto save = Command(&TPrincipalForm::Image8Click);
    const auto page = Command(&TPrincipalForm::Image2Click);
    const QString text = " Fichiers Texte (*.TXT)";
    const QString html = " Fichiers HyperText Markup Language (*.HTML)";
    QTest::newRow("Enregistrer, folder") << save << "Photos"
                                         << " Enregistrer la liste de fichiers " << text << "txt"
                                         << "Photos.txt";
    QTest::newRow("Enregistrer, dot in the folder's name")
        << save << "Vacances.2011"
        << " Enregistrer la liste de fichiers " << text << "txt"
        << "Vacances.txt";
    QTest::newRow("Enregistrer, root") << save << "/"
                                       << " Enregistrer la liste de fichiers " << text << "txt"
                                       << ".txt";
    QTest::newRow("Exporter, folder") << page << "Mes documents"
                                      << " Exporter la liste de fichiers " << html << "htm"
                                      << "Mes documents.html";
    QTest::newRow("Exporter, dot in the folder's name")
        << page << "Photos.2010"
        << " Exporter la liste de fichiers " << html << "htm"
        << "Photos.html";
    QTest::newRow("Exporter, root") << page << "/"
                                    << " Exporter la liste de fichiers " << html << "htm"
                                    << ".html";
}

void TestExport::saveDialogs()
{
    QFETCH(Command, command);
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QFETCH(QString, proposed);
    const QString shown = folder == QLatin1String("/") ? folder : makeFolder(folder);
    m_form->EditREPERTOIRE->setText(shown);
    AddRows(*m_form->ListView1, TwoFiles);

    QFileDialog *dialog = nullptr;
    QString name;
    QPoint place;
    bool placesShown = true;
    ModalAnswers answers({[&](QWidget *window) {
        dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY(dialog);
        name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        place = dialog->frameGeometry().topLeft() - m_form->frameGeometry().topLeft();
        const auto *places = dialog->findChild<QWidget *>(QStringLiteral("sidebar"));
        placesShown = !places || places->isVisible();
        Cancel()(window);
    }});
    (m_form.get()->*command)();
    QVERIFY(answers.allGiven());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(
        dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText(), filter);
    QCOMPARE(dialog->defaultSuffix(), suffix);
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->directory().absolutePath(), shown);
    QCOMPARE(name, proposed);
    QCOMPARE(place, QPoint(150, 155));
    QVERIFY(!placesShown);
    if (shown != QLatin1String("/"))
        QCOMPARE(Entries(shown), QStringList());
}

void TestExport::saveCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("proposed name") << ""
                                   << "Photos.txt";
    QTest::newRow("other extension") << "liste.csv"
                                     << "liste.TXT";
    QTest::newRow("txt in another case") << "liste.Txt"
                                         << "liste.Txt";
    // The dialog adds its default extension before the engine sees the name.
    QTest::newRow("no extension") << "liste"
                                  << "liste.txt";
}

void TestExport::saveCommand()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1, TwoFiles);
    ModalAnswers answers({TypeAndSave(typed)});
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen, QStringList {" Enregistrer la liste de fichiers "});
    QCOMPARE(Entries(folder), QStringList {written});
    QCOMPARE(ReadAll(folder + "/" + written), TwoFilesText);
}

void TestExport::otherFileIsAskedAbout_data()
{
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("Oui replaces it") << QMessageBox::YesRole << TwoFilesText;
    QTest::newRow("Non keeps it") << QMessageBox::NoRole << QByteArray("ancien");
}

void TestExport::otherFileIsAskedAbout()
{
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QByteArray, content);
    const QString folder = makeFolder("Photos");
    QVERIFY(WriteAll(folder + "/liste.TXT", "ancien"));
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1, TwoFiles);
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

void TestExport::saveTwiceReplaces()
{
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1, TwoFiles);
    {
        ModalAnswers answers({TypeAndSave("")});
        m_form->Image8Click();
        QVERIFY(answers.allGiven());
    }
    m_form->ListView1->clear();
    AddRows(*m_form->ListView1, {TwoFiles.first()});
    // The second time the dialog asks before it replaces the file.
    ModalAnswers answers({TypeAndSave(""), Press(QMessageBox::YesRole)});
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(ReadAll(folder + "/Photos.txt"),
        Lines({"Nom       Taille Type           Date de modification", Dashes(49),
            "notes.txt 1 Ko Document texte 12/03/2011 09:15:02", Dashes(49)}));
    QCOMPARE(Entries(folder), QStringList {"Photos.txt"});
}

void TestExport::failedSaveShowsTheErrorBox()
{
    if (!IsRoot())
        QSKIP("mounting a small file system needs root");
    const QString folder = makeFolder("Plein");
    Mount disk(folder, 16);
    QVERIFY(disk.mounted());
    const QString target = folder + "/Plein.txt";
    QVERIFY(WriteAll(target, "ancien"));
    m_form->EditREPERTOIRE->setText(folder);
    for (int row = 0; row < 400; ++row)
        AddRows(*m_form->ListView1,
            {{QStringLiteral("fichier-%1.txt").arg(row), "1 Ko", "Texte", "01/01/2011 10:00:00"}});

    ModalAnswers answers(
        {TypeAndSave(""), Press(QMessageBox::YesRole), Press(QMessageBox::AcceptRole)});
    emit m_form->Image8->clicked();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen.mid(answers.seen.size() - 2),
        (QStringList {"LISTORAMA 1.5",
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : plus "
                           "d'espace libre sur le disque.")
                .arg(target)}));
    QCOMPARE(ReadAll(target), QByteArray("ancien"));
    QCOMPARE(Entries(folder), QStringList {"Plein.txt"});
}

void TestExport::copyCommand_data()
{
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<QByteArray>("clipboard");
    QTest::newRow("Oui copies") << QMessageBox::YesRole << TwoFilesText;
    QTest::newRow("Non keeps the clipboard") << QMessageBox::NoRole << QByteArray("avant");
}

void TestExport::copyCommand()
{
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QByteArray, clipboard);
    // Right after start-up and a listing: no file was ever saved.
    m_form->EditREPERTOIRE->setText(m_dir->path());
    AddRows(*m_form->ListView1, TwoFiles);
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    ModalAnswers answers({Press(answer)});
    m_form->Image1Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen, (QStringList {"Confirmation", CopyQuestion}));
    QCOMPARE(CopyQuestion.size(), 54);
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), clipboard);
    QCOMPARE(m_form->mxListViewExport1->FileName, QString());
    QCOMPARE(Entries(m_dir->path()), QStringList());
}

void TestExport::clipboardHoldsTheFileBytes()
{
    m_form->EditREPERTOIRE->setText(m_dir->path());
    AddRows(*m_form->ListView1,
        {{QString::fromUtf8("cafe\xcc\x81 & th\xc3\xa9.txt"), "1 Ko", "Texte",
             "01/01/2011 10:00:00"},
            {"notes.txt", "12 Ko", "Document texte", "02/01/2011"}});
    const QString saved = path("liste.txt");
    saveTo(saved);
    const QByteArray file = ReadAll(saved);
    const QDateTime written = QFileInfo(saved).lastModified();

    ModalAnswers answers({Press(QMessageBox::YesRole)});
    m_form->Image1Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), file);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList {"text/plain"});
    // The copy neither reads nor changes the saved file's name, and touches no file.
    QCOMPARE(m_form->mxListViewExport1->FileName, saved);
    QCOMPARE(Entries(m_dir->path()), QStringList {"liste.txt"});
    QCOMPARE(ReadAll(saved), file);
    QCOMPARE(QFileInfo(saved).lastModified(), written);
}

void TestExport::commandsAfterEffacer()
{
    const QString folder = makeFolder("Photos");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1, TwoFiles);
    m_form->Image17Click();

    ModalAnswers answers({Press(QMessageBox::YesRole), TypeAndSave("")});
    m_form->Image1Click();
    m_form->Image8Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), EmptyListText);
    QCOMPARE(ReadAll(folder + "/Photos.txt"), EmptyListText);
}

void TestExport::saveAndCopyDuringAScan()
{
    const QString folder = makeFolder("Grand");
    MakeFiles(folder, ScanFiles);
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    const QString saved = path("pendant.txt");

    // The scan lets waiting events run as it goes: the commands run from one of them.
    QStringList captions;
    QTimer during;
    connect(&during, &QTimer::timeout, this, [&] {
        if (m_form->ListView1->count() == 0)
            return;
        during.stop();
        captions = Captions(*m_form->ListView1);
        ModalAnswers answers({TypeAndSave(saved), Press(QMessageBox::YesRole)});
        m_form->Image8Click();
        m_form->Image1Click();
        QVERIFY(answers.allGiven());
    });
    during.start(0);
    m_form->ShellTreeView1DblClick();
    QCOMPARE(m_form->ListView1->count(), ScanFiles);
    QVERIFY2(!captions.isEmpty() && captions.size() < ScanFiles,
        "the commands did not run in the middle of the scan");

    // The rows so far, in the list's order, each once.
    const QByteArray text = ReadAll(saved);
    QList<QByteArray> lines = text.split('\n');
    // The caption row, two dash lines, and the empty piece after the last line end.
    QCOMPARE(lines.size(), captions.size() + 4);
    QStringList names;
    for (qsizetype line = 2; line < lines.size() - 2; ++line)
        names << QString::fromUtf8(lines.at(line).left(lines.at(line).indexOf(' ')));
    QCOMPARE(names, captions);
    QVERIFY(InCollationOrder(names));
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), text);
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
