/*
 * Opens a folder of the tree by walking down from the root one name at a time with openat and
 * O_NOFOLLOW, so a link met on the way fails the walk instead of being followed.
 * reachedWithoutLinks uses the same walk for the folder that holds a path. A path that is not
 * below the root goes straight to open.
 */
#include "platform/LinkSafeWalk.h"

#include "platform/FileName.h"
#include "platform/PathNames.h"

#include <QByteArray>
#include <QList>
#include <cerrno>

namespace lintora {

int openFolderBelow(const QString& root, const QString& path)
{
    const QByteArray folder = encodeFileName(path);
    if (folder.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    QByteArray top = encodeFileName(root);
    // Trailing slashes go, but "/" keeps its own: "/fav//" becomes "/fav", so the prefix is
    // "/fav/" and "/fav2/x" is not taken as below it.
    while (top.size() > 1 && top.endsWith('/'))
        top.chop(1);
    const QByteArray prefix = top.endsWith('/') ? top : top + '/';
    if (top.isEmpty() || !folder.startsWith(prefix))
        return ::open(folder.constData(), FolderHandleFlags);
    int fd = ::open(top.constData(), FolderHandleFlags);
    if (fd < 0)
        return -1;
    for (const QByteArray& part : folder.mid(prefix.size()).split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // The program's paths are clean: a way back up is no path it read.
            ::close(fd);
            errno = EACCES;
            return -1;
        }
        const int next = ::openat(fd, part.constData(), FolderHandleFlags | O_NOFOLLOW);
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return -1;
        }
        fd = next;
    }
    return fd;
}

bool reachedWithoutLinks(const QString& root, const QString& path)
{
    QString folder;
    QByteArray name;
    splitLastName(path, folder, name);
    QByteArray top = encodeFileName(root);
    while (top.size() > 1 && top.endsWith('/'))
        top.chop(1);
    // Same root test as openFolderBelow, so that a path outside the tree counts as reached.
    if (top.isEmpty() || !encodeFileName(path).startsWith(top.endsWith('/') ? top : top + '/'))
        return true;
    FdCloser dir{openFolderBelow(root, folder)};
    return dir.fd >= 0;
}

} // namespace lintora
