#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <vector>

// The locale's short date format and long time format without the zone, written at the end of a
// caller's text. QLocale makes a text of its own each time, several times slower, too slow for
// a listing's hundred thousand rows: the locale's patterns are read once into steps that write
// the fields' digits themselves (the figures are in docs/performance.md). A pattern or a locale
// whose text the steps cannot match exactly (names of months or days, digits other than 0 to 9)
// is written by QLocale.
//
// Nothing changes after construction: one instance may serve several threads at once.
class TDateTimeFormat
{
public:
    explicit TDateTimeFormat(const QLocale &locale = QLocale());

    // Appends the short date format, as in 15/03/2011 with French settings; nothing for a date
    // that the format cannot write right: before the year 1 or after 9999.
    void appendDate(const QDate &date, QString &out) const;
    // Appends the long time format without the time zone, as in 14:22:08 with French settings.
    void appendTime(const QTime &time, QString &out) const;
    // The same from the fields' numbers (a valid date of the proleptic Gregorian calendar, the
    // year counted as astronomers do, 0 before 1; a valid time): no QDate or QTime is made
    // where the steps write them, a listing's every row.
    void appendDate(int year, int month, int day, QString &out) const;
    void appendTime(int hour, int minute, int second, QString &out) const;
    // Whether both formats are written by the steps, rather than by QLocale.
    bool writesBySteps() const { return m_date.fast && m_time.fast; }

private:
    // What a step writes. The numbers come first: a number's value is found among its date's
    // or time's by its field.
    enum class Field : quint8 {
        Day,
        Month,
        Year, // four digits at least
        ShortYear, // the last two digits
        Hour,
        Hour12, // 12, then 1 to 11, as beside an AM/PM marker
        Minute,
        Second,
        Text,
        AmPm, // the AM text, then the PM text, end to end
        Unwritable, // a field the steps do not write: the pattern is left to QLocale
    };
    static constexpr int NumberFields = int(Field::Text);
    struct Step
    {
        Field field;
        int width = 0; // a number's digits at least, or a text's length (the AM text's)
        int at = 0; // where a text lies in m_texts
        int pmLength = 0;
    };
    // A field of a pattern, and how many of its characters it takes.
    struct Token
    {
        Field field;
        int width;
        qsizetype taken;
    };
    // A pattern read into steps, or left to QLocale where the steps would not match it.
    struct Format
    {
        std::vector<Step> steps;
        qsizetype longest = 0; // the most characters the steps write
        bool fast = false;
    };

    static Token token(QStringView pattern, qsizetype at, bool ofTime, bool twelveHours);
    Format compile(QStringView pattern, bool ofTime);
    void addText(Format &format, QStringView text);
    bool datesMatchLocale() const;
    bool timesMatchLocale() const;
    void writeDate(int year, int month, int day, QString &out) const;
    void writeTime(int hour, int minute, int second, QString &out) const;
    void writeSteps(const Format &format, const int values[], bool afternoon, QString &out) const;

    QLocale m_locale;
    QString m_timePattern;
    QString m_texts; // the literal texts and AM/PM markers of the steps, end to end
    Format m_date;
    Format m_time;
};
