#pragma once

#include <QtGlobal>

#include <array>

// One row of a list as the list keeps it, in 24 bytes: a caption and up to three further texts
// (a list of a million files holds a million of these, so every byte is a megabyte). The
// row's own texts lie end to end elsewhere, at texts, one byte a character where they are all
// Latin-1 (most names, sizes and dates: half the memory), else in UTF-16; a text that many
// rows show (a type name) is kept once by the list and named by its number.
struct TListRow
{
    static constexpr int Cells = 4; // the caption, then the further texts
    // A cell is the length of an own text, Shared | the number of a shared text, Spilled (a
    // text too long for a cell, kept aside) or Absent (the row has fewer texts).
    static constexpr quint16 Shared = 0x8000;
    static constexpr quint16 Spilled = 0x7fff;
    static constexpr quint16 Absent = 0xffff;
    static constexpr int LongestOwnText = Spilled - 1;
    static constexpr int MostSharedTexts = Absent - Shared;

    const char *texts = nullptr;
    std::array<quint16, Cells> cells {Absent, Absent, Absent, Absent};
    qint32 image = -1;
    bool latin1 = false; // else UTF-16

    static bool IsOwn(quint16 cell) { return cell < Spilled; }
    // The characters of the row's own texts, end to end.
    int ownLength() const
    {
        int length = 0;
        for (quint16 cell : cells)
            length += IsOwn(cell) ? cell : 0;
        return length;
    }
    int ownBytes() const { return ownLength() * (latin1 ? 1 : int(sizeof(char16_t))); }
};
