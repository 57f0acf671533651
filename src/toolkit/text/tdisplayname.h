#pragma once

#include <QByteArrayView>
#include <QString>

// A file name as the shell shows it: decoded from the file system's UTF-8 bytes (bytes that
// are not UTF-8 show U+FFFD) with each control character shown as "?", so that every name
// keeps to one line. Sets *faithful to whether the text gives the bytes back.
QString DisplayName(QByteArrayView bytes, bool *faithful = nullptr);
