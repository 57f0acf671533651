#include "localedatetime.h"

#include "tdatetimeformat.h"

QString ShortDateText(const QDate &date)
{
    QString text;
    TDateForms().appendDate(date, text);
    return text;
}

QString LongTimeText(const QTime &time)
{
    QString text;
    TDateForms().appendTime(time, text);
    return text;
}
