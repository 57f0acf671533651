#include "trowtexts.h"

#include "listingtexts.h"
#include "tlocaleforms.h"

#include <QStringBuilder>

#include <ctime>

namespace {

constexpr quint64 SharedSizes = 4096; // files below 4 Mo get shared size texts
constexpr int SecondsPerDay = 24 * 60 * 60;

} // namespace

QString TRowTexts::sizeText(quint64 bytes)
{
    const quint64 kilobytes = SizeKilobytes(bytes);
    if (kilobytes >= SharedSizes)
        return SizeText(bytes);
    if (m_smallSizes.empty())
        m_smallSizes.resize(SharedSizes);
    QString &text = m_smallSizes[std::size_t(kilobytes)];
    if (text.isNull())
        text = SizeText(bytes);
    return text;
}

QString TRowTexts::dateText(qint64 secondsSinceEpoch)
{
    const std::time_t seconds = std::time_t(secondsSinceEpoch);
    std::tm local;
    if (!localtime_r(&seconds, &local))
        return QString(); // a year beyond what the system's calendar counts
    // The system counts a year 0 before the year 1, as astronomers do; the calendar of dates
    // goes from 1 BC to AD 1. A leap second reads as the last ordinary one.
    const int year = local.tm_year + 1900;
    return dateText(QDate(year > 0 ? year : year - 1, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59)));
}

QString TRowTexts::dateText(const QDate &date, const QTime &time)
{
    // A date the locale's form cannot write right stays blank, time of day included. The file
    // date form holds two-second steps.
    const QString &day = dayText(date);
    const QTime stepped(time.hour(), time.minute(), time.second() - time.second() % 2);
    if (day.isEmpty() || stepped == QTime(0, 0))
        return day;
    return day % QLatin1Char(' ') % timeText(stepped);
}

const QString &TRowTexts::dayText(const QDate &date)
{
    QString &text = m_days[date.toJulianDay()];
    if (text.isNull())
        text = ShortDateText(date);
    return text;
}

QStringView TRowTexts::timeText(const QTime &stepped)
{
    if (m_timeAt.empty())
        m_timeAt.resize(SecondsPerDay, 0);
    quint32 &at = m_timeAt[std::size_t(stepped.msecsSinceStartOfDay() / 1000)];
    if (at == 0) {
        const QString text = LongTimeText(stepped);
        at = quint32(m_times.size()) << 8 | quint32(text.size());
        m_times += text;
    }
    return QStringView(m_times).mid(at >> 8, at & 0xff);
}

QString DateText(const QDateTime &lastWrite)
{
    const QDateTime local = lastWrite.toLocalTime();
    return TRowTexts().dateText(local.date(), local.time());
}
