#include "mounttesting.h"
#include "pdffile.h"
#include "silentscheduler.h"
#include "tcupscall.h"
#include "tqrband.h"
#include "tqrglyphcache.h"
#include "tqrlabel.h"
#include "tqrshape.h"
#include "tquickrep.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Heights of the bands in millimetres; 0 leaves the band out.
struct Layout
{
    double title = 0;
    double header = 0;
    double detail = 0;
    double footer = 0;
};

std::unique_ptr<QPrinter> PdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// A report of numbered rows "ligne1", "ligne2" ... with a word in each other band, that
// records the engine's calls.
class NumberedReport
{
public:
    NumberedReport(const Layout &layout, int rows)
        : m_rows(rows)
    {
        report.Page
            = {QPageSize::A4, QPageLayout::Portrait, 10_mm, 297_mm, 10_mm, 210_mm, 10_mm, 10_mm};
        addBand(TQRBandType::rbTitle, layout.title, QStringLiteral("titre"));
        addBand(TQRBandType::rbColumnHeader, layout.header, QStringLiteral("entête"));
        rowLabel = addBand(TQRBandType::rbDetail, layout.detail, QString());
        addBand(TQRBandType::rbPageFooter, layout.footer, QStringLiteral("pied"));
        report.BeforePrint = [this](TQuickRep *, bool &printReport) {
            events << QStringLiteral("BeforePrint");
            fed = 0;
            printReport = !cancel;
        };
        report.OnNeedData = [this](TQuickRep *, bool &moreData) {
            events << QStringLiteral("NeedData");
            if (fed == failAt)
                throw std::runtime_error("panne");
            moreData = fed < m_rows;
            if (moreData)
                rowLabel->Caption = QStringLiteral("ligne%1").arg(++fed);
        };
        report.RecordCount = [this] { return m_rows; };
        report.OnProgress = [this](const TQRProgress &where) {
            progress << where;
            if (onProgress)
                onProgress(where);
        };
    }

    void printTo(const QString &path)
    {
        const auto printer = PdfPrinter(path);
        report.Print(*printer);
    }

    TQuickRep report;
    TQRLabel *rowLabel = nullptr;
    QStringList events;
    int fed = 0;
    bool cancel = false;
    int failAt = -1;
    QList<TQRProgress> progress;
    std::function<void(const TQRProgress &)> onProgress;

private:
    TQRLabel *addBand(TQRBandType type, double height, const QString &word)
    {
        if (height <= 0)
            return nullptr;
        auto *band = new TQRBand(type, &report);
        band->Height = TQRLength::fromMm(height);
        auto *label = new TQRLabel(band);
        label->Bounds = {10_mm, 0_mm, 60_mm, TQRLength::fromMm(qMin(height, 5.0))};
        label->Font = QFont(QStringLiteral("Arial"), 10);
        label->Caption = word;
        return label;
    }

    int m_rows;
};

QStringList RowWords(const QStringList &words)
{
    return words.filter(QRegularExpression(QStringLiteral("^ligne\\d+$")));
}

// The pages the progress told of while they were made, in order.
QList<int> PagesMade(const QList<TQRProgress> &progress, int *pages = nullptr)
{
    QList<int> made;
    for (const TQRProgress &where : progress) {
        if (where.Stage != TQRPrintStage::MakingPages)
            continue;
        made << where.Page;
        if (pages)
            *pages = where.Pages;
    }
    return made;
}

QList<int> Counted(int pages)
{
    QList<int> all;
    for (int page = 1; page <= pages; ++page)
        all << page;
    return all;
}

// Fills a file system to its last byte.
bool Fill(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/remplissage")).constData(),
        O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray block(4096, 'x');
    ssize_t written = 0;
    while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) { }
    const bool full = fd >= 0 && written < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

QStringList Numbered(int first, int last)
{
    QStringList rows;
    for (int i = first; i <= last; ++i)
        rows << QStringLiteral("ligne%1").arg(i);
    return rows;
}

} // namespace

class TestQuickRep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageBreaks_data();
    void pageBreaks();
    void footerStandsAboveTheBottomMargin();
    void printsOnAnyPagedDevice();
    void events_data();
    void events();
    void waitingEventsRunBetweenRows();
    void secondPrintDuringAPrintDoesNothing();
    void jobThatCannotStart();
    void errorInTheMiddleKeepsThePagesProduced();
    void schedulerThatDoesNotAnswer_data();
    void schedulerThatDoesNotAnswer();
    void fullTemporaryFolder();
    void cancelStopsThePages();
    void cancelWhileLookingForThePrinter();
    void labelPlacement_data();
    void labelPlacement();
    void wordWrapPrintsTheLinesThatFit();
    void labelBackground_data();
    void combiningAccentOverItsLetter();
    void labelBackground();
    void wrappedLines_data();
    void wrappedLines();
    void glyphTablePrintsAsQtDoes_data();
    void glyphTablePrintsAsQtDoes();

private:
    QTemporaryDir m_dir;
};

void TestQuickRep::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No print server: the tests never reach a real printer, whatever this machine has.
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
}

void TestQuickRep::pageBreaks_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("rowsPerPage");
    // From the top margin (10 mm) to the bottom margin (287 mm) there are 277 mm.
    QTest::newRow("a band that fills the space left stays on the page")
        << Layout {0, 0, 27.70, 0} << 20 << QVector<int> {10, 10};
    // 27.74 mm counts 277 tenths; in exact millimetres the tenth row would not fit.
    QTest::newRow("heights count in whole tenths")
        << Layout {0, 0, 27.74, 0} << 20 << QVector<int> {10, 10};
    QTest::newRow("one tenth more sends the last row over")
        << Layout {0, 0, 27.76, 0} << 20 << QVector<int> {9, 9, 2};
    QTest::newRow("the footer's strip is kept free")
        << Layout {0, 0, 27.70, 27.70} << 20 << QVector<int> {9, 9, 2};
    // Page 1: 10 mm title and 10 mm header leave 257 mm, 12 rows of 20 mm; later pages
    // lose only the header: 13 rows.
    QTest::newRow("title on the first page, header on every page")
        << Layout {10, 10, 20, 0} << 40 << QVector<int> {12, 13, 13, 2};
    QTest::newRow("one row") << Layout {10, 10, 20, 10} << 1 << QVector<int> {1};
}

void TestQuickRep::pageBreaks()
{
    QFETCH(Layout, layout);
    QFETCH(int, rows);
    QFETCH(QVector<int>, rowsPerPage);
    const QString path = m_dir.filePath(QStringLiteral("breaks.pdf"));
    NumberedReport report(layout, rows);
    report.printTo(path);

    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), rowsPerPage.size());
    QStringList printed;
    for (int page = 1; page <= rowsPerPage.size(); ++page) {
        const QStringList words = pdf.words(page);
        QCOMPARE(RowWords(words).size(), rowsPerPage.at(page - 1));
        printed += RowWords(words);
        QCOMPARE(words.contains(QStringLiteral("titre")), layout.title > 0 && page == 1);
        QCOMPARE(words.contains(QStringLiteral("entête")), layout.header > 0);
        QCOMPARE(words.contains(QStringLiteral("pied")), layout.footer > 0);
    }
    QCOMPARE(printed, Numbered(1, rows));
    // The progress counted the pages ahead, and told of each as it began.
    int pages = -1;
    QCOMPARE(PagesMade(report.progress, &pages), Counted(int(rowsPerPage.size())));
    QCOMPARE(pages, rowsPerPage.size());
}

void TestQuickRep::footerStandsAboveTheBottomMargin()
{
    const QString path = m_dir.filePath(QStringLiteral("footer.pdf"));
    NumberedReport report(Layout {0, 0, 20, 14.82}, 20);
    report.printTo(path);

    // 297 mm less the 10 mm margin less the footer's 148 tenths: 272.2 mm on every page.
    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    for (int page = 1; page <= 2; ++page) {
        const QVector<PdfFile::Word> words = pdf.wordBoxes(page);
        const auto footer = std::find_if(words.begin(), words.end(),
            [](const PdfFile::Word &w) { return w.text == QLatin1String("pied"); });
        QVERIFY(footer != words.end());
        QVERIFY2(qAbs(footer->box.top() / PdfFile::PointsPerMm - 272.2) < 0.1,
            qPrintable(QString::number(footer->box.top() / PdfFile::PointsPerMm)));
    }
}

void TestQuickRep::printsOnAnyPagedDevice()
{
    // A PDF writer paints inside its own margins unless told otherwise: the report takes the
    // whole sheet there too.
    const QString path = m_dir.filePath(QStringLiteral("writer.pdf"));
    NumberedReport report(Layout {0, 0, 27.70, 0}, 12);
    {
        QPdfWriter writer(path);
        report.report.Print(writer);
    }
    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    QCOMPARE(RowWords(pdf.words(1)) + RowWords(pdf.words(2)), Numbered(1, 12));
    // The first row's label stands 10 mm into the band, which starts at the margins.
    const PdfFile::Word first = pdf.wordBoxes(1).first();
    QVERIFY2(qAbs(first.box.left() / PdfFile::PointsPerMm - 20) < 0.1
            && qAbs(first.box.top() / PdfFile::PointsPerMm - 10) < 0.1,
        qPrintable(QStringLiteral("%1, %2 mm")
                       .arg(first.box.left() / PdfFile::PointsPerMm)
                       .arg(first.box.top() / PdfFile::PointsPerMm)));
}

void TestQuickRep::events_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("printed");
    const QString before = QStringLiteral("BeforePrint");
    const QString need = QStringLiteral("NeedData");
    QTest::newRow("no row: no job") << 0 << false << QStringList {before, need} << false;
    QTest::newRow("cancelled before the first row") << 3 << true << QStringList {before} << false;
    QTest::newRow("one request per row and one more")
        << 2 << false << QStringList {before, need, need, need} << true;
}

void TestQuickRep::events()
{
    QFETCH(int, rows);
    QFETCH(bool, cancel);
    QFETCH(QStringList, calls);
    QFETCH(bool, printed);
    const QString path = m_dir.filePath(QStringLiteral("events.pdf"));
    QFile::remove(path);
    NumberedReport report(Layout {10, 10, 10, 10}, rows);
    report.cancel = cancel;
    report.printTo(path);
    QCOMPARE(report.events, calls);
    QCOMPARE(PdfFile(path).exists(), printed);
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::waitingEventsRunBetweenRows()
{
    NumberedReport report(Layout {0, 0, 10, 0}, 5);
    int fedWhenRun = -1;
    QTimer::singleShot(0, [&] { fedWhenRun = report.fed; });
    report.printTo(m_dir.filePath(QStringLiteral("events-run.pdf")));
    // The first row is fed before anything is printed; the event runs right after it.
    QCOMPARE(fedWhenRun, 1);
}

void TestQuickRep::secondPrintDuringAPrintDoesNothing()
{
    const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
    const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
    NumberedReport report(Layout {0, 0, 27.70, 0}, 12);
    QTimer::singleShot(0, [&] {
        QVERIFY(report.report.isPrinting());
        report.printTo(second);
    });
    report.printTo(first);
    QCOMPARE(report.events.count(QStringLiteral("BeforePrint")), 1);
    QVERIFY(!PdfFile(second).exists());
    const PdfFile pdf(first);
    QCOMPARE(pdf.pages(), 2);
    QCOMPARE(RowWords(pdf.words(1)) + RowWords(pdf.words(2)), Numbered(1, 12));
}

void TestQuickRep::jobThatCannotStart()
{
    QFile file(m_dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder that is a regular file: the PDF cannot be created, even by root.
    const QString path = file.fileName() + QStringLiteral("/report.pdf");
    NumberedReport report(Layout {0, 0, 10, 0}, 3);
    try {
        report.printTo(path);
        QFAIL("the print did not fail");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("L'impression sur « %1 » n'a pas pu commencer.").arg(path));
    }
    // The job is opened only once there is a row to print.
    QCOMPARE(
        report.events, (QStringList {QStringLiteral("BeforePrint"), QStringLiteral("NeedData")}));
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::errorInTheMiddleKeepsThePagesProduced()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.pdf"));
    NumberedReport report(Layout {0, 0, 27.70, 0}, 30);
    report.failAt = 14;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.printTo(path));
    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    QCOMPARE(RowWords(pdf.words(1)) + RowWords(pdf.words(2)), Numbered(1, 14));
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::schedulerThatDoesNotAnswer_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("printer");
    // Without a printer named, the default one is asked for before any page is made; a printer
    // named gets its pages made, and then they can't go.
    QTest::newRow("no scheduler, the default printer") << false << QString();
    QTest::newRow("no scheduler, a printer named") << false << QStringLiteral("PDF");
    QTest::newRow("a silent scheduler, the default printer") << true << QString();
    QTest::newRow("a silent scheduler, a printer named") << true << QStringLiteral("PDF");
}

void TestQuickRep::schedulerThatDoesNotAnswer()
{
    QFETCH(bool, listening);
    QFETCH(QString, printer);
    QTemporaryDir server;
    QTemporaryDir temporary;
    QVERIFY(server.isValid() && temporary.isValid());
    const QString socket = server.filePath(QStringLiteral("cups.sock"));
    std::unique_ptr<SilentScheduler> silent;
    if (listening) {
        silent = std::make_unique<SilentScheduler>(socket);
        QVERIFY(silent->listening());
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    NumberedReport report(Layout {0, 0, 10, 0}, 3);
    // A silent scheduler is given up after the patience; the program waits 30 s.
    QCOMPARE(report.report.CupsPatience, std::chrono::milliseconds(30000));
    report.report.CupsPatience = std::chrono::milliseconds(300);
    QString error;
    try {
        printer.isEmpty() ? report.report.Print() : report.report.Print(printer);
    } catch (const std::runtime_error &failure) {
        error = QString::fromUtf8(failure.what());
    }
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
    qunsetenv("TMPDIR");
    QCOMPARE(error, QString::fromUtf8(CupsNotAnsweringMessage));
    QCOMPARE(report.events.isEmpty(), printer.isEmpty());
    QCOMPARE(report.progress.first().Stage,
        printer.isEmpty() ? TQRPrintStage::FindingPrinter : TQRPrintStage::MakingPages);
    // The job's own file has no name from the start: nothing is left behind.
    QCOMPARE(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::fullTemporaryFolder()
{
    if (!IsRoot())
        QSKIP("a full file system is mounted for the temporary folder, which needs root");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Mount tmpfs(folder.path(), 256);
    QVERIFY(tmpfs.mounted());
    QVERIFY(Fill(folder.path()));
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    // The pages are made before the printer is reached: the scheduler's absence is not met.
    NumberedReport report(Layout {0, 0, 10, 0}, 3);
    QString error;
    try {
        report.report.Print(QStringLiteral("PDF"));
    } catch (const std::runtime_error &failure) {
        error = QString::fromUtf8(failure.what());
    }
    qunsetenv("TMPDIR");
    QCOMPARE(error, QStringLiteral("L'impression a échoué : plus d'espace libre sur le disque."));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("remplissage")});
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::cancelStopsThePages()
{
    const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    NumberedReport report(Layout {0, 0, 27.70, 0}, 40);
    report.onProgress = [&](const TQRProgress &where) {
        if (where.Page == 2)
            report.report.Cancel();
    };
    report.printTo(path);
    // The row that began page 2 is the last one asked for.
    QCOMPARE(report.fed, 11);
    QCOMPARE(PagesMade(report.progress), (QList<int> {1, 2}));
    QVERIFY(!report.report.isPrinting());
    // A print after it starts afresh.
    report.onProgress = nullptr;
    report.printTo(path);
    QCOMPARE(report.fed, 40);
}

void TestQuickRep::cancelWhileLookingForThePrinter()
{
    QTemporaryDir server;
    QVERIFY(server.isValid());
    const SilentScheduler silent(server.filePath(QStringLiteral("cups.sock")));
    QVERIFY(silent.listening());
    qputenv("CUPS_SERVER", QFile::encodeName(server.filePath(QStringLiteral("cups.sock"))));
    NumberedReport report(Layout {0, 0, 10, 0}, 3);
    // Cancelled from the progress told while the scheduler keeps silent (with the program's own
    // patience: a print that waited for it would fail, not end quietly).
    int told = 0;
    report.onProgress = [&](const TQRProgress &) {
        if (++told == 2)
            report.report.Cancel();
    };
    report.report.Print();
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
    QCOMPARE(told, 2);
    QVERIFY(report.events.isEmpty());
    QVERIFY(!report.report.isPrinting());
}

void TestQuickRep::labelPlacement_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("alignToBand");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    // The band starts at the 10 mm margin; the label's box spans 40 to 100 mm of it.
    QTest::newRow("left") << int(Qt::AlignLeft) << false << 50.0 << -1.0;
    QTest::newRow("right") << int(Qt::AlignRight) << false << -1.0 << 110.0;
    QTest::newRow("centred in its box") << int(Qt::AlignHCenter) << false << -1.0 << -1.0;
    QTest::newRow("centred on the band") << int(Qt::AlignHCenter) << true << -1.0 << -1.0;
}

void TestQuickRep::labelPlacement()
{
    QFETCH(int, alignment);
    QFETCH(bool, alignToBand);
    QFETCH(double, left);
    QFETCH(double, right);
    NumberedReport report(Layout {0, 0, 10, 0}, 1);
    report.rowLabel->Bounds = {40_mm, 2_mm, 60_mm, 5_mm};
    report.rowLabel->Alignment = Qt::Alignment(alignment);
    report.rowLabel->AlignToBand = alignToBand;
    report.rowLabel->AutoSize = alignToBand;
    const QString path = m_dir.filePath(QStringLiteral("placement.pdf"));
    report.printTo(path);

    const QVector<PdfFile::Word> words = PdfFile(path).wordBoxes(1);
    QCOMPARE(words.size(), 1);
    const QRectF box(words.first().box.topLeft() / PdfFile::PointsPerMm,
        words.first().box.bottomRight() / PdfFile::PointsPerMm);
    const double centre = alignToBand ? 105 : 80; // the band's middle, or the box's
    const auto near = [](double a, double b) { return qAbs(a - b) < 0.05; };
    QVERIFY2(left < 0 || near(box.left(), left), qPrintable(QString::number(box.left())));
    QVERIFY2(right < 0 || near(box.right(), right), qPrintable(QString::number(box.right())));
    if (alignment == Qt::AlignHCenter)
        QVERIFY2(near(box.center().x(), centre), qPrintable(QString::number(box.center().x())));
    // Text stands at the top of its box: the band's top is the 10 mm margin.
    QVERIFY2(near(box.top(), 12), qPrintable(QString::number(box.top())));
}

void TestQuickRep::wordWrapPrintsTheLinesThatFit()
{
    // 10 points are about 4 mm a line: a box 9 mm high holds two of them, and each word
    // takes a line of its own in a box 10 mm wide.
    NumberedReport report(Layout {0, 0, 20, 0}, 1);
    report.report.OnNeedData = [&](TQuickRep *, bool &moreData) {
        moreData = report.fed++ == 0;
        report.rowLabel->Caption = QStringLiteral("un deux trois quatre");
    };
    report.rowLabel->WordWrap = true;
    report.rowLabel->Bounds = {0_mm, 0_mm, 10_mm, 9_mm};
    const QString path = m_dir.filePath(QStringLiteral("wrap.pdf"));
    report.printTo(path);

    const QVector<PdfFile::Word> words = PdfFile(path).wordBoxes(1);
    QCOMPARE(PdfFile(path).words(1), (QStringList {QStringLiteral("un"), QStringLiteral("deux")}));
    QVERIFY(words.at(1).box.top() > words.at(0).box.bottom() - 1);
}

void TestQuickRep::labelBackground_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QColor>("seen");
    QTest::newRow("white behind the text") << false << QColor(Qt::white);
    QTest::newRow("no background") << true << QColor(0x80, 0x80, 0x80);
}

void TestQuickRep::labelBackground()
{
    QFETCH(bool, transparent);
    QFETCH(QColor, seen);
    // A grey rectangle across the band, and an empty label over part of it.
    NumberedReport report(Layout {0, 0, 20, 0}, 1);
    auto *band = qobject_cast<TQRBand *>(report.rowLabel->parent());
    auto *shape = new TQRShape(band);
    shape->Bounds = {0_mm, 0_mm, 100_mm, 20_mm};
    shape->BrushColor = QColor(0x80, 0x80, 0x80);
    auto *label = new TQRLabel(band);
    label->Bounds = {40_mm, 5_mm, 20_mm, 10_mm};
    label->Transparent = transparent;
    const QString path = m_dir.filePath(QStringLiteral("background.pdf"));
    report.printTo(path);

    // 254 dots an inch: ten pixels a millimetre; the band starts at 10 mm, 10 mm.
    const QImage page = PdfFile(path).render(1, 254);
    QCOMPARE(page.pixelColor(600, 200), seen); // inside the label
    QCOMPARE(page.pixelColor(300, 200), QColor(0x80, 0x80, 0x80)); // beside it
}

void TestQuickRep::combiningAccentOverItsLetter()
{
    // The same letter, precomposed then as a letter and a combining accent, in a font that
    // prefers no shaping: both print the same width of ink.
    QVector<double> widths;
    for (const QString &text : {QStringLiteral("\u00e9"), QStringLiteral("e\u0301")}) {
        NumberedReport report(Layout {0, 0, 30, 0}, 1);
        report.rowLabel->Font = QFont(QStringLiteral("Arial"), 60);
        report.rowLabel->Font.setStyleStrategy(QFont::PreferNoShaping);
        report.rowLabel->Bounds = {0_mm, 0_mm, 60_mm, 30_mm};
        report.report.OnNeedData = [&](TQuickRep *, bool &moreData) {
            moreData = report.fed++ == 0;
            report.rowLabel->Caption = text;
        };
        const QString path = m_dir.filePath(QStringLiteral("accent.pdf"));
        report.printTo(path);
        const QRectF ink = InkBox(PdfFile(path).render(1, 254), QRectF(10, 10, 70, 30),
            [](QColor c) { return c.lightness() < 128; });
        QVERIFY(!ink.isEmpty());
        widths << ink.width();
    }
    QVERIFY2(qAbs(widths.at(0) - widths.at(1)) <= 0.3,
        qPrintable(QStringLiteral("%1 mm against %2 mm").arg(widths.at(0)).arg(widths.at(1))));
}

void TestQuickRep::wrappedLines_data()
{
    QTest::addColumn<QString>("text");
    // The width of the box, as the width of this text plus a tenth of a point.
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits whole") << "abc def"
                                << "abc def" << 3 << QStringList {"abc def"};
    QTest::newRow("breaks after the last blank that fits")
        << "abc def ghi"
        << "abc def g" << 3 << QStringList {"abc def", "ghi"};
    QTest::newRow("keeps the hyphen on the line it ends")
        << "compte-rendu finalement"
        << "compte-ren" << 3 << QStringList {"compte-", "rendu", "finalement"};
    QTest::newRow("takes the later of a hyphen and a blank")
        << "ab-cd ef gh"
        << "ab-cd e" << 3 << QStringList {"ab-cd", "ef gh"};
    QTest::newRow("cuts a word wider than the box")
        << "abcdefghij"
        << "abcdef" << 2 << QStringList {"abcdef", "ghij"};
    QTest::newRow("cuts the word after a blank that starts the text")
        << "  abcdefghij"
        << "  abcdef" << 1 << QStringList {"  abcdef"};
    QTest::newRow("drops the blanks at a break") << "abc    def"
                                                 << "abc d" << 3 << QStringList {"abc", "def"};
    QTest::newRow("trailing blanks take no room") << "abc   "
                                                  << "abc" << 3 << QStringList {"abc"};
    QTest::newRow("shows only the lines asked for") << "un deux trois"
                                                    << "deux" << 1 << QStringList {"un"};
    QTest::newRow("moves on in a box narrower than a letter")
        << "abc"
        << "" << 5 << QStringList {"a", "b", "c"};
    QTest::newRow("keeps an accent with its letter") << "e\u0301a"
                                                     << "" << 5 << QStringList {"e\u0301", "a"};
    QTest::newRow("empty") << ""
                           << "abc" << 3 << QStringList {};
}

void TestQuickRep::wrappedLines()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    // A report's font: plain texts are measured from the glyph table, the accented one by Qt.
    QFont font(QStringLiteral("Arial"), 8);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF metrics(font);
    const qreal width = widthOf.isEmpty() ? 0.1 : metrics.horizontalAdvance(widthOf) + 0.1;
    QStringList texts;
    const TQRGlyphCache glyphs(font, 96);
    for (const TQRTextLine &line : WrappedLines(text, glyphs, width, maxLines)) {
        texts << line.Text;
        // Right-aligned and centred lines are placed by this width.
        QCOMPARE(line.Width, metrics.horizontalAdvance(line.Text));
    }
    QCOMPARE(texts, lines);
}

void TestQuickRep::glyphTablePrintsAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Document 00042 - rapport mensuel.pdf";
    QTest::newRow("Latin-1 and Latin Extended") << "Été à la mer, Œuvre «Łódź» ½ ©";
    QTest::newRow("blanks and digits") << "  12 345 Ko  15/03/2011 14:37:08";
    // Left to Qt: a character the font lacks, a no-break space, a soft hyphen.
    QTest::newRow("another font's character") << "plan 漢字.pdf";
    QTest::newRow("no-break space and soft hyphen") << "12 Ko fi­chier";
}

// A text measured and drawn from the table prints the same page, and takes the same width,
// as when Qt lays it out.
void TestQuickRep::glyphTablePrintsAsQtDoes()
{
    QFETCH(QString, text);
    QFont font(QStringLiteral("Arial"), 14);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QVector<QImage> pages;
    for (const bool fromTable : {true, false}) {
        const QString path = m_dir.filePath(QStringLiteral("glyphs.pdf"));
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.setFont(font);
            const TQRGlyphCache glyphs(painter.font(), writer.logicalDpiY());
            QCOMPARE(glyphs.width(text), QFontMetricsF(painter.font()).horizontalAdvance(text));
            const QPointF origin(500, 1000);
            if (fromTable)
                glyphs.draw(painter, origin, text);
            else
                painter.drawText(origin, text);
        }
        pages << PdfFile(path).render(1, 300);
    }
    QVERIFY(!pages.at(0).isNull());
    QVERIFY(pages.at(0) == pages.at(1));
}

QTEST_MAIN(TestQuickRep)
#include "tst_quickrep.moc"
