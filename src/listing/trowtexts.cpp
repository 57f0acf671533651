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
        return DateText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
    // A leap second reads as the last ordinary one.
    return dateText(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59)));
}

QString TRowTexts::dateText(const QDate &date, const QTime &time)
{
    // The file date form holds two-second steps.
    const QTime stepped(time.hour(), time.minute(), time.second() - time.second() % 2);
    if (stepped == QTime(0, 0))
        return dayText(date);
    return dayText(date) % QLatin1Char(' ') % timeText(stepped);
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
