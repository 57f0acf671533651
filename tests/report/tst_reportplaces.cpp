#include "pdffile.h"
#include "t_estatusbar.h"
#include "tlistviewmodel.h"
#include "tquickreportredure.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Every text of a three-page report stands where the layout puts it, to a hundredth of a
// millimetre: a band or a control off by a hundredth, or a page position that drifts row
// after row, shows here long before it changes how many rows a page holds.
namespace {

constexpr int Rows = 120;

// The layout, in millimetres from the sheet's top-left corner.
constexpr double Margin = 10;
// Each band moves the position down by its height in whole tenths: 13.49, 8.47 and 5.29 mm.
constexpr double TitleAdvance = 13.5;
constexpr double HeaderAdvance = 8.5;
constexpr double RowAdvance = 5.3;
constexpr double TitleTop = 3.18;
constexpr double CaptionTop = 2.65;
// The name and size texts stand 0.53 mm down in the row, the type and date at its top.
constexpr double NameTop = 0.53;
constexpr double NameLeft = Margin + 9.53;
constexpr double SizeRight = Margin + 71.97 + 26.46;
constexpr double TypeLeft = Margin + 101.60;
constexpr double CaptionDateRight = Margin + 148.17 + 32.01;
constexpr double DateRight = Margin + 148.17 + 31.49;

// Half a hundredth of a millimetre: what the PDF file's own rounding leaves.
constexpr double Within = 0.005;

// Too long for the name column: only "nomNNN avec un texte" and what fits after it prints.
TListItem Row(int i)
{
    const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return {QStringLiteral("nom%1 avec un texte bien trop long pour tenir dans sa colonne.txt")
                .arg(number),
        {QStringLiteral("%1 Ko").arg(i * 37), QStringLiteral("type%1 texte").arg(number),
            QStringLiteral("15/03/2011 14:%1:08").arg(i % 60, 2, 10, QLatin1Char('0'))},
        0};
}

// A word's box in millimetres.
struct Place
{
    QString text;
    QRectF box;
};

QVector<Place> Places(const PdfFile &pdf, int page)
{
    QVector<Place> places;
    for (const PdfFile::Word &word : pdf.wordBoxes(page)) {
        places.append({word.text,
            QRectF(word.box.topLeft() / PdfFile::PointsPerMm,
                word.box.bottomRight() / PdfFile::PointsPerMm)});
    }
    return places;
}

std::optional<Place> Find(const QVector<Place> &places, const QString &text)
{
    for (const Place &place : places) {
        if (place.text == text)
            return place;
    }
    return std::nullopt;
}

// The last word of the line that starts with the word at first.
std::optional<Place> LastOnLine(const QVector<Place> &places, const Place &first, double before)
{
    std::optional<Place> last;
    for (const Place &place : places) {
        if (qAbs(place.box.top() - first.box.top()) < Within && place.box.right() < before
            && (!last || place.box.right() > last->box.right()))
            last = place;
    }
    return last;
}

QString Seen(const char *what, double seen, double wanted)
{
    return QStringLiteral("%1: %2 mm, wanted %3 mm")
        .arg(QString::fromLatin1(what))
        .arg(seen, 0, 'f', 4)
        .arg(wanted, 0, 'f', 4);
}

#define CHECK_AT(what, seen, wanted)                                                               \
    QVERIFY2(qAbs((seen) - (wanted)) <= Within, qPrintable(Seen(what, seen, wanted)))

} // namespace

class TestReportPlaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void page_data();
    void page();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PdfFile> m_pdf;
};

void TestReportPlaces::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TListViewModel list;
    TEStatusBar status;
    status.setCaption(QStringLiteral("/home/utilisateur/Documents %1 fichier(s)").arg(Rows));
    for (int i = 1; i <= Rows; ++i)
        list.addItem(Row(i));
    TQuickReportRedure report(&list, &status);
    const QString path = m_dir.filePath(QStringLiteral("places.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    report.Print(printer);
    m_pdf = std::make_unique<PdfFile>(path);
    QCOMPARE(m_pdf->pages(), 3);
}

void TestReportPlaces::page_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rows");
    QTest::newRow("first page: title, captions, 45 rows") << 1 << 1 << 45;
    QTest::newRow("a later page: captions at the margin, 47 rows") << 2 << 46 << 47;
    QTest::newRow("the last page: the rows left") << 3 << 93 << 28;
}

void TestReportPlaces::page()
{
    QFETCH(int, page);
    QFETCH(int, firstRow);
    QFETCH(int, rows);
    const QVector<Place> places = Places(*m_pdf, page);

    double position = Margin;
    const std::optional<Place> title = Find(places, QStringLiteral("/home/utilisateur/Documents"));
    QCOMPARE(title.has_value(), page == 1);
    if (title) {
        // One line centred on the band, which spans the printable width.
        const std::optional<Place> end = LastOnLine(places, *title, 210);
        QVERIFY(end);
        CHECK_AT("title top", title->box.top(), position + TitleTop);
        CHECK_AT("title centre", (title->box.left() + end->box.right()) / 2, 105);
        position += TitleAdvance;
    }

    const std::optional<Place> fichier = Find(places, QStringLiteral("Fichier"));
    const std::optional<Place> taille = Find(places, QStringLiteral("Taille"));
    const std::optional<Place> type = Find(places, QStringLiteral("Type"));
    const std::optional<Place> modification = Find(places, QStringLiteral("modification"));
    QVERIFY(fichier && taille && type && modification);
    for (const Place &caption : {*fichier, *taille, *type, *modification})
        CHECK_AT("caption top", caption.box.top(), position + CaptionTop);
    CHECK_AT("Fichier left", fichier->box.left(), NameLeft);
    CHECK_AT("Taille right", taille->box.right(), SizeRight);
    CHECK_AT("Type left", type->box.left(), TypeLeft);
    CHECK_AT("caption date right", modification->box.right(), CaptionDateRight);
    position += HeaderAdvance;

    for (int i = firstRow; i < firstRow + rows; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const std::optional<Place> name = Find(places, QStringLiteral("nom") + number);
        const std::optional<Place> kind = Find(places, QStringLiteral("type") + number);
        QVERIFY2(name && kind, qPrintable(number));
        const std::optional<Place> size = LastOnLine(places, *name, TypeLeft);
        const std::optional<Place> date = LastOnLine(places, *kind, 210);
        QVERIFY(size && size->text == QLatin1String("Ko") && date);
        CHECK_AT("name top", name->box.top(), position + NameTop);
        CHECK_AT("name left", name->box.left(), NameLeft);
        CHECK_AT("size right", size->box.right(), SizeRight);
        CHECK_AT("type top", kind->box.top(), position);
        CHECK_AT("type left", kind->box.left(), TypeLeft);
        CHECK_AT("date right", date->box.right(), DateRight);
        position += RowAdvance;
    }
    // The page holds no more rows than that.
    QVERIFY(!Find(places, QStringLiteral("nom%1").arg(firstRow + rows, 3, 10, QLatin1Char('0'))));
}

QTEST_MAIN(TestReportPlaces)
#include "tst_reportplaces.moc"
