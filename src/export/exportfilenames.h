#pragma once

#include <QString>

// The path with the extension of its last component (from that component's last dot on)
// replaced by the given one, which includes its dot; appended when the component has no dot.
QString ReplaceExtension(const QString &path, const QString &extension);

// The file a save of a type writes for the path chosen: the path with its extension replaced by
// the type's (given with its dot), unless it already is that one in some letter case, which is
// kept as typed.
QString TypedPath(const QString &path, const QString &extension);

// The name a save dialog proposes for a folder's list: the folder's last component with its
// extension replaced; "/" gives the extension alone.
QString ProposedFileName(const QString &folder, const QString &extension);
