/*
 * Tests the status bar, the gradient panel and the clickable image through their public state and
 * through grabbed pixels. The clock tests let the event loop run until the bar's text changes,
 * then compare it with the current time, allowing one second of lag. The drawing tests render a
 * widget to an image and measure it: InkColumns finds where text stands in the status bar, while
 * the panel's colours are sampled directly. Each test builds its own widget, so they share no
 * state.
 */
#include "localedatetime.h"
#include "modalanswers.h"
#include "t_estatusbar.h"
#include "tapplication.h"
#include "tgpanel.h"
#include "timage.h"

#include <QtTest>

#include <stdexcept>

namespace {

// The ink of a grabbed widget: the columns holding pixels clearly darker than its background.
QVector<int> InkColumns(const QImage &image, int from, int to)
{
    // Columns are image coordinates in ascending order, from included and to excluded, so first()
    // and last() bound the ink. The result is empty when nothing dark is found.
    QVector<int> columns;
    // Everything is measured against this one pixel, so it must lie on bare background, not on
    // text.
    const QRgb background = image.pixel(image.width() / 2, 1);
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The margin of 60 ignores faint shading: on a background of grey 240, a pixel counts
            // below 180.
            if (qGray(image.pixel(x, y)) + 60 < qGray(background)) {
                columns.append(x);
                // One dark pixel is enough; going on would add the same column twice.
                break;
            }
        }
    }
    return columns;
}

} // namespace

class TestPanels : public QObject
{
    Q_OBJECT
private slots:

    void statusBarClockBlankBeforeFirstTick();
    void statusBarClockReadsDateAndTime();
    void statusBarClockFollowsSeconds();
    void statusBarSections();

    void gradientPanel();
    void imageClicks_data();
    void imageClicks();
};

void TestPanels::statusBarClockBlankBeforeFirstTick()
{
    TEStatusBar bar;
    // No events have been processed since construction, so a clock driven by the event loop cannot
    // have ticked yet.
    QCOMPARE(bar.dateText(), QString());
    QCOMPARE(bar.timeText(), QString());
    QCOMPARE(bar.Caption(), QString());
}

void TestPanels::statusBarClockReadsDateAndTime()
{
    TEStatusBar bar;
    // Processes events while it waits. The bar is never shown here, so the clock has to run in a
    // hidden bar too.
    QTRY_VERIFY(!bar.timeText().isEmpty());
    const QDateTime now = QDateTime::currentDateTime();
    // The tick may lie in the second before this reading.
    QVERIFY2(bar.timeText() == LongTimeText(now.time())
            || bar.timeText() == LongTimeText(now.time().addSecs(-1)),
        qPrintable(bar.timeText()));
    // Matters at midnight: if the tick came at 23:59:59 and now is 00:00:00, the bar rightly still
    // shows yesterday's date.
    QVERIFY2(bar.dateText() == ShortDateText(now.date())
            || bar.dateText() == ShortDateText(now.addSecs(-1).date()),
        qPrintable(bar.dateText()));
}

void TestPanels::statusBarClockFollowsSeconds()
{
    TEStatusBar bar;
    QTRY_VERIFY(!bar.timeText().isEmpty());
    // Two changes, not one, show that the clock goes on after its first update.
    for (int change = 0; change < 2; ++change) {
        const QString before = bar.timeText();
        QTRY_VERIFY(bar.timeText() != before);
        const QTime now = QTime::currentTime();
        QVERIFY2(
            bar.timeText() == LongTimeText(now) || bar.timeText() == LongTimeText(now.addSecs(-1)),
            qPrintable(bar.timeText()));
    }
    // Between two changes of second the clock waits; it never spins on a 0 ms timer.
    auto *clock = bar.findChild<QTimer *>();
    // A single-shot timer still active after several ticks has been started again after each of
    // them.
    QVERIFY(clock->isActive());
    QVERIFY(clock->isSingleShot() && clock->interval() > 0);
}

void TestPanels::statusBarSections()
{
    TEStatusBar bar;
    bar.resize(794, 25);
    bar.setCaption(QStringLiteral("/home/marie 3 fichier(s)"));
    bar.show();
    // Before the first tick the date and time are blank, and their sections would hold no ink to
    // measure.
    QTRY_VERIFY(!bar.timeText().isEmpty());
    const QImage image = bar.grab().toImage();
    const int width = image.width();
    const int section = TEStatusBar::SectionWidth;

    const QVector<int> date = InkColumns(image, 0, section);
    // The bar is cut into date at the left, time at the right and caption between, each searched
    // apart so that ink in one cannot stand in for another.
    const QVector<int> time = InkColumns(image, width - section, width);
    const QVector<int> caption = InkColumns(image, section, width - section);
    QVERIFY(!date.isEmpty() && !time.isEmpty() && !caption.isEmpty());
    // The caption stands centred in the whole bar.
    const int captionMiddle = (caption.first() + caption.last() + 1) / 2;
    // In a bar 794 wide the middle is 397, so 395 to 399 passes.
    QVERIFY2(qAbs(captionMiddle - width / 2) <= 2, qPrintable(QString::number(captionMiddle)));
    // Without a caption, nothing is drawn between the two sections.
    bar.setCaption(QString());
    QVERIFY(InkColumns(bar.grab().toImage(), section, width - section).isEmpty());
}

void TestPanels::gradientPanel()
{
    TGPanel panel;
    panel.resize(794, 57);
    const QImage image = panel.grab().toImage();
    const int middle = image.height() / 2;
    const QColor face = panel.palette().color(QPalette::Button);
    // Allows 3 levels per channel, as the sampled pixels lie slightly inside the gradient's ends.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3
            && qAbs(a.blue() - b.blue()) <= 3;
    };
    // Sampled two pixels in from the edge, clear of the frame, as is the matching point on the
    // right.
    QVERIFY(near(image.pixelColor(2, middle), Qt::white));
    QVERIFY(near(image.pixelColor(image.width() - 3, middle), face));
    // From white to the face colour, left to right, never lighter again.
    for (int x = 3; x < image.width() - 2; ++x)
        QVERIFY(qGray(image.pixel(x, middle)) <= qGray(image.pixel(x - 1, middle)));
    // The thin raised frame: shade along the bottom and right edges.
    QVERIFY(qGray(image.pixel(400, image.height() - 1)) < qGray(image.pixel(400, middle)));
    QVERIFY(qGray(image.pixel(image.width() - 1, middle))
        < qGray(image.pixel(image.width() - 3, middle)));
}

void TestPanels::imageClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left click") << Qt::LeftButton << QPoint(16, 16) << 1;
    QTest::newRow("right click") << Qt::RightButton << QPoint(16, 16) << 0;
    // The picture is 32 wide, so x = 40 lies past its last column, 31.
    QTest::newRow("released beside the picture") << Qt::LeftButton << QPoint(40, 16) << 0;
}

void TestPanels::imageClicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(int, clicks);
    TImage image;
    image.resize(32, 32);
    image.show();
    // The spy must be connected before the click, since it counts just the signals sent after it
    // is made.
    QSignalSpy clicked(&image, &TImage::clicked);
    // Sends the press and the release to the image, both at the same point.
    QTest::mouseClick(&image, button, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), clicks);
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestPanels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panels.moc"
