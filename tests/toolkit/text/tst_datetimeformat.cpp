// The locale's date and time formats written by steps, against QLocale's own texts.

#include "localedatetime.h"
#include "tdatetimeformat.h"

#include <QtTest>

namespace {

// Locales whose patterns show what the steps must get right, each with its long time pattern
// once the zone is dropped.
struct Sample
{
    const char *name;
    const char *timePattern;
    bool bySteps = true;
};

const Sample Samples[] = {
    {"fr_FR", "HH:mm:ss"}, // the program's own
    {"en_US", "h:mm:ss AP"}, // 12-hour clock, upper-case marker
    {"de_DE", "HH:mm:ss"}, // two-digit years
    {"en_GB", "HH:mm:ss"}, // lower-case am/pm texts, unused
    {"ja_JP", "H時mm分ss秒"},
    {"ar_EG", "h:mm:ss AP", false}, // Arabic-Indic digits, right-to-left marks in the date
    {"my_MM", "HH:mm:ss", false}, // Myanmar digits, the zone first
    {"ko_KR", "AP h시 m분 s초"}, // the marker first, numbers on one digit
    {"el_GR", "h:mm:ss AP"}, // lower-case marker texts, written upper case
    {"gu_IN", "hh:mm:ss AP"}, // 12-hour clock on two digits
    {"bg_BG", "H:mm:ss 'ч'."}, // quoted text in both patterns
    {"fr_CA", "HH 'h' mm 'min' ss 's'"}, // field letters inside quotes
    {"eo_001", "H-'a' 'horo' 'kaj' m:ss"}, // a marker's letter inside quotes only
    {"zh_CN", "HH:mm:ss"}, // the zone first
    {"zh_TW", "Bh:mm:ss"}, // 'h' without a marker counts 0 to 23; 'B' is no field for Qt
    {"ca_ES", "H:mm:ss"}, // the zone in brackets
    {"sq_AL", "h:mm:ss AP"}, // the zone after a comma
    {"be_BY", "HH:mm:ss"}, {"C", "HH:mm:ss", false}, // the month's name in the date
};

QLocale SampleLocale(const Sample &sample)
{
    return QLocale(QString::fromLatin1(sample.name));
}

} // namespace

class TestDateTimeFormat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void appendDate_data();
    void appendDate();
    void appendTime_data();
    void appendTime();
    void knownTexts_data();
    void knownTexts();
    void bySteps_data();
    void bySteps();
};

void TestDateTimeFormat::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestDateTimeFormat::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestDateTimeFormat::appendDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("date");
    const struct
    {
        const char *name;
        QDate date;
    } dates[] = {
        {"an ordinary day", QDate(2011, 3, 15)},
        {"day and month on one digit", QDate(2011, 3, 5)},
        {"day and month on two digits", QDate(1987, 12, 24)},
        {"leap day", QDate(2024, 2, 29)},
        {"first writable year", QDate(1, 1, 1)},
        {"three-digit year", QDate(999, 12, 31)},
        {"first four-digit year", QDate(1000, 1, 1)},
        {"a year ending in 00", QDate(2000, 6, 30)},
        {"last writable year", QDate(9999, 12, 31)},
    };
    for (const Sample &sample : Samples) {
        for (const auto &row : dates)
            QTest::addRow("%s, %s", sample.name, row.name) << SampleLocale(sample) << row.date;
    }
}

void TestDateTimeFormat::appendDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, date);
    // Appended after what the text held, as a row's texts are written one after the other.
    QString text = QStringLiteral("«");
    TDateTimeFormat(locale).appendDate(date, text);
    QCOMPARE(
        text, QStringLiteral("«") + locale.toString(date, locale.dateFormat(QLocale::ShortFormat)));
}

void TestDateTimeFormat::appendTime_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QTime>("time");
    const struct
    {
        const char *name;
        QTime time;
    } times[] = {
        {"midnight", QTime(0, 0)},
        {"a minute past midnight", QTime(0, 1, 2)},
        {"1 am", QTime(1, 0, 8)},
        {"last second of the morning", QTime(11, 59, 59)},
        {"noon", QTime(12, 0)},
        {"half past noon", QTime(12, 30, 45)},
        {"1 pm", QTime(13, 5, 9)},
        {"two-digit afternoon hour", QTime(22, 10, 10)},
        {"last second of the day", QTime(23, 59, 59)},
    };
    for (const Sample &sample : Samples) {
        for (const auto &row : times) {
            QTest::addRow("%s, %s", sample.name, row.name)
                << SampleLocale(sample) << QString::fromUtf8(sample.timePattern) << row.time;
        }
    }
}

void TestDateTimeFormat::appendTime()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, pattern);
    QFETCH(QTime, time);
    QString text = QStringLiteral("«");
    TDateTimeFormat(locale).appendTime(time, text);
    QCOMPARE(text, QStringLiteral("«") + locale.toString(time, pattern));
}

void TestDateTimeFormat::knownTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale egyptian(QLocale::Arabic, QLocale::Egypt);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QTest::newRow("French") << french << QDate(2011, 3, 15) << QTime(14, 22, 8)
                            << "15/03/2011 14:22:08";
    QTest::newRow("French, three-digit year on four")
        << french << QDate(999, 1, 2) << QTime(0, 5, 6) << "02/01/0999 00:05:06";
    QTest::newRow("French, year 1")
        << french << QDate(1, 1, 1) << QTime(7, 0) << "01/01/0001 07:00:00";
    QTest::newRow("American, midnight is 12 AM")
        << american << QDate(2011, 3, 5) << QTime(0, 5, 6) << "3/5/11 12:05:06 AM";
    QTest::newRow("American, noon is 12 PM")
        << american << QDate(2000, 12, 31) << QTime(12, 0) << "12/31/00 12:00:00 PM";
    QTest::newRow("American, 1 pm")
        << american << QDate(999, 1, 2) << QTime(13, 5, 9) << "1/2/99 1:05:09 PM";
    QTest::newRow("Korean, marker first") << korean << QDate(2011, 3, 5) << QTime(13, 5, 9)
                                          << QStringLiteral("11. 3. 5. 오후 1시 5분 9초");
    QTest::newRow("Egyptian digits") << egyptian << QDate(2011, 3, 5) << QTime(13, 5, 9)
                                     << QStringLiteral("٥\u200F/٣\u200F/٢٠١١ ١:٠٥:٠٩ م");
    // The formats have no era and four-digit years: such dates are not written.
    QTest::newRow("year 10000") << french << QDate(10000, 1, 1) << QTime() << "";
    QTest::newRow("1 BC") << french << QDate(-1, 12, 31) << QTime() << "";
    QTest::newRow("no year 0") << french << QDate(0, 1, 1) << QTime() << "";
    QTest::newRow("year 10000, American") << american << QDate(10000, 1, 1) << QTime() << "";
}

void TestDateTimeFormat::knownTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    const TDateTimeFormat format(locale);
    QString written;
    format.appendDate(date, written);
    if (time.isValid()) {
        written += QLatin1Char(' ');
        format.appendTime(time, written);
    }
    QCOMPARE(written, text);
    // The plain functions give the same texts in the default locale.
    QLocale::setDefault(locale);
    const QString dateText = ShortDateText(date);
    QCOMPARE(time.isValid() ? dateText + QLatin1Char(' ') + LongTimeText(time) : dateText, text);
}

void TestDateTimeFormat::bySteps_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("bySteps");
    for (const Sample &sample : Samples)
        QTest::newRow(sample.name) << SampleLocale(sample) << sample.bySteps;
}

// Steps that wrote a text of their own would leave it to QLocale, right but slow: every
// locale with digits 0 to 9 and numbers only is written by the steps.
void TestDateTimeFormat::bySteps()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, bySteps);
    QCOMPARE(TDateTimeFormat(locale).writesBySteps(), bySteps);
}

QTEST_APPLESS_MAIN(TestDateTimeFormat)
#include "tst_datetimeformat.moc"
