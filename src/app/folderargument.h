#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The folder that an argument from outside names (the command line, the menu entry, a drop),
// as the file system spells it: a path, made absolute from the working folder, or a file: URI
// with no host or "localhost", percent-decoded into bytes; either way with its "." and ".."
// steps and doubled slashes taken out, as the tree spells its folders. Nothing for a URI of
// another scheme or host.
std::optional<QByteArray> FolderArgument(QByteArrayView argument, QByteArrayView workingFolder);

// The working folder as the file system spells it; "/" where it cannot be told.
QByteArray WorkingFolder();

// The folder as the tree and the status text name it.
QString FolderText(const QByteArray &folder);

// Why a folder from outside cannot be listed, as the error box says it ("Le dossier « PATH »
// n'a pas pu être ouvert : CAUSE"); empty when it is a folder that can be read. Shown is
// the folder as the user gave it, when FolderArgument found none.
QString FolderOpenFailure(const std::optional<QByteArray> &folder, QByteArrayView given);
