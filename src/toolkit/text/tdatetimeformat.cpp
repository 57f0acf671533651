#include "tdatetimeformat.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Qt's long format ends in the zone ("14:22:08 UTC"); the zone is dropped from the pattern
// rather than from the text, since a zone's name may hold blanks. What only framed the zone
// goes with it: its brackets ("H:mm:ss (t)", "APh:mm:ss [t]") and the comma before it
// ("HH:mm:ss, t").
QString LongTimePattern(const QLocale &locale)
{
    // Made once: making it costs more than all the rest of a TDateTimeFormat. Qt compiles it under
    // a lock, so threads may share it.
    static const QRegularExpression zone(QStringLiteral("[\\s,]*[(\\[]?t+[)\\]]?\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return format.trimmed();
}

// The text quoted at pattern[at], as Qt reads it: up to the next lone quote, "''" standing for
// a quote inside the text and for one on its own outside. Moves at past it.
QString QuotedText(QStringView pattern, qsizetype &at)
{
    const QChar quote = QLatin1Char('\'');
    ++at;
    if (at < pattern.size() && pattern[at] == quote) {
        ++at;
        return QString(quote);
    }
    QString text;
    while (at < pattern.size()) {
        if (pattern[at] != quote) {
            text += pattern[at++];
        } else if (at + 1 < pattern.size() && pattern[at + 1] == quote) {
            text += quote;
            at += 2;
        } else {
            ++at;
            break;
        }
    }
    return text;
}

// Whether Qt counts the hours of this time pattern from 1 to 12: an 'a' or 'A' outside quotes.
bool HasAmPm(QStringView pattern)
{
    qsizetype at = 0;
    while (at < pattern.size()) {
        if (pattern[at] == QLatin1Char('\''))
            QuotedText(pattern, at);
        else if (pattern[at++].toLower() == QLatin1Char('a'))
            return true;
    }
    return false;
}

qsizetype RunLength(QStringView pattern, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < pattern.size() && pattern[end] == pattern[at])
        ++end;
    return end - at;
}

// The AM or PM text as Qt writes it for the marker at pattern[at], which is 'a' or 'A' and
// takes the 'p' or 'P' after it: upper case for "A" and "AP", lower case for "a" and "ap",
// the locale's own for "Ap" and "aP".
QString MarkerText(QStringView pattern, qsizetype at, qsizetype taken, const QString &text)
{
    const QChar letter = pattern[at];
    const bool alone = taken == 1;
    if (letter == QLatin1Char('A') && (alone || pattern[at + 1] == QLatin1Char('P')))
        return text.toUpper();
    if (letter == QLatin1Char('a') && (alone || pattern[at + 1] == QLatin1Char('p')))
        return text.toLower();
    return text;
}

// Writes a value of 0 to 9999 (a year of the formats, or a smaller field) on at least width
// digits.
QChar *WriteNumber(QChar *to, int value, int width)
{
    const int count
        = std::max(width, value >= 100 ? (value >= 1000 ? 4 : 3) : (value >= 10 ? 2 : 1));
    for (int at = count - 1; at >= 0; --at) {
        to[at] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
    return to + count;
}

QChar *WriteText(QChar *to, const QString &texts, int at, int length)
{
    return std::copy_n(texts.constData() + at, length, to);
}

} // namespace

// The field that starts at pattern[at], outside quotes. Any letter that is not a field of a
// date in a date pattern, or of a time in a time pattern, stands for itself, as for QLocale.
TDateTimeFormat::Token TDateTimeFormat::token(
    QStringView pattern, qsizetype at, bool ofTime, bool twelveHours)
{
    const QChar letter = pattern[at];
    const qsizetype run = RunLength(pattern, at);
    const int width = int(std::min<qsizetype>(run, 2));
    if (!ofTime) {
        switch (letter.unicode()) {
        case u'y':
            if (run >= 4)
                return {Field::Year, 4, 4};
            return run >= 2 ? Token {Field::ShortYear, 2, 2} : Token {Field::Text, 0, 1};
        case u'M': // beyond two letters, the month's name
            return run > 2 ? Token {Field::Unwritable, 0, run} : Token {Field::Month, width, run};
        case u'd':
            return run > 2 ? Token {Field::Unwritable, 0, run} : Token {Field::Day, width, run};
        }
        return {Field::Text, 0, run};
    }
    switch (letter.unicode()) {
    case u'h':
        return {twelveHours ? Field::Hour12 : Field::Hour, width, width};
    case u'H':
        return {Field::Hour, width, width};
    case u'm':
        return {Field::Minute, width, width};
    case u's':
        return {Field::Second, width, width};
    case u'a':
    case u'A': {
        const bool withP = at + 1 < pattern.size() && pattern[at + 1].toLower() == u'p';
        return {Field::AmPm, 0, withP ? 2 : 1};
    }
    case u'z':
    case u't':
        return {Field::Unwritable, 0, run};
    }
    return {Field::Text, 0, run};
}

TDateTimeFormat::TDateTimeFormat(const QLocale &locale)
    : m_locale(locale)
    , m_timePattern(LongTimePattern(locale))
{
    m_date = compile(m_locale.dateFormat(QLocale::ShortFormat), false);
    m_time = compile(m_timePattern, true);
    const bool latinDigits = m_locale.zeroDigit() == QLatin1String("0");
    m_date.fast = m_date.fast && latinDigits && datesMatchLocale();
    m_time.fast = m_time.fast && latinDigits && timesMatchLocale();
}

void TDateTimeFormat::appendDate(const QDate &date, QString &out) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // QDate has no year 0: its year -1 is the astronomers' 0.
    appendDate(year < 0 ? year + 1 : year, month, day, out);
}

void TDateTimeFormat::appendDate(int year, int month, int day, QString &out) const
{
    // The formats have no era, so a year before 1 would pass for one after it, and their years
    // have four digits.
    if (year < 1 || year > 9999)
        return;
    if (m_date.fast)
        writeDate(year, month, day, out);
    else
        out += m_locale.toString(QDate(year, month, day), QLocale::ShortFormat);
}

void TDateTimeFormat::appendTime(const QTime &time, QString &out) const
{
    if (time.isValid())
        appendTime(time.hour(), time.minute(), time.second(), out);
}

void TDateTimeFormat::appendTime(int hour, int minute, int second, QString &out) const
{
    if (m_time.fast)
        writeTime(hour, minute, second, out);
    else
        out += m_locale.toString(QTime(hour, minute, second), m_timePattern);
}

TDateTimeFormat::Format TDateTimeFormat::compile(QStringView pattern, bool ofTime)
{
    Format format;
    const bool twelveHours = ofTime && HasAmPm(pattern);
    qsizetype at = 0;
    while (at < pattern.size()) {
        if (pattern[at] == QLatin1Char('\'')) {
            addText(format, QuotedText(pattern, at));
            continue;
        }
        const Token token = TDateTimeFormat::token(pattern, at, ofTime, twelveHours);
        switch (token.field) {
        case Field::Unwritable:
            return Format();
        case Field::Text:
            addText(format, pattern.mid(at, token.taken));
            break;
        case Field::AmPm: {
            const QString am = MarkerText(pattern, at, token.taken, m_locale.amText());
            const QString pm = MarkerText(pattern, at, token.taken, m_locale.pmText());
            format.steps.push_back(
                {Field::AmPm, int(am.size()), int(m_texts.size()), int(pm.size())});
            m_texts += am + pm;
            format.longest += std::max(am.size(), pm.size());
            break;
        }
        default:
            format.steps.push_back({token.field, token.width});
            format.longest += token.field == Field::Year ? 4 : 2;
            break;
        }
        at += token.taken;
    }
    format.fast = true;
    return format;
}

void TDateTimeFormat::addText(Format &format, QStringView text)
{
    // Texts met one after the other make one step.
    Step *last = format.steps.empty() ? nullptr : &format.steps.back();
    if (!last || last->field != Field::Text || last->at + last->width != m_texts.size())
        last = &format.steps.emplace_back(Step {Field::Text, 0, int(m_texts.size())});
    last->width += int(text.size());
    m_texts += text;
    format.longest += text.size();
}

// The system locale takes its date texts from LC_TIME but its digits from LC_NUMERIC, and Qt
// has changed the case of AM/PM markers over time: the steps are trusted only where they give
// QLocale's own texts.
bool TDateTimeFormat::datesMatchLocale() const
{
    for (const QDate &date : {QDate(2011, 3, 5), QDate(1987, 12, 24)}) {
        QString text;
        writeDate(date.year(), date.month(), date.day(), text);
        if (text != m_locale.toString(date, QLocale::ShortFormat))
            return false;
    }
    return true;
}

bool TDateTimeFormat::timesMatchLocale() const
{
    for (const QTime &time : {QTime(0, 0), QTime(1, 2, 4), QTime(12, 30), QTime(23, 59, 58)}) {
        QString text;
        writeTime(time.hour(), time.minute(), time.second(), text);
        if (text != m_locale.toString(time, m_timePattern))
            return false;
    }
    return true;
}

void TDateTimeFormat::writeDate(int year, int month, int day, QString &out) const
{
    int values[NumberFields] = {};
    values[int(Field::Day)] = day;
    values[int(Field::Month)] = month;
    values[int(Field::Year)] = year;
    values[int(Field::ShortYear)] = year % 100;
    writeSteps(m_date, values, false, out);
}

void TDateTimeFormat::writeTime(int hour, int minute, int second, QString &out) const
{
    int values[NumberFields] = {};
    values[int(Field::Hour)] = hour;
    values[int(Field::Hour12)] = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
    values[int(Field::Minute)] = minute;
    values[int(Field::Second)] = second;
    writeSteps(m_time, values, hour >= 12, out);
}

void TDateTimeFormat::writeSteps(
    const Format &format, const int values[], bool afternoon, QString &out) const
{
    // Room for the longest text first, then the steps write straight into it.
    const qsizetype start = out.size();
    out.resize(start + format.longest);
    QChar *to = out.data() + start;
    for (const Step &step : format.steps) {
        switch (step.field) {
        case Field::Text:
            to = WriteText(to, m_texts, step.at, step.width);
            break;
        case Field::AmPm:
            to = afternoon ? WriteText(to, m_texts, step.at + step.width, step.pmLength)
                           : WriteText(to, m_texts, step.at, step.width);
            break;
        default:
            to = WriteNumber(to, values[int(step.field)], step.width);
            break;
        }
    }
    out.resize(to - out.constData());
}
