"""Counts the columns that a monospace font gives each text, from Python's own Unicode
database and a grapheme cluster finder of its own: a cluster takes 2 columns when its first
character is East Asian Wide or Fullwidth, 0 when that character is an invisible format
character (the soft hyphen and the number signs, which show, aside), 1 otherwise.

Reads a JSON list of texts on standard input and prints their widths, as a JSON list; with
--every-character, prints [code point, width] for every character the database assigns."""

import json
import sys
import unicodedata

ZWJ = "\u200d"
SOFT_HYPHEN = "\u00ad"
# The format characters that show, as signs spanning the number after them: Unicode's
# Prepended_Concatenation_Mark list (PropList.txt), which Python's database does not hold.
PREPENDED_MARKS = set("\u0600\u0601\u0602\u0603\u0604\u0605\u06dd\u070f\u0890\u0891\u08e2"
                      "\U000110bd\U000110cd")


def hangul_kind(c):
    """The Hangul syllable type of a character: L, V, T, LV, LVT or None."""
    n = ord(c)
    if 0x1100 <= n <= 0x115F or 0xA960 <= n <= 0xA97C:
        return "L"
    if 0x1160 <= n <= 0x11A7 or 0xD7B0 <= n <= 0xD7C6:
        return "V"
    if 0x11A8 <= n <= 0x11FF or 0xD7CB <= n <= 0xD7FB:
        return "T"
    if 0xAC00 <= n <= 0xD7A3:
        return "LV" if (n - 0xAC00) % 28 == 0 else "LVT"
    return None


def is_regional_indicator(c):
    return 0x1F1E6 <= ord(c) <= 0x1F1FF


def is_pictograph(c):
    n = ord(c)
    return unicodedata.category(c) == "So" and (n >= 0x1F000 or 0x2600 <= n <= 0x27BF)


def extends(c):
    """Whether the character belongs to the cluster before it, whatever that is."""
    return (unicodedata.category(c) in ("Mn", "Me", "Mc") or c in ("\u200c", ZWJ)
            or "\ufe00" <= c <= "\ufe0f" or "\U0001f3fb" <= c <= "\U0001f3ff")


def is_control(c):
    category = unicodedata.category(c)
    return category in ("Cc", "Zl", "Zp") or (category == "Cf" and c not in ("\u200c", ZWJ))


def joins(cluster, c):
    last = cluster[-1]
    if last == "\r" and c == "\n":
        return True
    if is_control(last) or is_control(c):
        return False
    if extends(c):
        return True
    before, after = hangul_kind(last), hangul_kind(c)
    if before == "L" and after in ("L", "V", "LV", "LVT"):
        return True
    if before in ("LV", "V") and after in ("V", "T"):
        return True
    if before in ("LVT", "T") and after == "T":
        return True
    if is_regional_indicator(last) and is_regional_indicator(c):
        return sum(map(is_regional_indicator, cluster)) % 2 == 1
    return last == ZWJ and is_pictograph(c) and is_pictograph(cluster[0])


def clusters(text):
    found = []
    for c in text:
        if found and joins(found[-1], c):
            found[-1] += c
        else:
            found.append(c)
    return found


def columns(cluster):
    base = cluster[0]
    if unicodedata.east_asian_width(base) in ("W", "F"):
        return 2
    if unicodedata.category(base) == "Cf" and base != SOFT_HYPHEN and base not in PREPENDED_MARKS:
        return 0
    return 1


def width(text):
    return sum(columns(cluster) for cluster in clusters(text))


def every_character():
    return [[n, columns(chr(n))] for n in range(0x110000)
            if unicodedata.category(chr(n)) not in ("Cn", "Cs")]


if __name__ == "__main__":
    if sys.argv[1:] == ["--every-character"]:
        print(json.dumps(every_character()))
    else:
        print(json.dumps([width(text) for text in json.load(sys.stdin)]))
