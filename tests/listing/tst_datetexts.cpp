// The date texts of a listing's rows in other locales, and written at the end of a row's text.

#include "tdatetexts.h"

#include <QtTest>

#include <ctime>

namespace {

// Central European time with its summer rule, written out so that no zone file is needed.
const char *const TimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Stands for a row's text up to the date, so that a date text written over it instead of after it
// would show.
const QString Before = QStringLiteral("42 Ko\t");

} // namespace

// A data row's text is asked for in three ways that must agree: TDateTexts::dateText from seconds,
// DateText from a QDateTime, and appendDateText onto a text already there. A long loop then
// compares the first two day by day.
class TestDateTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void appendDateText_data();
    void appendDateText();
    void everyDayOfEightCenturies();
};

void TestDateTexts::initTestCase()
{
    // The data rows hold local times, so the zone is set here, before they are built; tzset makes
    // the C library read TZ again.
    qputenv("TZ", TimeZone);
    tzset();
}

void TestDateTexts::cleanup()
{
    // Runs after each data row, not just after the last one, so that a row's locale never reaches
    // the next test function.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestDateTexts::appendDateText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("lastWrite");
    QTest::addColumn<QString>("text");
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale egyptian(QLocale::Arabic, QLocale::Egypt);
    const QDate day(2011, 3, 15);
    // Seconds are shown in steps of two, rounded down: 9 becomes 8.
    QTest::newRow("French, odd second")
        << french << QDateTime(day, QTime(14, 22, 9)) << "15/03/2011 14:22:08";
    const QDate summerChange(2011, 3, 27);
    // At 2:00 the clocks jump to 3:00: this time and the next row's are only two seconds apart,
    // though their texts differ by an hour.
    QTest::newRow("French, the last second of winter time")
        << french << QDateTime(summerChange, QTime(1, 59, 59)) << "27/03/2011 01:59:58";
    QTest::newRow("French, the first second of summer time")
        << french << QDateTime(summerChange, QTime(3, 0, 1)) << "27/03/2011 03:00:00";
    QTest::newRow("French, midnight") << french << QDateTime(day, QTime(0, 0, 1)) << "15/03/2011";
    QTest::newRow("French, three-digit year")
        << french << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)) << "02/01/0999 03:04:04";
    QTest::newRow("American, afternoon")
        << american << QDateTime(day, QTime(14, 22, 9)) << "3/15/11 2:22:08 PM";
    QTest::newRow("American, midnight shows the date alone")
        << american << QDateTime(day, QTime(0, 0, 1)) << "3/15/11";
    QTest::newRow("American, first step after midnight")
        << american << QDateTime(day, QTime(0, 0, 2)) << "3/15/11 12:00:02 AM";
    QTest::newRow("American, noon")
        << american << QDateTime(day, QTime(12, 0)) << "3/15/11 12:00:00 PM";
    QTest::newRow("Egyptian digits") << egyptian << QDateTime(day, QTime(14, 22, 9))
                                     << QStringLiteral("١٥\u200F/٣\u200F/٢٠١١ ٢:٢٢:٠٨ م");
    // The calendar's edges: leap days of the centuries, the first and last years written.
    QTest::newRow("leap day of 2000")
        << french << QDateTime(QDate(2000, 2, 29), QTime(12, 0)) << "29/02/2000 12:00:00";
    QTest::newRow("1900 has no leap day")
        << french << QDateTime(QDate(1900, 3, 1), QTime(12, 0)) << "01/03/1900 12:00:00";
    QTest::newRow("last day of 2100's February")
        << french << QDateTime(QDate(2100, 2, 28), QTime(23, 0)) << "28/02/2100 23:00:00";
    // The seconds are negative here: 22:59:59 UTC is -3601, which must step down to -3602.
    // Rounding towards zero would give -3600, midnight, and so the wrong day.
    QTest::newRow("before 1970") << french << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59))
                                 << "31/12/1969 23:59:58";
    QTest::newRow("year 1") << french << QDateTime(QDate(1, 1, 1), QTime(12, 0, 3))
                            << "01/01/0001 12:00:02";
    QTest::newRow("year 9999") << french << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))
                               << "31/12/9999 23:59:58";
    // QDate has no year 0, so its year -1 is the one just before year 1. The text expected is
    // empty.
    QTest::newRow("1 BC is not written")
        << french << QDateTime(QDate(-1, 12, 31), QTime(12, 0)) << "";
    QTest::newRow("year 10000 is not written")
        << french << QDateTime(QDate(10000, 1, 1), QTime(12, 0)) << "";
    // This locale's short date has a two-digit year, yet nothing is written: the limit is on the
    // year itself, not on the digits it would take.
    QTest::newRow("year 10000, American")
        << american << QDateTime(QDate(10000, 1, 1), QTime(12, 0)) << "";
}

void TestDateTexts::appendDateText()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, lastWrite);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    const qint64 seconds = lastWrite.toSecsSinceEpoch();
    TDateTexts texts;
    QCOMPARE(texts.dateText(seconds), text);
    QCOMPARE(DateText(lastWrite), text);
    // Written after a row's other texts, then again after itself.
    QString row = Before;
    texts.appendDateText(seconds, row);
    QCOMPARE(row, Before + text);
    // The same second asked again of the same object must add the same text, and leave alone what
    // the row already holds.
    texts.appendDateText(seconds, row);
    QCOMPARE(row, Before + text + text);
}

// The rows' dates are worked out from the day's number: each day's text is the one QDate's
// calendar gives, from 1600 to 2400 (two turns of the leap years' 400-year rule).
void TestDateTexts::everyDayOfEightCenturies()
{
    TDateTexts texts;
    // Starts a week before 1600 and ends a week after 2400, so that both turns of the century are
    // crossed.
    const qint64 first = QDate(1599, 12, 25).toJulianDay();
    const qint64 last = QDate(2401, 1, 7).toJulianDay();
    for (qint64 day = first; day <= last; ++day) {
        // Day 2440588 is 1 January 1970 and gives 43200, noon UTC. In this zone that is 13:00 or
        // 14:00, well inside the same day, so neither the zone nor the summer hour can move the
        // date.
        const qint64 noon = (day - 2440588) * 86400 + 43200;
        const QString made = texts.dateText(noon);
        const QString expected = DateText(QDateTime::fromSecsSinceEpoch(noon));
        // Stops at the first day that differs and names it by its seconds.
        if (made != expected)
            QFAIL(
                qPrintable(QStringLiteral("%1: %2, QDate gives %3").arg(noon).arg(made, expected)));
    }
}

QTEST_APPLESS_MAIN(TestDateTexts)
#include "tst_datetexts.moc"
