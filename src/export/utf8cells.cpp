/*
 * Turns list texts into UTF-8 by appending to a buffer the caller owns, so that one buffer can
 * serve many cells.
 */
#include "utf8cells.h"

#include <QLatin1StringView>
#include <QStringView>
#include <QUtf8StringView>

#include <type_traits>

void AppendUtf8(QByteArray &out, QAnyStringView text)
{
    text.visit([&out](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>) {
            for (const char c : view) {
                const uchar unit = uchar(c);
                if (unit < 0x80) {
                    out += c;
                    continue;
                }
                // Latin-1 units from 0x80 up take two bytes: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9
                // (0x80 | 0x29).
                out += char(0xc0 | unit >> 6);
                out += char(0x80 | (unit & 0x3f));
            }
        } else if constexpr (std::is_same_v<View, QUtf8StringView>) {
            out.append(view.data(), view.size());
        } else {
            out += QStringView(view).toUtf8();
        }
    });
}

QByteArrayView CellUtf8(
    const TListViewModel &list, const TListRow &row, int column, QByteArray &scratch)
{
    // Empties the buffer but keeps its room; the view returned points into it and holds only until
    // scratch next changes.
    scratch.resize(0);
    QString joined; // a subfolder's row: its path, then its name
    if (column < TListViewModel::textCount(row))
        AppendUtf8(scratch, list.text(row, column, joined));
    return scratch;
}
