#pragma once

#include <QByteArrayView>
#include <QString>

// A file name as the shell shows it: decoded from the file system's UTF-8 bytes (bytes that
// are not UTF-8 show U+FFFD) with each control character, and each character that reorders or
// breaks a line (bidirectional controls, line and paragraph separators), shown as "?", so that
// every name keeps to one line and reads in its own order. Sets *faithful to whether the text
// gives the bytes back.
QString DisplayName(QByteArrayView bytes, bool *faithful = nullptr);

// A path or name already decoded, as the boxes and questions show it: the same characters shown
// as "?", so that a box's text keeps to one line and reads in its own order.
QString DisplayName(QStringView text);
