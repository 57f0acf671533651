#include "t_estatusbar.h"

#include <QtTest>

namespace {

constexpr QSize BarSize(794, 25);
const QDateTime StoppedTime(QDate(2011, 3, 15), QTime(14, 22, 8, 500));

// A folder path of exactly 300 characters under the home folder.
QString LongPath()
{
    QString path = QStringLiteral("/home/anne");
    while (path.size() < 300)
        path += QStringLiteral("/dossier-%1").arg(path.size());
    path.truncate(299);
    return path + QLatin1Char('z');
}

// The columns in which something is drawn over the bar's ground, left to right.
QPair<int, int> InkColumns(const QImage &image, QRgb ground)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

} // namespace

class TestStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captionStaysBetweenTheSections_data();
    void captionStaysBetweenTheSections();
    void stoppedClockShowsItsTime();
    void progressDrawnInTheCaptionsPlace();
};

void TestStatusBar::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestStatusBar::captionStaysBetweenTheSections_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short path, shown whole") << QStringLiteral("/home/anne 12 fichier(s)") << false;
    QTest::newRow("300-character path, shortened in its middle")
        << LongPath() + QStringLiteral(" 12 fichier(s)") << true;
}

void TestStatusBar::captionStaysBetweenTheSections()
{
    QFETCH(QString, caption);
    QFETCH(bool, shortened);
    const auto stopped = [] { return StoppedTime; };
    TEStatusBar reference;
    reference.resize(BarSize);
    reference.setClock(stopped);
    reference.setCaption(QStringLiteral("/tmp 0 fichier(s)"));
    TEStatusBar bar;
    bar.resize(BarSize);
    bar.setClock(stopped);
    bar.setCaption(caption);

    QCOMPARE(bar.Caption(), caption);
    QCOMPARE(bar.toolTip(), caption);
    const QString shown = bar.shownCaption();
    const int room = BarSize.width() - 2 * TEStatusBar::SectionWidth;
    const int width = bar.fontMetrics().horizontalAdvance(shown);
    QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 pixels wide").arg(width)));
    if (shortened) {
        // The beginning and the end of the caption, the count included, around one "…"; it
        // takes the room: one more character would not fit.
        const int cut = shown.indexOf(QChar(0x2026));
        QVERIFY2(cut > 0 && shown.count(QChar(0x2026)) == 1, qPrintable(shown));
        QVERIFY2(caption.startsWith(shown.left(cut)), qPrintable(shown));
        QVERIFY2(caption.endsWith(shown.mid(cut + 1)), qPrintable(shown));
        QVERIFY2(shown.startsWith(QLatin1String("/home/anne/dossier-")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QLatin1String("z 12 fichier(s)")), qPrintable(shown));
        QVERIFY(width + bar.fontMetrics().horizontalAdvance(QLatin1Char('W')) > room);
    } else {
        QCOMPARE(shown, caption);
    }

    // Outside the room between the sections, the bar is drawn as with a short caption: the
    // date and the time stand whole and untouched.
    const QImage seen = bar.grab().toImage();
    const QImage expected = reference.grab().toImage();
    const QRect dateSection(0, 0, TEStatusBar::SectionWidth, BarSize.height());
    const QRect timeSection(BarSize.width() - TEStatusBar::SectionWidth, 0,
        TEStatusBar::SectionWidth, BarSize.height());
    QCOMPARE(seen.copy(dateSection), expected.copy(dateSection));
    QCOMPARE(seen.copy(timeSection), expected.copy(timeSection));

    // The text drawn spans the shown caption's width, centred in the room.
    const QRect between(TEStatusBar::SectionWidth, 0, room, BarSize.height());
    const QPair<int, int> ink = InkColumns(seen.copy(between), seen.pixel(between.left(), 0));
    const int margin = (room - width) / 2;
    QVERIFY2(qAbs(ink.first - margin) <= 2 && qAbs(room - 1 - ink.second - margin) <= 2,
        qPrintable(
            QStringLiteral("ink from %1 to %2 of %3").arg(ink.first).arg(ink.second).arg(room)));
}

void TestStatusBar::stoppedClockShowsItsTime()
{
    TEStatusBar bar;
    bar.setClock([] { return StoppedTime; });
    QCOMPARE(bar.dateText(), QStringLiteral("15/03/2011"));
    QCOMPARE(bar.timeText(), QStringLiteral("14:22:08"));
}

// A task's progress is drawn where the caption was, as a caption of that text would be, while the
// caption, its tooltip and what a screen reader reads stay; once cleared, the caption is drawn
// again.
void TestStatusBar::progressDrawnInTheCaptionsPlace()
{
    const QString caption = QStringLiteral("/home/anne 1000000 fichier(s)");
    const QString progress = QStringLiteral("Écriture en cours : 42 %…");
    const auto drawn = [](const QString &caption, const QString &progress) {
        TEStatusBar bar;
        bar.resize(BarSize);
        bar.setClock([] { return StoppedTime; });
        bar.setCaption(caption);
        bar.setProgress(progress);
        return bar.grab().toImage();
    };
    TEStatusBar bar;
    bar.resize(BarSize);
    bar.setClock([] { return StoppedTime; });
    bar.setCaption(caption);
    bar.setProgress(progress);
    QCOMPARE(bar.grab().toImage(), drawn(progress, QString()));
    QCOMPARE(bar.Caption(), caption);
    QCOMPARE(bar.toolTip(), caption);
    QCOMPARE(bar.wholeText(), caption + QStringLiteral(" 15/03/2011 14:22:08"));
    bar.setProgress(QString());
    QCOMPARE(bar.grab().toImage(), drawn(caption, QString()));
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
