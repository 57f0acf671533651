#pragma once

#include <QAnyStringView>

// The width of a text in the columns of a monospace font: each grapheme cluster counts the
// columns of its base character, so that "é" counts one whether it is stored as one code point
// or as "e" and a combining accent, "日" counts two and a lone zero-width space none.
int TextWidth(QAnyStringView text);
