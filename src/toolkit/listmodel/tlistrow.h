#pragma once

#include <QtGlobal>

#include <array>

// One row of a list as the list keeps it, in 40 bytes (a list of a million files holds a
// million of these, so every byte is a megabyte): a caption and up to three further texts, and
// what the texts no longer say exactly: the file's size in bytes, its modification time and
// the rank of its folder. The row's own texts lie end to end elsewhere, at texts, one byte a
// character where they are all Latin-1 (most names, sizes and dates: half the memory), else in
// UTF-16; a text that many rows show (a type name) is kept once by the list and named by its
// number.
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
    quint64 size = 0; // in bytes
    qint64 modified = 0; // seconds since 1970, UTC
    std::array<quint16, Cells> cells {Absent, Absent, Absent, Absent};
    quint32 folder = 0; // the number of the row's folder in a walk of folders; 0 for one folder
    qint16 image = -1; // in the list's image list
    bool latin1 = false; // else UTF-16

    static bool IsOwn(quint16 cell) { return cell < Spilled; }
    static bool IsShared(quint16 cell) { return cell != Absent && (cell & Shared) != 0; }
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
