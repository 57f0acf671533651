#include "displayname.h"

#include "characters.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool IsPlainAscii(QByteArrayView bytes)
{
    return std::all_of(
        bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80 && !IsControl(uchar(c)); });
}

// The marks, embeddings, overrides and isolates that turn the text after them around, and the
// line and paragraph separators: "photo<U+202E>gpj.exe" would read as a .jpg picture and turn
// the rest of its row around, a separator would break the row in two.
bool ReordersOrBreaksLine(char16_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

bool ShownAsQuestionMark(char16_t c)
{
    return IsControl(c) || ReordersOrBreaksLine(c);
}

// Replaces in place; answers whether anything was replaced.
bool ShowQuestionMarks(QString &text)
{
    bool replaced = false;
    for (QChar &c : text) {
        if (ShownAsQuestionMark(c.unicode())) {
            c = QLatin1Char('?');
            replaced = true;
        }
    }
    return replaced;
}

} // namespace

QString DisplayName(QByteArrayView bytes, bool *faithful)
{
    // Most names are plain ASCII: no decoding to do and nothing to replace.
    if (IsPlainAscii(bytes)) {
        if (faithful)
            *faithful = true;
        return QString::fromLatin1(bytes.data(), bytes.size());
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    const bool same = !decoder.hasError();
    const bool replaced = ShowQuestionMarks(text);
    if (faithful)
        *faithful = same && !replaced;
    return text;
}

QString DisplayName(QStringView text)
{
    QString shown = text.toString();
    ShowQuestionMarks(shown);
    return shown;
}
