/*
 * Checks the two widgets of the About dialog: a fader that shows lines of text in turn, blending a
 * new one in over the last, and a label that opens a target when clicked. The fader's timing is
 * tested as plain arithmetic, by asking frameAt and nextChangeAfter about a given moment, so no
 * test waits for time to pass. A picture test then drives the fader through a clock held in a
 * local variable and compares its paint with what BlendedImage gives. The label tests look at
 * painted pixels, and send mouse events where hovering or clicking is the subject.
 */
#include "paintedimage.h"
#include "tasurllabel.h"
#include "ttextfader.h"

#include <QDesktopServices>
#include <QPainter>
#include <QtTest>

// Receives what the desktop would open, so a click can be seen without a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept as a list, not as the last value, so that a click which opened its target twice would
    // fail the comparison.
    QList<QUrl> opened;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, so it must stay a slot named "open"
    // that takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Qt Test runs a slot once for each row of the slot with the same name and the suffix _data, so
// the two must be renamed together.
class TestAboutWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void faderFrame_data();
    void faderFrame();
    void faderNextChange_data();
    void faderNextChange();
    void blendedImage_data();
    void blendedImage();
    void faderDrawsTheBlendOverWhatLiesBeneath();
    void linkLooks_data();
    void linkLooks();
    void linkPlacement_data();
    void linkPlacement();
    void linkTextCutAtTheBox();
    void linkClick_data();
    void linkClick();
};

namespace {

// The settings of the About dialog: 25 steps of 30 ms, then 1250 ms standing, so a line
// changes every 24 * 30 + 1250 = 1970 ms; the first line comes at 30 ms.
constexpr qint64 First = 30;
// Holds for steps of 4 percent alone: the rows that fade by 30 percent work with 1340 ms instead.
constexpr qint64 Period = 1970;

QStringList NumberedLines(int count)
{
    QStringList lines;
    for (int line = 1; line <= count; ++line)
        lines << QStringLiteral("Ligne %1").arg(line);
    return lines;
}

// The first row from the top that holds any ink, or -1.
int InkTop(const QImage &image)
{
    // Going row by row makes the first hit the topmost one. Alpha above 0 is enough, so the faint
    // edge of a smoothed letter counts as ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return y;
    return -1;
}

} // namespace

// Fixes the font for the whole run: linkPlacement has limits in pixels that suit a text of 16
// pixels and would fail with a desktop font of another size.
void TestAboutWidgets::initTestCase()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    QApplication::setFont(font);
}

// Lines are numbered from 0, with -1 for none. The times must be qint64, as Qt Test refuses a
// value whose type is not the column's; First and Period bring that type with them, a bare number
// needs the cast.
void TestAboutWidgets::faderFrame_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("fadeStep");
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("progress");

    QTest::newRow("empty at creation") << 9 << 4 << 0 << qint64(0) << -1 << -1 << 100;
    QTest::newRow("empty until the first tick") << 9 << 4 << 0 << First - 1 << -1 << -1 << 100;
    QTest::newRow("first step comes with the first line") << 9 << 4 << 0 << First << 0 << -1 << 4;
    QTest::newRow("second step one fade delay later") << 9 << 4 << 0 << First + 30 << 0 << -1 << 8;
    // 719 / 30 is 23 whole steps after the first, so this is step 24, at 24 * 4 = 96 percent, in
    // its last millisecond.
    QTest::newRow("last step still fading") << 9 << 4 << 0 << First + 719 << 0 << -1 << 96;
    QTest::newRow("fully shown after 25 steps") << 9 << 4 << 0 << First + 720 << 0 << -1 << 100;
    QTest::newRow("stands for the line delay")
        << 9 << 4 << 0 << First + Period - 1 << 0 << -1 << 100;
    QTest::newRow("second line fades in over the first")
        << 9 << 4 << 0 << First + Period << 1 << 0 << 4;
    QTest::newRow("ninth line fully shown")
        << 9 << 4 << 0 << First + 8 * Period + 720 << 8 << 7 << 100;
    QTest::newRow("first line again over the ninth")
        << 9 << 4 << 0 << First + 9 * Period << 0 << 8 << 4;
    QTest::newRow("endless: the tenth pass goes on")
        << 9 << 4 << 0 << First + 90 * Period + 30 << 0 << 8 << 8;
    // 30 percent steps: 30, 60, 90, then 100; four steps, so a line changes every
    // 3 * 30 + 1250 = 1340 ms.
    QTest::newRow("step not dividing 100 ends at 100")
        << 2 << 30 << 0 << First + 90 << 0 << -1 << 100;
    QTest::newRow("step not dividing 100, third step")
        << 2 << 30 << 0 << First + 60 << 0 << -1 << 90;
    QTest::newRow("one pass then stopped on the last line")
        << 2 << 30 << 1 << First + 1340 * 5 << 1 << 0 << 100;
    QTest::newRow("one pass, last line still fading")
        << 2 << 30 << 1 << First + 1340 << 1 << 0 << 30;
    // An empty list has no line to count round, so the moment asked about must not matter: 5000 ms
    // lies well past the first tick.
    QTest::newRow("no lines, nothing shown") << 0 << 4 << 0 << qint64(5000) << -1 << -1 << 100;
}

// Sets neither the delay between steps nor the standing time, so the expected moments rest on the
// fader's defaults of 30 and 1250 ms.
void TestAboutWidgets::faderFrame()
{
    QFETCH(int, lineCount);
    QFETCH(int, fadeStep);
    QFETCH(int, repeatCount);
    QFETCH(qint64, elapsed);
    QFETCH(int, line);
    QFETCH(int, previous);
    QFETCH(int, progress);
    TTextFader fader;
    fader.Lines = NumberedLines(lineCount);
    fader.FadeStep = fadeStep;
    fader.RepeatCount = repeatCount;
    const TFaderFrame frame = fader.frameAt(elapsed);
    QCOMPARE(frame.Line, line);
    QCOMPARE(frame.Progress, progress);
    // At 100 percent the previous line adds nothing to the picture, so its value is left open
    // there.
    if (progress < 100)
        QCOMPARE(frame.Previous, previous);
}

// The answer is a delay counted from the moment asked about, not a point in time; -1 says that no
// change will come.
void TestAboutWidgets::faderNextChange_data()
{
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<qint64>("next");
    QTest::newRow("before the first line") << 0 << qint64(0) << First;
    // The second step began at First + 30 and the third is due at First + 60, which leaves 15 ms.
    QTest::newRow("between two steps") << 0 << First + 45 << qint64(15);
    QTest::newRow("one millisecond before full") << 0 << First + 719 << qint64(1);
    QTest::newRow("fully shown: the next line") << 0 << First + 720 << qint64(1250);
    // The next line is due at First + 1970, so 970 ms are left.
    QTest::newRow("standing") << 0 << First + 1000 << qint64(970);
    QTest::newRow("ninth line standing: the first comes next")
        << 0 << First + 8 * Period + 1000 << qint64(970);
    QTest::newRow("stopped after its passes") << 1 << First + 9 * Period << qint64(-1);
}

// Checks the announced delay against frameAt as well as against the table, so the two calculations
// cannot drift apart. FadeStep is left at its default, which has to be 4 for these rows.
void TestAboutWidgets::faderNextChange()
{
    QFETCH(int, repeatCount);
    QFETCH(qint64, elapsed);
    QFETCH(qint64, next);
    TTextFader fader;
    fader.Lines = NumberedLines(9);
    fader.RepeatCount = repeatCount;
    QCOMPARE(fader.nextChangeAfter(elapsed), next);
    // Nothing changes before the moment announced.
    if (next > 1)
        QCOMPARE(fader.frameAt(elapsed + next - 1), fader.frameAt(elapsed));
    // The frame must differ at the very moment announced: a delay one millisecond short would wake
    // the fader for nothing. With -1 there is no such moment to look at.
    if (next > 0)
        QVERIFY(!(fader.frameAt(elapsed + next) == fader.frameAt(elapsed)));
}

void TestAboutWidgets::blendedImage_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("after");
    QTest::addColumn<int>("percent");
    QTest::addColumn<uint>("blended");
    // Premultiplied ARGB; each channel is (after * percent + before * (100 - percent) + 50)
    // / 100.
    QTest::newRow("no progress shows the old line")
        << 0xff000000u << 0x00000000u << 0 << 0xff000000u;
    QTest::newRow("full progress shows the new line")
        << 0xff000000u << 0x00000000u << 100 << 0x00000000u;
    // The alpha is (255 * 4 + 0 * 96 + 50) / 100 = 1070 / 100 = 10, or 0x0a.
    QTest::newRow("first step of ink over blank") << 0x00000000u << 0xff000000u << 4 << 0x0a000000u;
    QTest::newRow("last step leaves a trace of the old ink")
        << 0xff000000u << 0x00000000u << 96 << 0x0a000000u;
    // Red and blue are each (255 * 50 + 50) / 100 = 128, or 0x80, where plain truncation would
    // give 127. Alpha stays at 255.
    QTest::newRow("halfway between two colours rounds half up")
        << 0xff0000ffu << 0xffff0000u << 50 << 0xff800080u;
    // Alpha is (64 * 25 + 128 * 75 + 50) / 100 = 112, or 0x70, and each colour is (64 * 25 + 50) /
    // 100 = 16, or 0x10.
    QTest::newRow("half-covered pixels mix as they are")
        << 0x80000000u << 0x40404040u << 25 << 0x70101010u;
}

void TestAboutWidgets::blendedImage()
{
    QFETCH(uint, before);
    QFETCH(uint, after);
    QFETCH(int, percent);
    QFETCH(uint, blended);
    // For this format fill stores the number as it stands and pixel returns it unconverted, so the
    // table's premultiplied values can be compared directly.
    QImage old(2, 1, QImage::Format_ARGB32_Premultiplied);
    old.fill(before);
    QImage now(2, 1, QImage::Format_ARGB32_Premultiplied);
    now.fill(after);
    const QImage mixed = BlendedImage(old, now, percent);
    QCOMPARE(mixed.size(), now.size());
    // Compared as hexadecimal text so that a failure prints the channels readably. Both pixels are
    // checked, to see that the blend runs over the full width.
    QCOMPARE(QString::number(mixed.pixel(0, 0), 16), QString::number(blended, 16));
    QCOMPARE(QString::number(mixed.pixel(1, 0), 16), QString::number(blended, 16));
}

void TestAboutWidgets::faderDrawsTheBlendOverWhatLiesBeneath()
{
    QWidget ground;
    ground.resize(349, 25);
    QPalette red = ground.palette();
    red.setColor(QPalette::Window, Qt::red);
    ground.setPalette(red);
    ground.setAutoFillBackground(true);
    auto *fader = new TTextFader(&ground);
    fader->setGeometry(ground.rect());
    fader->Lines = {QStringLiteral("Première ligne"), QStringLiteral("Seconde ligne, plus longue")};
    // The fader reads this variable through the clock below, so assigning to it moves the fader in
    // time.
    qint64 now = 0;
    fader->setClock([&now] { return now; });

    // Before the first line the fader draws nothing: the ground shows through everywhere.
    QImage grounded = ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QImage's comparison fails on differing formats, hence RGB32 on both sides.
    QImage allRed(ground.size(), QImage::Format_RGB32);
    allRed.fill(Qt::red);
    QCOMPARE(grounded, allRed);
    QCOMPARE(InkTop(Painted(*fader)), -1);

    now = First + 720; // the first line alone
    const QImage first = Painted(*fader);
    QVERIFY(InkTop(first) >= 0);
    // Red must still show between the letters: the fader paints text and no background of its own.
    QVERIFY(
        HasColour(ground.grab().toImage().convertToFormat(QImage::Format_RGB32), qRgb(255, 0, 0)));
    now = First + Period + 720; // the second line alone
    const QImage second = Painted(*fader);
    // If both lines painted the same picture, the blends below would prove nothing.
    QVERIFY(first != second);

    // The first, a middle and the last step before the line is full. Step 10 starts 9 * 30 = 270
    // ms after the line change and stands at 40 percent.
    for (int step : {1, 10, 24}) {
        now = First + Period + (step - 1) * 30;
        QCOMPARE(fader->frame().Progress, step * 4);
        QCOMPARE(Painted(*fader), BlendedImage(first, second, step * 4));
    }
}

void TestAboutWidgets::linkLooks_data()
{
    QTest::addColumn<QColor>("hoverColour");
    QTest::newRow("maroon") << QColor(0x80, 0, 0);
    QTest::newRow("navy") << QColor(0, 0, 0x80);
}

void TestAboutWidgets::linkLooks()
{
    QFETCH(QColor, hoverColour);
    QWidget window;
    // The label covers 20 to 219 across and 40 to 57 down, so the window leaves room for a pointer
    // position outside it.
    window.resize(300, 100);
    auto *link = new TAsUrlLabel(&window);
    link->setGeometry(20, 40, 200, 18);
    // The same text in both looks leaves font and colour as the differences to be seen.
    link->Caption = link->HoverCaption = QStringLiteral("listorama@example.org");
    QFont plain(QStringLiteral("Liberation Sans"));
    plain.setPixelSize(16);
    link->setFont(plain);
    link->HoverFont = plain;
    link->HoverFont.setUnderline(true);
    link->HoverFontColor = hoverColour;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect box = link->geometry();

    QTest::mouseMove(&window, QPoint(100, 48));
    // Hovering is noticed through the event loop, so the state is waited for.
    QTRY_VERIFY(link->hovered());
    const QImage hovered = Painted(*link);
    QVERIFY2(HasLineOf(hovered, hoverColour.rgb(), 100), "no underline in the hover colour");
    // No black may remain: the hover look replaces the plain one and is not painted over it.
    QVERIFY(!HasColour(hovered, qRgb(0, 0, 0)));
    QCOMPARE(link->geometry(), box);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseMove(&window, QPoint(100, 90));
    QTRY_VERIFY(!link->hovered());
    const QImage plainLook = Painted(*link);
    QVERIFY(HasColour(plainLook, qRgb(0, 0, 0)));
    QVERIFY(!HasColour(plainLook, hoverColour.rgb()));
    QVERIFY(!HasLineOf(plainLook, qRgb(0, 0, 0), 100));
    QCOMPARE(link->geometry(), box);
}

void TestAboutWidgets::linkPlacement_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<bool>("atTop");
    QTest::newRow("top") << int(Qt::AlignTop) << true;
    QTest::newRow("centre") << int(Qt::AlignVCenter) << false;
}

void TestAboutWidgets::linkPlacement()
{
    QFETCH(int, placement);
    QFETCH(bool, atTop);
    TAsUrlLabel link;
    link.resize(200, 60);
    link.Caption = QStringLiteral("Ab");
    link.Layout = Qt::Alignment(placement);
    const int top = InkTop(Painted(link));
    // Must come first: a blank picture gives -1, which would pass the test for "top" below.
    QVERIFY(top >= 0);
    // A 16-pixel text stands in the top fifth of a 60-pixel box, or about its middle.
    QVERIFY2(atTop ? top < 12 : top > 18 && top < 30, qPrintable(QString::number(top)));
}

void TestAboutWidgets::linkTextCutAtTheBox()
{
    TAsUrlLabel link;
    link.resize(60, 18);
    link.Caption = QStringLiteral("MMMMMMMMMMMMMMMMMMMM");
    const QImage drawn = Painted(link);
    // Cut, not elided: ink runs on to the box's last columns.
    bool inkAtEdge = false;
    // Looks at the column before the last, which is 58 in a picture 60 wide; twenty capitals are
    // far wider than that.
    for (int y = 0; y < drawn.height(); ++y)
        inkAtEdge = inkAtEdge || qAlpha(drawn.pixel(drawn.width() - 2, y)) > 0;
    QVERIFY(inkAtEdge);
    QCOMPARE(link.size(), QSize(60, 18));
}

void TestAboutWidgets::linkClick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("opened");
    QTest::newRow("left click opens the trimmed target")
        << int(Qt::LeftButton) << QStringLiteral("mailto:listorama@example.org");
    QTest::newRow("right click opens nothing") << int(Qt::RightButton) << QString();
}

void TestAboutWidgets::linkClick()
{
    QFETCH(int, button);
    QFETCH(QString, opened);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    TAsUrlLabel link;
    link.resize(200, 18);
    link.Caption = QStringLiteral("listorama@example.org");
    link.Url = QStringLiteral("  mailto:listorama@example.org \t");
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::MouseButton(button), {}, QPoint(10, 9));
    // Handlers are registered for the whole process and the recorder is local, so this comes
    // before the checks, which return at once when they fail.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    if (opened.isEmpty())
        QVERIFY(recorder.opened.isEmpty());
    else
        QCOMPARE(recorder.opened, QList<QUrl> {QUrl(opened)});
}

QTEST_MAIN(TestAboutWidgets)
#include "tst_aboutwidgets.moc"
