#pragma once

#include <QByteArray>
#include <QString>

namespace lintora {

// How file and folder names travel between the file system and the program. Every path is a QString
// inside the program and its exact bytes at every system call, whatever those bytes are.
//
// Bytes that form valid UTF-8 are decoded as UTF-8. Every other byte (always one of 0x80 to 0xFF,
// such as the Shift-JIS bytes of a name copied from a Japanese Windows) becomes the lone surrogate
// U+DC80 to U+DCFF that carries it, and encoding gives exactly that byte back. So a name read from a
// folder reaches open, rename or unlink byte for byte as it is on disk.
QString decodeFileName(const char* bytes, qsizetype size);
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& path);

// True when the text carries bytes that were not UTF-8.
bool hasEscapedBytes(const QString& text);

// The form in which a name or a whole path is shown. Each part between "/" is shown on its own: a
// part decoded without escaped bytes as it is; one whose bytes are valid CP932 (what its owner typed
// on Windows) decoded as CP932; otherwise every byte that is not UTF-8 as "\xHH" (upper-case hex)
// and the rest as decoded. Only for showing, sorting and finding: never for a file-system call.
QString displayFileName(const QString& path);

} // namespace lintora
