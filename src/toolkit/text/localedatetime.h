#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The locale's short date format, as in 15/03/2011 with French settings; empty for a date that
// the format cannot write right: before the year 1 or after 9999.
QString ShortDateText(const QDate &date);
// The locale's long time format without the time zone, as in 14:22:08 with French settings.
QString LongTimeText(const QTime &time);
