#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>

#include <vector>

// The size and date texts of a listing's rows. Files of a folder share most of their sizes,
// days and times of day, so each distinct text is formed once and shared by its rows.
class TRowTexts
{
public:
    // The size text of a file of that many bytes.
    QString sizeText(quint64 bytes);
    // The date text of a last-write time in seconds since 1970 (UTC), shown in local time.
    QString dateText(qint64 secondsSinceEpoch);
    // The date text of a local date and time; empty when the locale's short date form cannot
    // write that date.
    QString dateText(const QDate &date, const QTime &time);

private:
    const QString &dayText(const QDate &date);
    QStringView timeText(const QTime &stepped);

    std::vector<QString> m_smallSizes; // by whole kilobytes, for the common small files
    QHash<qint64, QString> m_days; // by Julian day
    // A folder may hold a file at every second of the day: the texts of the times of day met
    // are kept end to end, each found by its place and length, by second of the day.
    QString m_times;
    std::vector<quint32> m_timeAt;
};

// The date column's text: the locale's short date, a blank and its long time without zone, in
// two-second steps (an odd second reads as the even one below); the date alone at midnight.
QString DateText(const QDateTime &lastWrite);
