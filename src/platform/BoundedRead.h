#pragma once

#include <QByteArray>
#include <QString>

// Every path here is a QString as decodeFileName gives it (platform/FileName.h): each call reaches
// the file system with the path's exact bytes, whatever they are.

namespace lintora {

// The most of a file that a read takes. A shortcut or settings file is a few hundred bytes; a file
// larger than this is not one the program wrote, and reading it whole could cost any amount of time
// and memory.
constexpr qsizetype MaxReadBytes = qsizetype(1) << 20;

// Reads a regular file, at most its first maxBytes. Returns false when it cannot be opened.
// truncated, when given, tells whether the file holds more than was read.
bool readWholeFile(const QString& path, QByteArray& content, bool* truncated = nullptr,
                   qsizetype maxBytes = MaxReadBytes);

// The same for a regular file already open for reading, from its first byte on (the file offset is
// not used). False when it cannot be read.
bool readOpenFile(int fd, QByteArray& content, bool* truncated = nullptr, qsizetype maxBytes = MaxReadBytes);

} // namespace lintora
