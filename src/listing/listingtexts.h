#pragma once

#include "tlistingchoice.h"

#include <QString>
#include <QtGlobal>

// A size in whole kilobytes: halfway rounds to even, and nothing is below 1.
quint64 SizeKilobytes(quint64 bytes);

// The size column's text: the whole kilobytes and " Ko" ("12 Ko").
QString SizeText(quint64 bytes);
// Appends the size column's text to out.
void AppendSizeText(quint64 bytes, QString &out);

// The status bar's text after a listing: the folder as names are shown, what the listing took
// beyond the folder's own files in brackets, a blank, the count and " fichier(s)".
QString StatusText(const QString &folder, int count, const TListingChoice &choice = {});

// What a listing under way shows over the status text past its first second: the files read so
// far, "Lecture en cours : 42 fichier(s)…"; the command without a window writes it on a terminal.
QString ListingProgressText(int files);
