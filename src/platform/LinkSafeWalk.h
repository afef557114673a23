#pragma once

#include <QString>
#include <fcntl.h>
#include <unistd.h>

// Reaching a folder of the favorites tree without passing through a symbolic link, so that a folder
// replaced by a link after it was read never sends a write, rename or removal outside the tree.

namespace lintora {

// Closes a file descriptor on every way out.
struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void reset(int other)
    {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
};

// How a folder is held open for the *at system calls.
constexpr int FolderHandleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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

} // namespace lintora
