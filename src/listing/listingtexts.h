#pragma once

#include <QDateTime>
#include <QString>

// The size column's text: whole kilobytes, halfway rounding to even, never below 1 ("12 Ko").
QString SizeText(quint64 bytes);

// The date column's text: the locale's short date, a blank and its long time without zone, in
// two-second steps (an odd second reads as the even one below); the date alone at midnight.
QString DateText(const QDateTime &lastWrite);
