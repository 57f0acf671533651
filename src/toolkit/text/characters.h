#pragma once

// What the list's texts need to know of a character, whichever output shows them.

// C0 controls, DEL and the C1 controls, which a terminal does not show either.
constexpr bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// The columns a monospace font gives a grapheme cluster that starts with that code point: 2
// for East Asian Wide and Fullwidth characters, 0 for invisible format characters (a
// zero-width space or joiner), 1 for any other.
int ClusterColumns(char32_t base);
