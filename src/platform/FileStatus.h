#pragma once

#include <QString>
#include <optional>
#include <sys/stat.h>

// Every path here is a QString as decodeFileName gives it (platform/FileName.h): each call reaches
// the file system with the path's exact bytes, whatever they are.

namespace lintora {

enum class FollowLinks
{
    No,  // a symbolic link is looked at itself
    Yes, // a symbolic link is looked through to what it finally names
};

// The status of name inside the folder dirFd (AT_FDCWD: the current directory, or name is absolute).
// Empty, with errno saying why, when it cannot be looked up.
std::optional<struct stat> statAt(int dirFd, const char* name, FollowLinks follow);
// The same for a path. An empty path is never looked up: empty, errno ENOENT.
std::optional<struct stat> statPath(const QString& path, FollowLinks follow);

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

// When a file was last modified and, where the file system knows it, when it was made; seconds since
// the epoch, created 0 when unknown.
struct FileTimes
{
    qint64 modified = 0;
    qint64 created = 0;
};
// The times of what path names (links followed), or of a file already open; nothing when they cannot
// be read.
std::optional<FileTimes> fileTimesOf(const QString& path);
std::optional<FileTimes> fileTimesOfOpenFile(int fd);

} // namespace lintora
