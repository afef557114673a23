#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// Writes that cannot half-fail and never go where they were not meant to. Every path here is a
// QString as decodeFileName gives it (platform/FileName.h): each call reaches the file system with
// the path's exact bytes, whatever they are.

namespace lintora {

class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString& path, const QString& message);
    QString path() const { return m_path; }
    QString message() const { return m_message; }

private:
    QString m_path;
    QString m_message;
};

enum class WriteMode
{
    CreateOrReplace, // the settings file: created when missing
    ReplaceExisting, // a shortcut file: never re-created once it is gone
};

enum class WriteResult
{
    Written,
    TargetMissing
};

// Writes all of bytes to fd, going on after interrupted and partial writes. False on any error.
bool writeAllBytes(int fd, const QByteArray& bytes);

// "<path> に書き込めません", the path as it is shown.
QString writeErrorText(const QString& path);

// Makes the folder at path with every missing folder above it; true when it is a folder afterwards.
bool makeFolders(const QString& path);

// Where a write may go.
struct WriteScope
{
    // The favorites folder when the file lies in it: the folders between it and the file must be
    // real folders (see openFolderBelow), else the write is refused. Empty: not checked.
    QString root;
    // A symbolic link at the file's own name is written through to the file it names (a shortcut
    // that was opened as a link). When false a link there refuses the write: the name was a plain
    // file when it was read, and its replacement must not send the bytes elsewhere.
    bool throughLink = true;
};

// Replaces a file's content as a whole: an unnamed temporary file beside it (O_TMPFILE, or a named
// ".lintora-XXXXXX" where the file system has none), named only just before it is exchanged with
// the original, keeping its permission bits. Whatever leaves the name in the exchange must be the
// file that was checked; anything else (a folder or file put at the name meanwhile) is swapped
// back and the write is refused. A file whose permission bits grant no write is refused,
// even for root. On any failure the original stays byte for byte as it was and WriteError is
// thrown with the message "<path> に書き込めません". In ReplaceExisting mode a file that has vanished
// is not re-created: the result is TargetMissing and nothing is written.
WriteResult writeFileSafely(const QString& path, const QByteArray& content, WriteMode mode,
                            const WriteScope& scope = WriteScope());

// For tests: runs inside writeFileSafely of an existing file once the new content is written, before
// the temporary gets a name and is exchanged with the original. Empty: nothing runs.
void setBeforeExchangeHookForTesting(std::function<void()> hook);

} // namespace lintora
