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

// What a read-modify-write makes of a file's content: the new content from the current one (empty
// for a file that is about to be created). It may be called more than once (see updateFileSafely),
// each time with the content as it then is, and must depend on nothing else that changes.
using ContentUpdate = std::function<QByteArray(const QByteArray& current)>;

// Changes a file's content as a whole: the new content goes to an unnamed temporary file beside it
// (O_TMPFILE, or a named one where the file system has none), which is named only just before it is
// exchanged with the original, keeping its permission bits. Whatever leaves the name in the exchange
// must be the file that was read; anything else (a folder or file put at the name meanwhile) goes
// back to its name. A file whose permission bits grant no write is refused, even for root.
//
// Writers of one file take turns: each holds an exclusive lock (flock) on the file it read from
// the read to the exchange, and having waited for it checks that the name still holds the file it
// locked; a writer that finds the file replaced meanwhile (by another writer of the program, or by
// anyone else with a plain file) reads the new file and makes its change again. So a collision
// costs a retry, never an error, and no change is undone by another.
//
// On any refusal of the file system (and when a file is held locked by someone else for seconds)
// the original stays byte for byte as it was and WriteError is thrown with the message "<path>
// に書き込めません"; so it is for a file that exists but cannot be read, or is larger than
// MaxReadBytes (rewriting what is known of it would lose the rest). In ReplaceExisting mode a file
// that has vanished is not re-created: the result is TargetMissing and nothing is written. A file
// that is created is complete the moment it has its name. A later write in the same folder removes
// the temporaries that writers killed in the middle left behind (see WriterTemporaries.h).
WriteResult updateFileSafely(const QString& path, const ContentUpdate& update, WriteMode mode,
                             const WriteScope& scope = WriteScope());

// The same with content that does not depend on what the file holds; the file is not read.
WriteResult writeFileSafely(const QString& path, const QByteArray& content, WriteMode mode,
                            const WriteScope& scope = WriteScope());

// Whether a new file's content reaches the disk before the file gets its name. A writer that makes
// many files at once (an import) says Later and syncs the file system once at its end, which keeps
// the cost per file near that of a plain write.
enum class CreateSync
{
    Now,
    Later,
};

// Makes a new file at path holding content, complete the moment it has its name, never in place of
// anything: false when the name is taken. prepare, when given, runs on the file's descriptor before
// it is named (to set its times, say). A refusal throws WriteError and leaves nothing behind.
bool createFileSafely(const QString& path, const QByteArray& content,
                      const std::function<void(int fd)>& prepare = nullptr,
                      CreateSync sync = CreateSync::Now);

// For tests: the moments of a replacing write at which a hook may run.
enum class WriteStep
{
    ContentWritten, // the new content is in the temporary, which has no name yet
    Exchanged,      // the temporary holds the name; what had it is under the temporary's name
};
void setWriteHookForTesting(WriteStep step, std::function<void()> hook);
// setWriteHookForTesting(WriteStep::ContentWritten, hook).
void setBeforeExchangeHookForTesting(std::function<void()> hook);
// For tests: named temporaries from the start, as on a file system without unnamed ones.
void setNamedTemporariesForTesting(bool named);

} // namespace lintora
