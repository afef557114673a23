#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// Every path here is a QString as decodeFileName gives it (platform/FileName.h): each call reaches
// the file system with the path's exact bytes, whatever they are.

namespace lintora {

// Windows file attribute values, as the folder and shortcut rules speak of them.
namespace FileAttribute {
constexpr std::uint32_t ReadOnly = 1;
constexpr std::uint32_t Hidden = 2;
constexpr std::uint32_t System = 4;
constexpr std::uint32_t VolumeLabel = 8;
constexpr std::uint32_t Directory = 16;
constexpr std::uint32_t Archive = 32;
constexpr std::uint32_t ReparsePoint = 0x400; // a symbolic link, whatever it points to
} // namespace FileAttribute

struct DirEntry
{
    QString name;             // the entry's name, without path (decodeFileName of its bytes)
    std::uint32_t attributes; // FileAttribute bits, from lstat (links are never followed)
    bool isFileOrLinkToFile;  // a regular file, or a symbolic link that resolves to one
};

enum class EnumerateMode
{
    Folders,   // every entry except hidden ones ("*" asking for folders)
    Shortcuts, // entries whose name ends in ".URL", any letter case ("*.URL" asking for everything)
};

// Lists a folder's entries in the order NTFS delivers them: names (as shown, displayFileName)
// compared by their Unicode upper case, then ordinally. Every entry is listed, whatever the bytes of
// its name. "." and ".." are never delivered. Returns false (and an empty list) when the
// folder cannot be opened.
bool enumerateFolder(const QString& folder, EnumerateMode mode, std::vector<DirEntry>& entries);

// NTFS order of two names.
bool ntfsNameLess(const QString& a, const QString& b);

// The scan's fast forms of enumerateFolder, in the same order: only the names that the folder rule
// (a real directory, not hidden, not read-only, not a link) or the shortcut rule (a name ending in
// ".URL" that is a file or a link to one) takes. They ask the file system no more than the rule
// needs: the entry type from the directory listing, lstat only where it can change the answer.
// False (and no names) when the folder cannot be opened.
bool listSubfolderNames(const QString& folder, QStringList& names);
bool listShortcutNames(const QString& folder, QStringList& names);

// A regular file, or a symbolic link to one, exists at path. A folder does not count.
bool fileExists(const QString& path);
// A directory (or a symbolic link to one) exists at path.
bool directoryExists(const QString& path);
// A real directory is at path: a symbolic link, wherever it points, is none.
bool isRealDirectory(const QString& path);
// A symbolic link is at path itself, wherever it points.
bool isSymbolicLink(const QString& path);
// 0 when path can be looked up (stat), else the errno that says why not.
int lookupError(const QString& path);

// The names of the folders to browse into from folder, for choosing a folder: directories and
// links to them, hidden ones left out, in NTFS order. False (and no names) when it cannot be opened.
bool listBrowsableFolderNames(const QString& folder, QStringList& names);

// path made absolute (against the current directory) and cleaned by its names alone: no ".", no
// "..", no doubled or trailing "/". Links are not resolved.
QString absoluteCleanPath(const QString& path);

// Opens the folder at path for the *at system calls. When root is given and path lies below it, the
// folders from root down to path are opened one by one without following a symbolic link: a folder
// of the tree that has been replaced by a link since it was read is never entered, so nothing
// reaches outside the tree through it (-1, errno ELOOP or ENOTDIR). root itself, and any folder not
// below root, is opened as it is. -1 when the folder cannot be opened; the caller closes the result.
int openFolderBelow(const QString& root, const QString& path);

// True when the folder holding path is reached from root through real folders only, none of them a
// link (false too when it cannot be reached at all). Always true for a path that is not below root,
// or for an empty root.
bool reachedWithoutLinks(const QString& root, const QString& path);

// Renames or moves a file or folder, never replacing an existing target. False when the target
// exists, the source is missing, a folder would move into its own subtree, or the file system
// refuses. With root given, false too when the folder part of either path below root passes
// through a symbolic link (see openFolderBelow).
bool renameNoReplace(const QString& from, const QString& to, const QString& root = QString());

// A name that a rename may give: not empty of meaning for a path ("." or ".."), and without "/".
bool isPlainName(const QString& name);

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

// The most of a file that a read takes. A shortcut or settings file is a few hundred bytes; a file
// larger than this is not one the program wrote, and reading it whole could cost any amount of time
// and memory.
constexpr qsizetype MaxReadBytes = qsizetype(1) << 20;

// Reads a regular file, at most its first maxBytes. Returns false when it cannot be opened.
// truncated, when given, tells whether the file holds more than was read.
bool readWholeFile(const QString& path, QByteArray& content, bool* truncated = nullptr,
                   qsizetype maxBytes = MaxReadBytes);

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

// Removes files and folders (with their whole subtrees) permanently. Symbolic links are removed as
// links, never followed. Returns the paths that could not be removed completely.
QStringList removePermanently(const QStringList& paths);

// The user's home directory and logon name, from the password database.
QString homeDirectory();
QString logonName();
// The folder that holds the running executable.
QString executableFolder();

} // namespace lintora
