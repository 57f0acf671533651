#pragma once

#include <QDateTime>
#include <QString>

// A size in whole kilobytes: halfway rounds to even, and nothing is below 1.
quint64 SizeKilobytes(quint64 bytes);

// The size column's text: the whole kilobytes and " Ko" ("12 Ko").
QString SizeText(quint64 bytes);

// The date column's text: the locale's short date, a blank and its long time without zone, in
// two-second steps (an odd second reads as the even one below); the date alone at midnight.
QString DateText(const QDateTime &lastWrite);

// The status bar's text after a listing: the folder, a blank, the count and " fichier(s)".
QString StatusText(const QString &folder, int count);
