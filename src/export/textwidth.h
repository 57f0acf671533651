#pragma once

#include <QStringView>

// The width of a text as a reader sees it: one per grapheme cluster, so that "é" counts one
// whether it is stored as one code point or as "e" and a combining accent.
int TextWidth(QStringView text);
