/*
 * Each call builds a default-locale TDateTimeFormat for one text; an invalid time gives an empty
 * one.
 */
#include "localedatetime.h"

#include "tdatetimeformat.h"

QString ShortDateText(const QDate &date)
{
    QString text;
    TDateTimeFormat().appendDate(date, text);
    return text;
}

QString LongTimeText(const QTime &time)
{
    QString text;
    TDateTimeFormat().appendTime(time, text);
    return text;
}
