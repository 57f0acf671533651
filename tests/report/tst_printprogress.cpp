// The box a long print shows: when it comes (read from a clock of the test's, never waited
// for), what it says, and its Annuler, which stops the pages.

#include "pdffile.h"
#include "reporttesting.h"
#include "tprintprogressbox.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Runs an action on the box the moment it is shown, with what it says then.
class OnShow : public QObject
{
public:
    OnShow(QWidget *box, std::function<void()> action)
        : m_box(box)
        , m_action(std::move(action))
    {
        box->installEventFilter(this);
    }

    QString shownWith;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::Show && shownWith.isEmpty()) {
            shownWith = qobject_cast<TPrintProgressBox *>(m_box)->text();
            if (m_action)
                m_action();
        }
        return false;
    }

private:
    QWidget *m_box;
    std::function<void()> m_action;
};

// 45 rows a page: 200 rows make 5 pages.
constexpr int Rows = 200;

} // namespace

class TestPrintProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pacing_data();
    void pacing();
    void annulerStopsThePages();
    void texts();
    void aSecondBoxHandsTheReportBack();

private:
    QTemporaryDir m_dir;
};

void TestPrintProgress::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPrintProgress::pacing_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("shownWith");
    // The clock moves by the step each time the box reads it: once when it is made, then once a
    // page until it is shown.
    QTest::newRow("a print of a second shows nothing") << 200 << "";
    QTest::newRow("past a second, the box comes") << 250 << "Page 5 sur 5";
    QTest::newRow("at the page that passes the second") << 400 << "Page 3 sur 5";
    QTest::newRow("a slow first page shows it at once") << 2000 << "Page 1 sur 5";
}

void TestPrintProgress::pacing()
{
    QFETCH(int, step);
    QFETCH(QString, shownWith);
    QWidget window;
    ReportFixture fixture(Rows);
    qint64 now = 0;
    TPrintProgressBox box(fixture.report, &window, [&] { return now += step; });
    const OnShow shown(&box, {});
    PrintTo(fixture.report, m_dir.filePath(QStringLiteral("pacing.pdf")));

    QCOMPARE(shown.shownWith, shownWith);
    QCOMPARE(box.isVisible(), !shownWith.isEmpty());
    QCOMPARE(box.text(), QStringLiteral("Page 5 sur 5"));
    QCOMPARE(PdfFile(m_dir.filePath(QStringLiteral("pacing.pdf"))).pages(), 5);
}

void TestPrintProgress::annulerStopsThePages()
{
    QWidget window;
    ReportFixture fixture(Rows);
    qint64 now = 0;
    TPrintProgressBox box(fixture.report, &window, [&] { return now += 600; });
    // Shown at page 2; its own button is clicked, as a user would.
    const OnShow shown(&box, [&] { QTest::mouseClick(box.cancelButton(), Qt::LeftButton); });
    const QString path = m_dir.filePath(QStringLiteral("annuler.pdf"));
    PrintTo(fixture.report, path);

    QCOMPARE(shown.shownWith, QStringLiteral("Page 2 sur 5"));
    QVERIFY(!fixture.report.isPrinting());
    QCOMPARE(box.text(), QStringLiteral("Annulation de l'impression…"));
    QVERIFY(!box.cancelButton()->isEnabled());
    // No page is made after the one under way.
    QCOMPARE(PdfFile(path).pages(), 2);
    // Once the box is gone, the report prints whole again, with nothing told.
    {
        TPrintProgressBox next(fixture.report, &window, [] { return 0; });
    }
    PrintTo(fixture.report, path);
    QCOMPARE(PdfFile(path).pages(), 5);
}

void TestPrintProgress::texts()
{
    QWidget window;
    ReportFixture fixture(3);
    TPrintProgressBox box(fixture.report, &window, [] { return 0; });
    QCOMPARE(box.windowTitle(), QStringLiteral("Impression en cours"));
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("Annuler"));
    QCOMPARE(box.text(), QStringLiteral("Recherche de l'imprimante…"));
    const struct
    {
        TQRProgress where;
        const char *text;
    } said[] = {
        {{TQRPrintStage::FindingPrinter, 0, 0}, "Recherche de l'imprimante…"},
        {{TQRPrintStage::MakingPages, 7, 21277}, "Page 7 sur 21277"},
        {{TQRPrintStage::MakingPages, 7, 0}, "Page 7"},
        {{TQRPrintStage::Sending, 21277, 21277}, "Envoi à l'imprimante…"},
    };
    for (const auto &one : said) {
        fixture.report.OnProgress(one.where);
        QCOMPARE(box.text(), QString::fromUtf8(one.text));
    }
    QVERIFY(!box.isVisible());
}

void TestPrintProgress::aSecondBoxHandsTheReportBack()
{
    // Imprimer confirmed during a print makes a box of its own for a print that does nothing:
    // the first box goes on following its print.
    QWidget window;
    ReportFixture fixture(3);
    TPrintProgressBox first(fixture.report, &window, [] { return 0; });
    {
        TPrintProgressBox second(fixture.report, &window, [] { return 0; });
        fixture.report.OnProgress({TQRPrintStage::MakingPages, 1, 2});
        QCOMPARE(second.text(), QStringLiteral("Page 1 sur 2"));
    }
    fixture.report.OnProgress({TQRPrintStage::MakingPages, 2, 2});
    QCOMPARE(first.text(), QStringLiteral("Page 2 sur 2"));
}

QTEST_MAIN(TestPrintProgress)
#include "tst_printprogress.moc"
