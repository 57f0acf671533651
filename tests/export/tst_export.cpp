// The fixed-width text of the file list: the export engine and its file and clipboard outputs,
// over a file list with the main window's columns.

#include "expectedoutputs.h"
#include "exportfilenames.h"
#include "exporttesting.h"
#include "folderscan.h"
#include "savewholefile.h"
#include "textwidth.h"
#include "tmxlistviewexport.h"
#include "tsavedialog.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <memory>
#include <optional>
#include <stdexcept>

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(TmxExportOptionSet)

namespace {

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
    void rowsListedWithoutAWindow();
    void textInBlocks_data();
    void textInBlocks();
    void stoppedTextKeepsTheOldFile_data();
    void stoppedTextKeepsTheOldFile();
    void targetPath_data();
    void targetPath();
    void proposedFileName_data();
    void proposedFileName();

    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void anotherUsersFolder_data();
    void anotherUsersFolder();
    void causeWithoutFrenchWording();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeFolder(const QString &name) const;
    // Runs the engine to a file, as the window runs it, asking nothing.
    void saveTo(const QString &fileName);

    std::unique_ptr<FileList> m_files;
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
    m_files = std::make_unique<FileList>();
}

void TestExport::cleanup()
{
    m_files.reset();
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
    m_files->engine.FileName = fileName;
    m_files->engine.ExportType = xtTXT;
    m_files->engine.Execute();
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
    AddRows(m_files->list, rows);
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
    AddRows(m_files->list, rows);
    QVERIFY(WriteAll(path("liste.txt"), "ancien\r\n"));
    saveTo(path("liste.txt"));
    QCOMPARE(ReadAll(path("liste.txt")), QByteArray("ancien\r\n"));

    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    m_files->engine.ExportType = xtClipboard;
    m_files->engine.Execute();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
}

void TestExport::options_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<TmxExportOptionSet>("options");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("rows only") << TwoFiles << TmxExportOptionSet() << Lines({NotesLine, PhotoLine});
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
    AddRows(m_files->list, rows);
    TmxListViewExport engine;
    engine.ListView = &m_files->list;
    engine.Options = options;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(), text);
}

void TestExport::alignmentAskedOfTheSource()
{
    AddRows(m_files->list, TwoFiles);
    RightAlignedSizes engine;
    engine.ListView = &m_files->list;
    engine.Options = xoShowHeader | xoUseAlignments;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(),
        Lines(
            {TwoFilesCaptions, "notes.txt   1 Ko Document texte 12/03/2011 09:15:02", PhotoLine}));
    engine.Options = xoShowHeader;
    QCOMPARE(engine.BuildText().value_or(TmxText()).join(),
        Lines({TwoFilesCaptions, NotesLine, PhotoLine}));
}

// A folder listed into rows that no window shows gives the same text as the window's: a
// command without a window runs the engine over the model alone.
void TestExport::rowsListedWithoutAWindow()
{
    const QString folder = makeFolder(QStringLiteral("sans fenêtre"));
    MakeFiles(folder, 3);
    QVERIFY(ScanFolder(QFile::encodeName(folder), &m_files->list));
    const std::optional<TmxText> text = m_files->engine.BuildText();
    QVERIFY(text);
    const QList<QByteArray> lines = text->join().split('\n');
    // The captions, a dash line, three rows, a dash line, and nothing after the last line end.
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.at(2).startsWith("f000000.txt "));
    QVERIFY(lines.at(4).startsWith("f000002.txt "));
}

void TestExport::textInBlocks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("manyBlocks");
    QTest::newRow("no row") << 0 << false;
    QTest::newRow("a few rows") << 3 << false;
    QTest::newRow("rows of many blocks") << 20000 << true;
}

// The text is handed over in blocks that end on a line's end, with the rows written so far, and
// the blocks together are the whole text, line by line.
void TestExport::textInBlocks()
{
    QFETCH(int, rows);
    QFETCH(bool, manyBlocks);
    AddManyRows(m_files->list, rows);
    Blocks written;
    QVERIFY(m_files->engine.WriteText(written.sink()));
    QCOMPARE(written.blocks.size() > 1, manyBlocks);
    for (const QByteArray &block : std::as_const(written.blocks))
        QVERIFY(block.endsWith("\r\n"));
    QVERIFY(std::is_sorted(written.rows.cbegin(), written.rows.cend()));
    QCOMPARE(written.rows.last(), rows);

    const QList<QByteArray> lines = written.blocks.join().split('\n');
    // The captions, a dash line, the rows, a dash line, and nothing after the last line end.
    QCOMPARE(lines.size(), rows + 4);
    for (int row = 0; row < rows; ++row) {
        QVERIFY(lines.at(row + 2).startsWith(
            QByteArray("fichier-") + QByteArray::number(row).rightJustified(6, '0') + ".txt "));
        QCOMPARE(lines.at(row + 2).size(), lines.at(1).size());
    }
}

void TestExport::stoppedTextKeepsTheOldFile_data()
{
    QTest::addColumn<int>("blocks"); // handed before the stop
    QTest::newRow("stopped before the first block") << 0;
    QTest::newRow("stopped after a block") << 1;
    QTest::newRow("stopped after several blocks") << 3;
}

// A write whose content stops before its end writes nothing: the old file stays byte for byte,
// and nothing is left beside it.
void TestExport::stoppedTextKeepsTheOldFile()
{
    QFETCH(int, blocks);
    const QByteArray old = "ancien\r\n";
    QVERIFY(WriteAll(path("liste.txt"), old));
    AddManyRows(m_files->list, 20000);
    const QStringList before = Entries(m_dir->path());
    const std::optional<TSaveTarget> target = ConfirmSaveTarget(path("liste.txt"), {});
    QVERIFY(target);
    QVERIFY(!SaveWholeFile(*target,
        StoppedAfter(
            [this](const TContentSink &sink) { return m_files->engine.WriteText(sink); }, blocks)));
    QCOMPARE(ReadAll(path("liste.txt")), old);
    QCOMPARE(Entries(m_dir->path()), before);
}

void TestExport::destroyedListEndsTheRuns()
{
    TmxListViewExport engine;
    engine.Options = xoShowHeader;
    {
        TListViewModel list;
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
        AddRows(m_files->list,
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

QTEST_MAIN(TestExport)
#include "tst_export.moc"
