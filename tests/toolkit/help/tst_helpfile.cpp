#include "clicklink.h"
#include "paintedimage.h"
#include "tchmfile.h"
#include "thelpbrowser.h"
#include "thelpentry.h"
#include "thelpsearch.h"
#include "thelpwindow.h"

#include <QDesktopServices>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest>

#include <mspack.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The help file as outside input: damaged files, crafted directories and sitemaps, and pages
// that reach for the local disk or for links that leave the file.
class TestHelpFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mutantsOfTheProgramsHelpFile();
    void objectSizeLimit_data();
    void objectSizeLimit();
    void deeplyNestedContents();
    void directoryChunksInALoop();
    void fifoAsTheHelpFile();
    void programsPagesShowTheirPictures_data();
    void programsPagesShowTheirPictures();
    void programsEntriesLeadToTheirPages_data();
    void programsEntriesLeadToTheirPages();
    void anchorOfThePageShown_data();
    void anchorOfThePageShown();
    void localFilesAreOutOfReach_data();
    void localFilesAreOutOfReach();
    void fifoIsNeverOpened_data();
    void fifoIsNeverOpened();
    void linksLeavingTheFile_data();
    void linksLeavingTheFile();
    void entryNamesNeverReachTheDisk_data();
    void entryNamesNeverReachTheDisk();
    void searchNeverReachesTheDisk();

public slots:
    void recordOpened(const QUrl &url) { m_opened << url; }

private:
    QTemporaryDir m_dir;
    QString m_pages;
    QList<QUrl> m_opened;
};

namespace {

constexpr QRgb LocalColour = 0xffff00ff;
constexpr QRgb InsideColour = 0xff123456;
constexpr int Mebibyte = 1024 * 1024;

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compiles the project in its folder with the build's help compiler; answers the .chm made.
QString Compile(const QString &folder, const QString &project, const QString &output)
{
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(folder);
    chmcmd.start(QStringLiteral("chmcmd"),
        {QStringLiteral("--no-html-scan"), QStringLiteral("--verbosity"), QStringLiteral("0"),
            project});
    if (!chmcmd.waitForFinished(60000) || chmcmd.exitCode() != 0)
        return QString();
    return QDir(folder).filePath(output);
}

THelpBrowser *Browser(const THelpWindow &window)
{
    return window.findChild<THelpBrowser *>(QStringLiteral("HelpBrowser"));
}

// The names of the anchors that the document shown holds.
QSet<QString> AnchorNames(const QTextDocument &document)
{
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            for (const QString &name : fragment.fragment().charFormat().anchorNames())
                names.insert(name);
    return names;
}

quint32 Word(const QByteArray &bytes, qint64 at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

void SetWord(QByteArray &bytes, qint64 at, quint64 value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// The variable-length integers of the directory: 7 bits a byte, high bit for "more".
QByteArray EncodedInteger(quint64 value)
{
    QByteArray bytes;
    do {
        bytes.prepend(char(value & 0x7f));
        value >>= 7;
    } while (value);
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = char(bytes[i] | 0x80);
    return bytes;
}

qint64 SkipEncodedInteger(const QByteArray &bytes, qint64 at)
{
    while (quint8(bytes[at]) & 0x80)
        ++at;
    return at + 1;
}

// Where the parts of a help file lie, as libmspack's own listing places them.
struct Layout
{
    QStringList objects;
    qint64 section0 = 0;
    qint64 directory = 0; // the first directory chunk, after the directory header
    int chunkSize = 0;
    qint64 control = 0;
    qint64 resetTable = 0;
    qint64 spanInfo = 0;
    qint64 content = 0;
};

Layout ReadLayout(QByteArray bytes)
{
    // libmspack's own reader wants the second header GUID as Microsoft writes it.
    bytes[0x28] = 0x11;
    QTemporaryDir dir;
    const QString standard = dir.filePath(QStringLiteral("standard.chm"));
    Write(standard, bytes);
    Layout layout;
    mschm_decompressor *decompressor = mspack_create_chm_decompressor(nullptr);
    const QByteArray name = QFile::encodeName(standard);
    mschmd_header *header = decompressor->open(decompressor, name.constData());
    if (header) {
        // In the order they are stored, so that reading them all decompresses the stream
        // once, as far as the file is whole.
        std::vector<const mschmd_file *> files;
        for (const mschmd_file *file = header->files; file; file = file->next)
            files.push_back(file);
        std::stable_sort(files.begin(), files.end(), [](const auto *one, const auto *other) {
            return std::pair(one->section->id, one->offset)
                < std::pair(other->section->id, other->offset);
        });
        for (const mschmd_file *file : files)
            layout.objects << QString::fromUtf8(file->filename);
        const auto at = [header](const mschmd_file *file) {
            return file ? header->sec0.offset + file->offset : 0;
        };
        layout.section0 = header->sec0.offset;
        layout.directory = header->dir_offset;
        layout.chunkSize = int(header->chunk_size);
        layout.control = at(header->sec1.control);
        layout.resetTable = at(header->sec1.rtable);
        layout.spanInfo = at(header->sec1.spaninfo);
        layout.content = at(header->sec1.content);
        decompressor->close(decompressor, header);
    }
    mspack_destroy_chm_decompressor(decompressor);
    return layout;
}

// The help file with the directory entry of that object changed; the chunk keeps its size,
// the free room at its end taking up what the entry grows by.
QByteArray WithEntry(QByteArray bytes, const Layout &layout, const QByteArray &name,
    quint64 section, quint64 offset, quint64 length)
{
    const QByteArray key = char(name.size()) + name;
    const qint64 at = bytes.indexOf(key, layout.directory) + key.size();
    qint64 end = at;
    for (int field = 0; field < 3; ++field)
        end = SkipEncodedInteger(bytes, end);
    const QByteArray entry
        = EncodedInteger(section) + EncodedInteger(offset) + EncodedInteger(length);
    const qint64 grown = entry.size() - (end - at);
    const quint32 room = Word(bytes, layout.directory + 4);
    if (grown < 0 || grown > room)
        return QByteArray();
    bytes.replace(at, end - at, entry);
    bytes.remove(layout.directory + layout.chunkSize - room + grown, grown);
    SetWord(bytes, layout.directory + 4, room - quint32(grown));
    return bytes;
}

// The program's help file with the named objects' entries made to name the payload, stored
// uncompressed at the end of the file: a crafted object, whatever it claims, really there.
QByteArray WithStoredObject(const QByteArrayList &names, const QByteArray &payload)
{
    const QByteArray stored = Read(QCoreApplication::applicationDirPath() + "/Listorama.chm");
    const Layout layout = ReadLayout(stored);
    QByteArray bytes = stored;
    for (const QByteArray &name : names)
        bytes = WithEntry(bytes, layout, name, 0, quint64(stored.size() - layout.section0),
            quint64(payload.size()));
    if (bytes.size() != stored.size())
        return QByteArray();
    bytes += payload;
    SetWord(bytes, 0x60 + 0x08, quint64(bytes.size()), 8); // the file's length, as recorded
    return bytes;
}

// A damaged copy of the help file, and whether what it still holds is the original's.
struct Mutant
{
    QString name;
    QByteArray bytes;
    bool cutShort = false;
};

// Every four-byte field of the headers and of the LZX section's own data set to values
// that a reader divides by, allocates or walks by.
void AddFieldMutants(QList<Mutant> &mutants, const QByteArray &original, const Layout &layout)
{
    const struct
    {
        const char *name;
        qint64 start;
        qint64 size;
    } regions[] = {
        {"file header", 0, 0x60},
        {"header section 0", 0x60, 0x18},
        {"directory header", layout.directory - 0x54, 0x54},
        {"LZX control data", layout.control, 28},
        {"LZX reset table", layout.resetTable, 56},
        {"span information", layout.spanInfo, 8},
        {"start of the LZX stream", layout.content, 64},
    };
    for (const auto &region : regions)
        for (qint64 field = 0; field < region.size; field += 4)
            for (const quint32 value : {0x00000000u, 0xffffffffu}) {
                QByteArray bytes = original;
                SetWord(bytes, region.start + field, value);
                mutants.append({QStringLiteral("%1, field at %2 set to %3")
                                    .arg(QLatin1String(region.name))
                                    .arg(field)
                                    .arg(value, 0, 16),
                    bytes});
            }
}

void AddCutMutants(QList<Mutant> &mutants, const QByteArray &original, const Layout &layout)
{
    const qint64 ends[] = {0, 1, 0x38, 0x60, 0x78, layout.directory - 0x54, layout.directory,
        layout.directory + layout.chunkSize / 2, layout.section0, layout.control + 10,
        layout.resetTable + 30, layout.content, layout.content + 1,
        (layout.content + original.size()) / 2, original.size() - 1};
    for (const qint64 end : ends)
        mutants.append({QStringLiteral("cut after %1 bytes").arg(end), original.left(end), true});
}

// Byte changes at places drawn from a fixed seed, the same on every run.
void AddSeededMutants(QList<Mutant> &mutants, const QByteArray &original)
{
    constexpr quint32 Seed = 14;
    QRandomGenerator random(Seed);
    for (int mutant = 0; mutant < 200; ++mutant) {
        QByteArray bytes = original;
        const int changes = 1 + int(random.bounded(4));
        for (int change = 0; change < changes; ++change) {
            const qint64 at = random.bounded(qint64(bytes.size()));
            bytes[at] = random.bounded(2) ? char(bytes[at] ^ (1 << random.bounded(8)))
                                          : char(random.bounded(256));
        }
        mutants.append({QStringLiteral("seed %1, mutant %2").arg(Seed).arg(mutant), bytes});
    }
}

// A page of the test project, showing the picture it holds after what it is about.
QByteArray Page(const QString &body)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>%1"
                          "<p><img src=\"in.png\"></p></body></html>")
        .arg(body)
        .toUtf8();
}

// Watches a FIFO from a thread of its own: a reader that opens it is caught at once, and let
// go (it reads the end of the file) so that the test goes on.
class FifoWatch
{
public:
    explicit FifoWatch(const QByteArray &path)
        : m_thread([this, path] { watch(path); })
    {
    }

    ~FifoWatch()
    {
        m_done = true;
        m_thread.join();
    }

    bool opened() const { return m_opened; }

private:
    void watch(const QByteArray &path)
    {
        while (!m_done) {
            // Opening for writing without blocking succeeds only while a reader holds it.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            std::this_thread::yield();
        }
    }

    std::atomic<bool> m_done {false};
    std::atomic<bool> m_opened {false};
    std::thread m_thread;
};

} // namespace

void TestHelpFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage local(40, 40, QImage::Format_RGB32);
    local.fill(LocalColour);
    QVERIFY(local.save(m_dir.filePath("pic.png")));
    QVERIFY(mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(m_dir.filePath("a/b")));

    // A help file whose pages reach for the disk around it, and link to every kind of place.
    const QString source = m_dir.filePath("pages");
    QVERIFY(QDir().mkpath(source));
    QImage inside(30, 30, QImage::Format_RGB32);
    inside.fill(InsideColour);
    QVERIFY(inside.save(source + "/in.png"));
    const QString picture = QStringLiteral("<p><img src=\"%1\"></p>");
    const struct
    {
        const char *page;
        QString body;
    } pages[] = {
        {"picture-path.htm", picture.arg(m_dir.filePath("pic.png"))},
        {"picture-url.htm", picture.arg(QUrl::fromLocalFile(m_dir.filePath("pic.png")).url())},
        {"picture-relative.htm", picture.arg("../../pic.png")},
        {"fifo-picture-path.htm", picture.arg(m_dir.filePath("fifo"))},
        {"fifo-picture-url.htm", picture.arg(QUrl::fromLocalFile(m_dir.filePath("fifo")).url())},
    };
    QString files = QStringLiteral("a.htm\nin.png\nlinks.htm\n");
    for (const auto &page : pages) {
        QVERIFY(Write(source + QLatin1Char('/') + page.page, Page(page.body)));
        files += QLatin1String(page.page) + QLatin1Char('\n');
    }
    // A style sheet is asked for from the page's head.
    QVERIFY(Write(source + "/fifo-style.htm",
        Page("").replace("<head>",
            QStringLiteral("<head><link rel=stylesheet type=\"text/css\" href=\"%1\">")
                .arg(QUrl::fromLocalFile(m_dir.filePath("fifo")).url())
                .toUtf8())));
    files += QStringLiteral("fifo-style.htm\n");
    QVERIFY(Write(source + "/a.htm", Page("<p>Accueil</p>")));
    QVERIFY(Write(source + "/links.htm", Page("<p>Liens</p>")));
    QVERIFY(Write(source + "/pages.hhp",
        ("[OPTIONS]\nCompiled file=pages.chm\nDefault topic=a.htm\nTitle=Pages\n\n[FILES]\n"
            + files)
            .toUtf8()));
    m_pages = Compile(source, "pages.hhp", "pages.chm");
    QVERIFY(QFileInfo::exists(m_pages));
}

void TestHelpFile::mutantsOfTheProgramsHelpFile()
{
    const QString helpFile = QCoreApplication::applicationDirPath() + "/Listorama.chm";
    const QByteArray original = Read(helpFile);
    QVERIFY2(!original.isEmpty(), qPrintable(helpFile));
    const QString copy = m_dir.filePath("original.chm");
    QVERIFY(Write(copy, original));
    const Layout layout = ReadLayout(original);
    QVERIFY(layout.objects.contains("/accueil.htm"));
    QVERIFY(layout.control && layout.resetTable && layout.spanInfo && layout.content);
    QHash<QString, QByteArray> objects;
    {
        TChmFile file;
        QCOMPARE(file.open(copy), QString());
        for (const QString &object : layout.objects) {
            const std::optional<QByteArray> bytes = file.read(object);
            QVERIFY2(bytes, qPrintable(object));
            objects.insert(object, *bytes);
        }
    }

    QList<Mutant> mutants;
    AddFieldMutants(mutants, original, layout);
    AddCutMutants(mutants, original, layout);
    AddSeededMutants(mutants, original);
    const QString path = m_dir.filePath("mutant.chm");
    int unreadable = 0;
    for (const Mutant &mutant : std::as_const(mutants)) {
        QVERIFY(Write(path, mutant.bytes));
        TChmFile file;
        const QString error = file.open(path);
        if (!error.isEmpty()) {
            QVERIFY2(error == UnreadableHelpFile(path), qPrintable(mutant.name + ": " + error));
            ++unreadable;
        }
        // Every object that can still be read: a file cut short holds the original's bytes.
        for (const QString &object : layout.objects) {
            const std::optional<QByteArray> bytes = file.read(object);
            QVERIFY2(!bytes || !mutant.cutShort || *bytes == objects.value(object),
                qPrintable(mutant.name + ": " + object));
        }
        // The window says the file is unreadable, or shows what it could read.
        const THelpWindow window(path);
        if (!error.isEmpty())
            QVERIFY2(Browser(window)->toPlainText() == error, qPrintable(mutant.name));
    }
    qInfo("%lld mutants, %d of them unreadable as a whole", qint64(mutants.size()), unreadable);
}

void TestHelpFile::objectSizeLimit_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("readable");
    QTest::newRow("16 MiB") << qint64(16 * Mebibyte) << true;
    QTest::newRow("16 MiB and a byte") << qint64(16 * Mebibyte + 1) << false;
}

void TestHelpFile::objectSizeLimit()
{
    QFETCH(qint64, length);
    QFETCH(bool, readable);
    const QByteArray payload(length, 'p');
    const QString path = m_dir.filePath("large.chm");
    QVERIFY(Write(path, WithStoredObject({"/accueil.htm"}, payload)));

    TChmFile file;
    QCOMPARE(file.open(path), QString());
    QVERIFY(file.holds("/accueil.htm"));
    const std::optional<QByteArray> read = file.read("/accueil.htm");
    QCOMPARE(read.has_value(), readable);
    if (readable) {
        QVERIFY(*read == payload);
        return;
    }
    THelpWindow window(path);
    window.showDefaultTopic();
    QCOMPARE(Browser(window)->toPlainText(), UnreadableHelpFile(path));
}

void TestHelpFile::deeplyNestedContents()
{
    // The program's own index replaced by lists nested 100,000 deep, an entry in
    // each (chmcmd itself overflows its stack compiling such a sitemap).
    constexpr int Depth = 100000;
    QByteArray deep = "<HTML><BODY>";
    for (int level = 0; level < Depth; ++level)
        deep += "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"E"
            + QByteArray::number(level) + "\"></OBJECT>";
    deep += QByteArray("</UL>").repeated(Depth) + "</BODY></HTML>";
    const QString path = m_dir.filePath("profond.chm");
    // As the index: the window builds its tree, expands it all and destroys it.
    QVERIFY(Write(path, WithStoredObject({"/index.hhk"}, deep)));

    auto window = std::make_unique<THelpWindow>(path);
    window->showIndex();
    {
        const QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("HelpIndex"));
        // Entries E0 to E30 each hold the next; E31 and every deeper one stand beside it.
        QList<const QTreeWidgetItem *> chain;
        for (const QTreeWidgetItem *item = tree->topLevelItem(0); item;
             item = item->childCount() ? item->child(0) : nullptr)
            chain << item;
        QCOMPARE(chain.size(), MaxHelpEntryDepth);
        QCOMPARE(tree->topLevelItemCount(), 1);
        const QTreeWidgetItem *deepest = chain.at(MaxHelpEntryDepth - 2);
        QCOMPARE(deepest->text(0), QStringLiteral("E30"));
        QCOMPARE(deepest->childCount(), Depth - (MaxHelpEntryDepth - 1));
        QCOMPARE(deepest->child(0)->text(0), QStringLiteral("E31"));
        QCOMPARE(deepest->child(deepest->childCount() - 1)->text(0), QStringLiteral("E99999"));
    }
    window.reset();
}

void TestHelpFile::directoryChunksInALoop()
{
    // The reset table's entry renamed, so that the listing lacks it; the directory given a
    // second chunk, an index chunk whose one entry leads back to itself. A reader that looks
    // for the reset table through the index goes round for ever.
    QByteArray bytes = Read(QCoreApplication::applicationDirPath() + "/Listorama.chm");
    const Layout layout = ReadLayout(bytes);
    const qsizetype name = bytes.indexOf("InstanceData/ResetTable", layout.directory);
    QVERIFY(name > 0 && name < layout.directory + layout.chunkSize);
    bytes[name + 22] = 'f';
    QByteArray loop(layout.chunkSize, '\0');
    loop.replace(0, 4, "PMGI");
    const int entries = 8 + 3; // one entry: the name "/", then chunk 1
    SetWord(loop, 4, quint32(layout.chunkSize - entries));
    loop.replace(8, 3, QByteArray("\x01/\x01", 3));
    SetWord(loop, layout.chunkSize - 2, 1, 2);
    bytes.insert(layout.directory + layout.chunkSize, loop);
    const qint64 directoryHeader = layout.directory - 0x54;
    SetWord(bytes, directoryHeader + 0x1c, 1); // the index's root chunk
    SetWord(bytes, directoryHeader + 0x2c, 2); // the number of chunks
    SetWord(bytes, 0x58, quint64(layout.section0 + layout.chunkSize), 8);
    SetWord(bytes, 0x60 + 0x08, quint64(bytes.size()), 8);
    const QString path = m_dir.filePath("boucle.chm");
    QVERIFY(Write(path, bytes));

    TChmFile file;
    QCOMPARE(file.open(path), QString());
    QVERIFY(file.holds("/accueil.htm"));
    QCOMPARE(file.read("/accueil.htm"), std::nullopt);
    const THelpWindow window(path);
    QCOMPARE(Browser(window)->toPlainText(), UnreadableHelpFile(path));
}

void TestHelpFile::fifoAsTheHelpFile()
{
    const QString path = m_dir.filePath("fifo");
    const FifoWatch watch(QFile::encodeName(path));
    const THelpWindow window(path);
    QVERIFY2(!watch.opened(), "the help file's FIFO was opened");
    QCOMPARE(Browser(window)->toPlainText(),
        QStringLiteral("« %1 » n'est pas un fichier d'aide.").arg(path));
}

void TestHelpFile::programsPagesShowTheirPictures_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("pictures");
    QTest::newRow("home page, the logo") << "accueil.htm" << 1;
    QTest::newRow("commands, the toolbar pictures") << "commandes.htm" << 9;
}

void TestHelpFile::programsPagesShowTheirPictures()
{
    QFETCH(QString, page);
    QFETCH(int, pictures);
    // The pictures that the file holds (SVG) are decoded, none stands in as a clear pixel.
    THelpWindow window(QCoreApplication::applicationDirPath() + "/Listorama.chm");
    window.showTopic(page);
    QTextDocument *document = Browser(window)->document();
    QStringList decoded;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QImage picture
                = document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            QVERIFY2(picture.width() > 1 && picture.height() > 1, qPrintable(name));
            decoded << name;
        }
    QCOMPARE(decoded.size(), pictures);
}

void TestHelpFile::programsEntriesLeadToTheirPages_data()
{
    QTest::addColumn<QString>("tree");
    QTest::newRow("every Sommaire entry") << "HelpContents";
    QTest::newRow("every Index keyword") << "HelpIndex";
}

void TestHelpFile::programsEntriesLeadToTheirPages()
{
    QFETCH(QString, tree);
    // Each entry shows a page of the file, at its anchor when it names one, and together
    // they reach every page: a page left out of the contents or the index is found by no one.
    // Each page is the first one its window shows, so that no entry leans on the one before.
    const QString helpFile = QCoreApplication::applicationDirPath() + "/Listorama.chm";
    TChmFile file;
    QCOMPARE(file.open(helpFile), QString());
    const QStringList pages = file.pagePaths();
    const THelpWindow window(helpFile);
    QTreeWidget *entries = window.findChild<QTreeWidget *>(tree);
    QVERIFY(entries && entries->topLevelItemCount() > 0);
    QSet<QString> reached;
    for (QTreeWidgetItemIterator item(entries); *item; ++item) {
        const QString local = (*item)->data(0, Qt::UserRole).toString();
        const QString entry = (*item)->text(0) + " → " + local;
        const QUrl topic = HelpTopicUrl(local);
        QVERIFY2(pages.contains(HelpObjectPath(topic)), qPrintable(entry));
        THelpWindow shown(helpFile);
        shown.showTopic(local);
        const THelpBrowser *browser = Browser(shown);
        QCOMPARE(browser->source(), topic);
        QVERIFY2(!browser->documentTitle().isEmpty(), qPrintable(entry));
        if (topic.hasFragment())
            QVERIFY2(
                AnchorNames(*browser->document()).contains(topic.fragment()), qPrintable(entry));
        reached.insert(HelpObjectPath(topic));
    }
    QCOMPARE(reached, QSet<QString>(pages.begin(), pages.end()));
}

void TestHelpFile::anchorOfThePageShown_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::newRow("from one anchor to another") << "commandes.htm#apropos"
                                                << "commandes.htm#aide";
    QTest::newRow("from the page's top to an anchor") << "commandes.htm"
                                                      << "commandes.htm#quitter";
    QTest::newRow("from an anchor back to the top") << "commandes.htm#quitter"
                                                    << "commandes.htm";
}

void TestHelpFile::anchorOfThePageShown()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    // An entry of the page already shown moves the page to its place, as a link would: where
    // a window that shows that entry first has it.
    const QString helpFile = QCoreApplication::applicationDirPath() + "/Listorama.chm";
    THelpWindow window(helpFile);
    THelpWindow fresh(helpFile);
    for (THelpWindow *shown : {&window, &fresh}) {
        shown->resize(480, 240);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    }
    window.showTopic(first);
    window.showTopic(then);
    fresh.showTopic(then);
    QCOMPARE(Browser(window)->source(), HelpTopicUrl(then));
    QCOMPARE(Browser(window)->verticalScrollBar()->value(),
        Browser(fresh)->verticalScrollBar()->value());
}

void TestHelpFile::localFilesAreOutOfReach_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("picture by absolute path") << "picture-path.htm";
    QTest::newRow("picture by file URL") << "picture-url.htm";
    QTest::newRow("picture relative to the working folder") << "picture-relative.htm";
}

void TestHelpFile::localFilesAreOutOfReach()
{
    QFETCH(QString, page);
    // From a/b, "../../pic.png" names the picture on disk.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.filePath("a/b")));
    THelpWindow window(m_pages);
    window.showTopic(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shown = Browser(window)->viewport()->grab().toImage();
    QVERIFY(QDir::setCurrent(before));
    QVERIFY2(HasColour(shown, InsideColour), "the file's own picture is not drawn");
    QVERIFY2(!HasColour(shown, LocalColour), "a local file is shown");
    // What a local picture gets instead is one clear pixel.
    for (const QString &src :
        {m_dir.filePath("pic.png"), QUrl::fromLocalFile(m_dir.filePath("pic.png")).url(),
            QStringLiteral("../../pic.png")}) {
        const QVariant answer
            = Browser(window)->document()->resource(QTextDocument::ImageResource, QUrl(src));
        QCOMPARE(answer.userType(), QMetaType::QImage);
        const QImage picture = answer.value<QImage>();
        QCOMPARE(picture.size(), QSize(1, 1));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    }
}

void TestHelpFile::fifoIsNeverOpened_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("picture by absolute path") << "fifo-picture-path.htm";
    QTest::newRow("picture by file URL") << "fifo-picture-url.htm";
    QTest::newRow("style sheet by file URL") << "fifo-style.htm";
}

void TestHelpFile::fifoIsNeverOpened()
{
    QFETCH(QString, page);
    const FifoWatch watch(QFile::encodeName(m_dir.filePath("fifo")));
    THelpWindow window(m_pages);
    window.showTopic(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shown = Browser(window)->viewport()->grab().toImage();
    QVERIFY2(!watch.opened(), "the page opened the FIFO");
    QVERIFY(HasColour(shown, InsideColour));
}

void TestHelpFile::linksLeavingTheFile_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("web page") << QUrl("http://example.org/page") << true;
    QTest::newRow("secure web page") << QUrl("https://example.org/page") << true;
    QTest::newRow("mail address") << QUrl("mailto:auteur@example.org") << true;
    QTest::newRow("scheme in capitals") << QUrl("HTTPS://example.org/") << true;
    QTest::newRow("local file") << QUrl("file:///etc/passwd") << false;
    QTest::newRow("file transfer") << QUrl("ftp://example.org/") << false;
    QTest::newRow("network share") << QUrl("smb://serveur/partage") << false;
    QTest::newRow("script") << QUrl("javascript:alert(1)") << false;
    QTest::newRow("another help file") << QUrl("ms-its:autre.chm::/a.htm") << false;
    QTest::newRow("a program's own scheme") << QUrl("x-programme:ouvrir") << false;
}

void TestHelpFile::linksLeavingTheFile()
{
    QFETCH(QUrl, link);
    QFETCH(bool, opened);
    m_opened.clear();
    QDesktopServices::setUrlHandler(link.scheme(), this, "recordOpened");
    THelpWindow window(m_pages);
    window.showTopic("links.htm");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    THelpBrowser *browser = Browser(window);
    browser->setHtml(QStringLiteral("<p><a href=\"%1\">le lien</a></p>").arg(link.toString()));
    ClickLink(browser, QStringLiteral("le lien"));
    QDesktopServices::unsetUrlHandler(link.scheme());
    QCOMPARE(m_opened, opened ? QList<QUrl> {link} : QList<QUrl>());
}

void TestHelpFile::entryNamesNeverReachTheDisk_data()
{
    QTest::addColumn<QString>("markup");
    // /dev/zero never ends: a reader that opens it grows without bound; a FIFO with no writer
    // holds its reader for ever, unless the watch lets it go. "%1" is the FIFO.
    QTest::newRow("a style sheet on /dev/zero") << "<link rel=stylesheet href=/dev/zero>";
    QTest::newRow("a style sheet typed as CSS on /dev/zero")
        << "<link rel=stylesheet type=text/css href=/dev/zero>";
    QTest::newRow("a style sheet typed as CSS on a FIFO")
        << "<link rel=stylesheet type=text/css href=%1>";
    QTest::newRow("a picture on a FIFO") << "<img src=%1>";
}

void TestHelpFile::entryNamesNeverReachTheDisk()
{
    QFETCH(QString, markup);
    const QString fifo = m_dir.filePath("fifo");
    if (markup.contains("%1"))
        markup = markup.arg(fifo);
    // The name's entity sends it through the decoding of entities; in single quotes the
    // markup's own ">" would end the tag, so the crafted name stops short of it.
    const QString name = QStringLiteral("Mot &amp; ") + markup.chopped(1);
    const QByteArray index = QStringLiteral("<HTML><BODY><UL><LI><OBJECT type=\"text/sitemap\">"
                                            "<param name=\"Name\" value='%1'>"
                                            "<param name=\"Local\" value=\"accueil.htm\">"
                                            "</OBJECT></UL></BODY></HTML>")
                                 .arg(name)
                                 .toUtf8();
    const std::vector<THelpEntry> entries = ReadSitemap(QString::fromUtf8(index));
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().Name, QStringLiteral("Mot & ") + markup.chopped(1));

    const QString path = m_dir.filePath("balise.chm");
    // Padded, the crafted index's length takes as many bytes in the directory as the original's.
    const QByteArray crafted = WithStoredObject({"/index.hhk"}, index + QByteArray(Mebibyte, ' '));
    QVERIFY(!crafted.isEmpty());
    QVERIFY(Write(path, crafted));
    const FifoWatch watch(QFile::encodeName(fifo));
    THelpWindow window(path);
    window.showIndex();
    QVERIFY2(!watch.opened(), "an index entry's name opened the FIFO");
    const auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("HelpIndex"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Mot & ") + markup.chopped(1));
}

void TestHelpFile::searchNeverReachesTheDisk()
{
    // The search reads every page of the file, those that reach for the FIFO among them.
    const FifoWatch watch(QFile::encodeName(m_dir.filePath("fifo")));
    TChmFile file;
    QCOMPARE(file.open(m_pages), QString());
    const THelpSearch search(file);
    QVERIFY2(!watch.opened(), "the search opened the FIFO");
    QCOMPARE(search.find(QStringLiteral("accueil")).size(), 1);
    QCOMPARE(search.find(QStringLiteral("liens")).size(), 1);
}

QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
