#include "folderscan.h"
#include "listtesting.h"
#include "pdffile.h"
#include "reporttesting.h"
#include "t_estatusbar.h"
#include "tlistviewmodel.h"
#include "tqrlabel.h"
#include "tquickreportredure.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A folder of empty files named prefix-001.txt, prefix-002.txt ...
std::unique_ptr<QTemporaryDir> Folder(const QString &prefix, int files)
{
    auto folder = std::make_unique<QTemporaryDir>();
    for (int i = 1; i <= files; ++i) {
        QFile file(folder->filePath(
            QStringLiteral("%1-%2.txt").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
    return folder;
}

bool IsMaroon(QColor c)
{
    return c.red() - c.green() > 60 && qAbs(c.green() - c.blue()) < 30;
}

bool IsBlack(QColor c)
{
    return qMax(c.red(), qMax(c.green(), c.blue())) < 110;
}

bool IsMarked(QColor c)
{
    return qMin(c.red(), qMin(c.green(), c.blue())) < 200;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void jobSettings();
    void titleIsTheStatusTextOfTheMoment();
    void titleWiderThanThePage();
    void longNames_data();
    void longNames();
    void emptyList();
    void printingTwiceGivesTheSamePages();
    void listClearedDuringThePrint();
    void printStartedDuringAScan();
    void scanStartedDuringAPrint();
    void firstPageLayout();

private:
    QString pdfPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

void TestReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No print server: "Imprimer" finds no printer, whatever this machine has.
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
}

void TestReport::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("rowsPerPage");
    QTest::newRow("one row") << 1 << QVector<int> {1};
    QTest::newRow("45 rows fill the first page") << 45 << QVector<int> {45};
    QTest::newRow("a 46th row starts a second page") << 46 << QVector<int> {45, 1};
    QTest::newRow("later pages hold 47") << 93 << QVector<int> {45, 47, 1};
}

void TestReport::pages()
{
    QFETCH(int, rows);
    QFETCH(QVector<int>, rowsPerPage);
    ReportFixture fixture(rows);
    const QString path = pdfPath("pages.pdf");
    PrintTo(fixture.report, path);

    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), rowsPerPage.size());
    int next = 1;
    for (int page = 1; page <= rowsPerPage.size(); ++page) {
        // The title on the first page only, the captions on every page, then the rows.
        QStringList expected = page == 1 ? Status.split(QLatin1Char(' ')) : QStringList();
        expected += HeaderWords;
        for (int i = 0; i < rowsPerPage.at(page - 1); ++i)
            expected += RowWords(Row(next++));
        QStringList words = pdf.words(page);
        QCOMPARE(Names(words).size(), rowsPerPage.at(page - 1));
        // The type and date stand a little higher than the name: sort each line's words.
        std::sort(words.begin(), words.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(words, expected);
    }
}

void TestReport::jobSettings()
{
    ReportFixture fixture(1);
    const auto printer = PdfPrinter(pdfPath("settings.pdf"));
    fixture.report.Print(*printer);
    QCOMPARE(printer->docName(), QStringLiteral(" Aperçu avant impression"));
    QCOMPARE(printer->copyCount(), 1);
    QCOMPARE(printer->duplex(), QPrinter::DuplexNone);
    QCOMPARE(printer->printRange(), QPrinter::AllPages);
    QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
    const PdfFile pdf(pdfPath("settings.pdf"));
    QCOMPARE(pdf.title(), QStringLiteral(" Aperçu avant impression"));
}

void TestReport::titleIsTheStatusTextOfTheMoment()
{
    ReportFixture fixture(2);
    const QString path = pdfPath("title.pdf");
    fixture.status.setCaption(QStringLiteral("/srv/partage 7 fichier(s)"));
    PrintTo(fixture.report, path);
    QCOMPARE(PdfFile(path).words(1).mid(0, 3), (QStringList {"/srv/partage", "7", "fichier(s)"}));
}

void TestReport::titleWiderThanThePage()
{
    ReportFixture fixture(1);
    const QString side = QStringLiteral("/dossier/sous-dossier").repeated(8);
    fixture.status.setCaption(side + QStringLiteral(" MILIEU ") + side);
    const QString path = pdfPath("wide.pdf");
    PrintTo(fixture.report, path);

    // One line, centred on the band: its middle word stands at the middle of the sheet.
    const QVector<PdfFile::Word> words = PdfFile(path).wordBoxes(1);
    const auto middle = std::find_if(words.begin(), words.end(),
        [](const PdfFile::Word &w) { return w.text == QLatin1String("MILIEU"); });
    QVERIFY(middle != words.end());
    QVERIFY2(qAbs(middle->box.center().x() / PdfFile::PointsPerMm - 105) < 0.1,
        qPrintable(QString::number(middle->box.center().x() / PdfFile::PointsPerMm)));
    for (const PdfFile::Word &word : words) {
        if (word.text.contains(QLatin1String("dossier")))
            QCOMPARE(word.box.top(), middle->box.top());
    }
    // The captions stand where they always do.
    const auto caption = std::find_if(words.begin(), words.end(),
        [](const PdfFile::Word &w) { return w.text == QLatin1String("Fichier"); });
    QVERIFY(caption != words.end());
    QVERIFY(qAbs(caption->box.top() / PdfFile::PointsPerMm - 26.15) < 0.1);
}

void TestReport::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printed");
    QTest::newRow("cut after the last blank that fits")
        << "Budget prévisionnel 2024 ActualisationDesDépensesEtRecettesDuTrimestre.xlsx"
        << "Budget prévisionnel 2024";
    QTest::newRow("cut after a hyphen")
        << "Compte-rendu_de_la_réunion_du_conseil_d_administration_de_2024.pdf"
        << "Compte-";
    // Empty: as many characters as fit the column, found below.
    QTest::newRow("a name without blank or hyphen is cut inside")
        << "Photographie_du_grand_rassemblement_familial_de_l_été_deux_mille_vingt.jpeg"
        << "";
}

void TestReport::longNames()
{
    QFETCH(QString, name);
    QFETCH(QString, printed);
    // Two pages of rows, a long name among them: it must not push the rows below it down.
    ReportFixture fixture(45);
    fixture.list.addItem({name, {"1 Ko", "Image", "01/01/2020"}, 0});
    const QString path = pdfPath("long.pdf");
    const auto printer = PdfPrinter(path);
    fixture.report.Print(*printer);

    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    QCOMPARE(Names(pdf.words(1) + pdf.words(2)).size(), 45);
    // Every row of the first page takes one line: 45 sizes on it.
    QCOMPARE(pdf.words(1).count(QStringLiteral("Ko")), 45);

    // The long name's row is the one typed "Image": its name is what stands on that line
    // in the name column (which ends 81.18 mm from the sheet's left edge).
    QStringList rowWords;
    for (int page = 1; page <= 2; ++page) {
        const QVector<PdfFile::Word> boxes = pdf.wordBoxes(page);
        const auto type = std::find_if(boxes.begin(), boxes.end(),
            [](const PdfFile::Word &w) { return w.text == QLatin1String("Image"); });
        if (type == boxes.end())
            continue;
        for (const PdfFile::Word &word : boxes) {
            if (qAbs(word.box.top() - type->box.top()) < 3
                && word.box.right() < 81.2 * PdfFile::PointsPerMm)
                rowWords << word.text;
        }
    }
    const QString line = rowWords.join(QLatin1Char(' '));
    if (printed.isEmpty()) {
        // The longest beginning of the name that fits the 61.65 mm column in its font.
        const QFontMetricsF metrics(fixture.report.QRLabelNOM->Font, printer.get());
        const qreal column = 61.65 * printer->logicalDpiX() / 25.4;
        for (int length = 1; length <= name.size(); ++length) {
            if (metrics.horizontalAdvance(name.left(length)) > column)
                break;
            printed = name.left(length);
        }
        QVERIFY(printed.size() > 20 && printed.size() < name.size());
    }
    QCOMPARE(line, printed);
}

void TestReport::emptyList()
{
    // A folder was listed, then the list was cleared: the status text still names it.
    ReportFixture fixture(5);
    fixture.list.clear();
    const QString path = pdfPath("empty.pdf");
    PrintTo(fixture.report, path);
    QVERIFY(!PdfFile(path).exists());
}

void TestReport::printingTwiceGivesTheSamePages()
{
    ReportFixture fixture(50);
    const QString first = pdfPath("first.pdf");
    const QString second = pdfPath("second.pdf");
    PrintTo(fixture.report, first);
    PrintTo(fixture.report, second);
    QCOMPARE(PdfFile(second).pages(), 2);
    for (int page = 1; page <= 2; ++page) {
        const QImage image = PdfFile(first).render(page, 72);
        QVERIFY(!image.isNull());
        QCOMPARE(PdfFile(second).render(page, 72), image);
    }
}

void TestReport::listClearedDuringThePrint()
{
    ReportFixture fixture(100);
    // Runs between the first and the second row, as "Effacer" clicked then would.
    QTimer::singleShot(0, [&] { fixture.list.clear(); });
    const QString path = pdfPath("cleared.pdf");
    PrintTo(fixture.report, path);
    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 1);
    QCOMPARE(Names(pdf.words(1)), QStringList {Row(1).Caption});
}

void TestReport::printStartedDuringAScan()
{
    // Long enough a listing that it lets waiting events run several times on its way.
    const int files = 20000;
    const auto folder = Folder(QStringLiteral("ligne"), files);
    ReportFixture fixture(0);
    const QString path = pdfPath("during-scan.pdf");
    QStringList listed;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (fixture.list.count() == 0)
            return;
        poll.stop();
        listed = Captions(fixture.list);
        PrintTo(fixture.report, path);
    });
    poll.start(0);
    QVERIFY(ScanFolder(QFile::encodeName(folder->path()), &fixture.list));

    // The report holds the rows listed when it started, in order; the listing then went on.
    QVERIFY2(
        !listed.isEmpty() && listed.size() < files, qPrintable(QString::number(listed.size())));
    QCOMPARE(Names(PdfFile(path).words()), listed);
    QCOMPARE(fixture.list.count(), files);
}

void TestReport::scanStartedDuringAPrint()
{
    const auto first = Folder(QStringLiteral("ligne"), 60);
    const auto second = Folder(QStringLiteral("autre"), 50);
    ReportFixture fixture(0);
    QVERIFY(ScanFolder(QFile::encodeName(first->path()), &fixture.list));
    // A new listing between the first two rows: the report goes on with its rows from the
    // second one.
    QTimer::singleShot(
        0, [&] { QVERIFY(ScanFolder(QFile::encodeName(second->path()), &fixture.list)); });
    const QString path = pdfPath("scan-during.pdf");
    PrintTo(fixture.report, path);

    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    QStringList expected {QStringLiteral("ligne-001.txt")};
    for (int i = 2; i <= 50; ++i)
        expected << QStringLiteral("autre-%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    QCOMPARE(Names(pdf.words()), expected);
}

void TestReport::firstPageLayout()
{
    ReportFixture fixture(0);
    fixture.status.setCaption(QStringLiteral("TITRE 1 fichier(s)"));
    fixture.list.addItem({"TEST.TXT", {"1 Ko", "TEXTE", "15/03/2011 14:22:08"}, 0});
    const QString path = pdfPath("layout.pdf");
    const auto printer = PdfPrinter(path);
    fixture.report.Print(*printer);
    // 254 dots an inch: ten pixels a millimetre.
    const QImage page = PdfFile(path).render(1, 254);
    QVERIFY(page.width() == 2100 && page.height() >= 2970);

    // Where a capital's top stands below the top of its label's box.
    const auto capTop = [&](const TQRLabel *label) {
        const QFontMetricsF metrics(label->Font, printer.get());
        return (metrics.ascent() - metrics.capHeight()) * 25.4 / printer->logicalDpiY();
    };
    const auto near = [](double seen, double wanted) { return qAbs(seen - wanted) <= 0.5; };
    const auto report = [](const char *what, const QRectF &box) {
        return qPrintable(QStringLiteral("%1: %2, %3 to %4, %5 mm")
                              .arg(QString::fromLatin1(what))
                              .arg(box.left())
                              .arg(box.top())
                              .arg(box.right())
                              .arg(box.bottom()));
    };

    // The title band stands at the 10 mm margin, its rules 1.06 and 11.64 mm down in it.
    const QRectF upper = InkBox(page, QRectF(15, 10, 180, 2.5), IsMarked);
    const QRectF lower = InkBox(page, QRectF(15, 20.5, 180, 2.5), IsMarked);
    QVERIFY2(near(upper.left(), 19.26) && near(upper.top(), 11.06) && near(upper.right(), 190.97)
            && near(upper.bottom(), 11.59),
        report("upper rule", upper));
    QVERIFY2(near(lower.left(), 19.00) && near(lower.top(), 21.64) && near(lower.right(), 190.71)
            && near(lower.bottom(), 22.17),
        report("lower rule", lower));
    const QColor fill = page.pixelColor(1000, int((11.06 + 0.265) * 10));
    QVERIFY2(
        qAbs(fill.red() - 128) < 20 && fill.red() == fill.green() && fill.green() == fill.blue(),
        qPrintable(fill.name()));

    // The title, centred on the band, between the rules.
    const QRectF title = InkBox(page, QRectF(0, 12.5, 210, 8), IsBlack);
    QVERIFY2(near(title.center().x(), 105)
            && near(title.top(), 13.18 + capTop(fixture.report.QRLabelTITRE)),
        report("title", title));

    // The column captions, 13.5 mm below the margin, 2.65 mm down in their band.
    const double captionTop = 23.5 + 2.65 + capTop(fixture.report.QRLabel6);
    const QRectF fichier = InkBox(page, QRectF(15, 24, 60, 5), IsMaroon);
    const QRectF taille = InkBox(page, QRectF(81, 24, 29, 5), IsMaroon);
    const QRectF type = InkBox(page, QRectF(110, 24, 40, 5), IsMaroon);
    const QRectF date = InkBox(page, QRectF(155, 24, 40, 5), IsMaroon);
    QVERIFY2(
        near(fichier.left(), 19.53) && near(fichier.top(), captionTop), report("Fichier", fichier));
    QVERIFY2(
        near(taille.right(), 108.43) && near(taille.top(), captionTop), report("Taille", taille));
    QVERIFY2(near(type.left(), 111.60) && near(type.top(), captionTop), report("Type", type));
    QVERIFY2(near(date.right(), 190.18) && near(date.top(), captionTop), report("Date", date));

    // The first row, 8.5 mm further down; the type and date 0.53 mm higher than the rest.
    const double rowTop = 32.0 + capTop(fixture.report.QRLabelNOM);
    const QRectF name = InkBox(page, QRectF(15, 31, 60, 5), IsBlack);
    const QRectF size = InkBox(page, QRectF(81, 31, 29, 5), IsBlack);
    const QRectF kind = InkBox(page, QRectF(110, 31, 40, 5), IsBlack);
    const QRectF when = InkBox(page, QRectF(155, 31, 40, 5), IsBlack);
    QVERIFY2(near(name.left(), 19.53) && near(name.top(), rowTop + 0.53), report("name", name));
    QVERIFY2(near(size.right(), 108.43) && near(size.top(), rowTop + 0.53), report("size", size));
    QVERIFY2(near(kind.left(), 111.60) && near(kind.top(), rowTop), report("type", kind));
    QVERIFY2(near(when.right(), 189.66) && near(when.top(), rowTop), report("date", when));
    // Both start with the same capitals: their tops show the offset to a pixel or two.
    QVERIFY2(qAbs(name.top() - kind.top() - 0.53) <= 0.2,
        qPrintable(QString::number(name.top() - kind.top())));
    // Nothing else on the page.
    QVERIFY(InkBox(page, QRectF(0, 37, 209.9, 259.9), IsMarked).isNull());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
