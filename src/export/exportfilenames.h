#pragma once

#include <QString>

// The path with the extension of its last component (from that component's last dot on)
// replaced by the given one, which includes its dot; appended when the component has no dot.
QString ReplaceExtension(const QString &path, const QString &extension);

// The name a save dialog proposes for a folder's list: the folder's last component with its
// extension replaced; "/" gives the extension alone.
QString ProposedFileName(const QString &folder, const QString &extension);
