#pragma once

#include "tdatetimeformat.h"
#include "tzoneoffsets.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The date texts of a listing's rows, written afresh by the locale's formats: tables of shared
// day and time texts held much memory in each worker (docs/performance.md).
class TDateTexts
{
public:
    // The date text of a last-write time in seconds since 1970 (UTC), shown in local time.
    QString dateText(qint64 secondsSinceEpoch);
    // The date text of a local date and time; empty when the locale's short date format cannot
    // write that date.
    QString dateText(const QDate &date, const QTime &time);
    // Appends the date text of a last-write time in seconds since 1970 (UTC) to out.
    void appendDateText(qint64 secondsSinceEpoch, QString &out);

private:
    void appendDateText(const QDate &date, const QTime &time, QString &out) const;
    // After a date written from dateStart on: the time, unless the date is blank or it is
    // midnight.
    void appendTimeOfDay(qsizetype dateStart, int hour, int minute, int second, QString &out) const;

    TDateTimeFormat m_format;
    TZoneOffsets m_zone;
    QString m_date; // where a date text is written before it gets a block of its own size
};

// The date column's text: the locale's short date, a blank and its long time without zone, in
// two-second steps (an odd second reads as the even one below); the date alone at midnight.
QString DateText(const QDateTime &lastWrite);
