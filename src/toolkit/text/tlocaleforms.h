#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The locale's short date form, as in 15/03/2011 with French settings.
QString ShortDateText(const QDate &date);
// The locale's long time form without the time zone, as in 14:22:08 with French settings.
QString LongTimeText(const QTime &time);
