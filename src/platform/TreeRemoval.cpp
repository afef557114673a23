/*
 * Deletes each given path, and for a folder everything below it, opening each folder and naming
 * its entries relative to that open folder rather than by full path. A path is reported as failed
 * when it cannot be turned into native bytes or when anything beneath it could not be removed.
 */
#include "platform/TreeRemoval.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"

#include <QByteArray>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace lintora {

namespace {

// Removes name inside the folder dirFd, a folder with its whole content; links are removed as links.
bool removeAt(int dirFd, const char* name)
{
    // Not following links means a link to a folder is unlinked here as a file; a name already gone
    // (ENOENT) counts as removed.
    const auto st = statAt(dirFd, name, FollowLinks::No);
    if (!st)
        return errno == ENOENT;
    if (!S_ISDIR(st->st_mode))
        return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
    // O_NOFOLLOW refuses a link swapped in after the stat, so the recursion never walks into a
    // folder elsewhere.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = fd >= 0;
    if (fd >= 0) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            ok = false;
        } else {
            while (const dirent* e = ::readdir(dir)) {
                if (isDotOrDotDot(e->d_name))
                    continue;
                if (!removeAt(::dirfd(dir), e->d_name))
                    ok = false;
            }
            ::closedir(dir);
        }
    }
    // This runs even after a child failed; the folder is then not empty, so this fails too and ok
    // stays false.
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        ok = false;
    return ok;
}

} // namespace

QStringList removePermanently(const QStringList& paths)
{
    QStringList failed;
    for (const QString& path : paths) {
        const QByteArray native = encodeFileName(path);
        if (native.isEmpty()) {
            failed.append(path);
            continue;
        }
        if (!removeAt(AT_FDCWD, native.constData()))
            failed.append(path);
    }
    return failed;
}

} // namespace lintora
