/*
 * Looks up file status and times with fstatat and statx, turning each QString path back into its
 * exact bytes with encodeFileName just before the call. The type tests and lookupError all go
 * through statPath, so lookupError returns the errno left by the failed lookup.
 */
#include "platform/FileStatus.h"

#include "platform/FileName.h"

#include <cerrno>
#include <fcntl.h>

namespace lintora {

std::optional<struct stat> statAt(int dirFd, const char* name, FollowLinks follow)
{
    struct stat st
    {
    };
    if (::fstatat(dirFd, name, &st, follow == FollowLinks::Yes ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> statPath(const QString& path, FollowLinks follow)
{
    if (path.isEmpty()) {
        // Set by hand because no system call has run, so lookupError still reports ENOENT for an
        // empty path.
        errno = ENOENT;
        return std::nullopt;
    }
    return statAt(AT_FDCWD, encodeFileName(path).constData(), follow);
}

namespace {

// Something of the file type (S_IFREG, S_IFDIR, S_IFLNK) is at path.
bool hasFileType(const QString& path, FollowLinks follow, mode_t type)
{
    const auto st = statPath(path, follow);
    // Masking with S_IFMT compares the whole type field: a failed lookup or any other type gives
    // false.
    return st && (st->st_mode & S_IFMT) == type;
}

} // namespace

bool fileExists(const QString& path)
{
    return hasFileType(path, FollowLinks::Yes, S_IFREG);
}

bool directoryExists(const QString& path)
{
    return hasFileType(path, FollowLinks::Yes, S_IFDIR);
}

bool isRealDirectory(const QString& path)
{
    return hasFileType(path, FollowLinks::No, S_IFDIR);
}

bool isSymbolicLink(const QString& path)
{
    return hasFileType(path, FollowLinks::No, S_IFLNK);
}

int lookupError(const QString& path)
{
    return statPath(path, FollowLinks::Yes) ? 0 : errno;
}

namespace {

std::optional<FileTimes> timesAt(int dirFd, const char* name, int flags)
{
    struct statx st
    {
    };
    if (::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_MTIME | STATX_BTIME, &st) != 0)
        return std::nullopt;
    // Created stays 0 when stx_mask lacks STATX_BTIME, even though the call succeeded.
    return FileTimes{st.stx_mtime.tv_sec, (st.stx_mask & STATX_BTIME) ? qint64(st.stx_btime.tv_sec) : 0};
}

} // namespace

std::optional<FileTimes> fileTimesOf(const QString& path)
{
    return timesAt(AT_FDCWD, encodeFileName(path).constData(), 0);
}

std::optional<FileTimes> fileTimesOfOpenFile(int fd)
{
    // With AT_EMPTY_PATH, an empty name makes statx read the open descriptor itself.
    return timesAt(fd, "", AT_EMPTY_PATH);
}

} // namespace lintora
