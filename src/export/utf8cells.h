#pragma once

#include "tlistviewmodel.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>

// The file list's columns as the data formats read them: the name, the size as the list shows
// it, the type and the date.
inline constexpr int NameColumn = 0;
inline constexpr int SizeColumn = 1;
inline constexpr int TypeColumn = 2;
inline constexpr int DateColumn = 3;

// Appends the text in UTF-8. A list's texts come in Latin-1 where they can, in UTF-16 otherwise.
void AppendUtf8(QByteArray &out, QAnyStringView text);

// The row's text in the column, in UTF-8, written into scratch (whose room is reused from cell to
// cell); empty where the row has no text there.
QByteArrayView CellUtf8(
    const TListViewModel &list, const TListRow &row, int column, QByteArray &scratch);
