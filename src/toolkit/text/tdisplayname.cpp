#include "tdisplayname.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool IsPlainAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// C0 controls, DEL and the C1 controls, which a terminal would not show either.
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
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
    bool same = !decoder.hasError();
    for (QChar &c : text) {
        if (IsControl(c)) {
            c = QLatin1Char('?');
            same = false;
        }
    }
    if (faithful)
        *faithful = same;
    return text;
}
