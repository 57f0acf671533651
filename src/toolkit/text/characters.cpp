#include "characters.h"

#include <unicode/uchar.h>

namespace {

constexpr char32_t SoftHyphen = 0xad;

// Format characters draw nothing, except the soft hyphen, which terminals show as a hyphen,
// and the signs that stand before a number and span it (U+0600 and the like).
bool DrawsNothing(UChar32 c)
{
    return u_charType(c) == U_FORMAT_CHAR && c != UChar32(SoftHyphen)
        && !u_hasBinaryProperty(c, UCHAR_PREPENDED_CONCATENATION_MARK);
}

} // namespace

int ClusterColumns(char32_t base)
{
    const auto c = UChar32(base);
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
        return 2;
    default:
        return DrawsNothing(c) ? 0 : 1;
    }
}
