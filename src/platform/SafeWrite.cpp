#include "platform/SafeWrite.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LinkSafeWalk.h"
#include "platform/PathNames.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

WriteError::WriteError(const QString& path, const QString& message)
    : std::runtime_error(message.toStdString()), m_path(path), m_message(message)
{
}

bool makeFolders(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = encodeFileName(path);
    // Each folder from the top down; one that is there already is no failure.
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0777);
    ::mkdir(bytes.constData(), 0777);
    return directoryExists(path);
}

QString writeErrorText(const QString& path)
{
    return displayFileName(path) + QStringLiteral(" に書き込めません");
}

bool writeAllBytes(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    return true;
}

namespace {

[[noreturn]] void throwWriteError(const QString& path)
{
    throw WriteError(path, writeErrorText(path));
}

bool writeAll(int fd, const QByteArray& content)
{
    return writeAllBytes(fd, content) && ::fdatasync(fd) == 0;
}

// Follows symbolic links from path to the file they finally name, which may not exist yet.
// Empty on a loop or an unreadable link.
QByteArray resolveLinks(const QByteArray& path)
{
    QByteArray current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const auto st = statAt(AT_FDCWD, current.constData(), FollowLinks::No);
        if (!st || !S_ISLNK(st->st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buffer, sizeof buffer - 1);
        if (n <= 0)
            return QByteArray();
        const QByteArray target(buffer, n);
        current = target.startsWith('/') ? target : parentFolderOf(current) + '/' + target;
    }
    return QByteArray();
}

std::function<void()>& beforeExchangeHook()
{
    static std::function<void()> hook;
    return hook;
}

// The new content's file before it is put in place. Unnamed (O_TMPFILE) until name is set.
struct Temporary
{
    int fd = -1;
    QByteArray name;
};

QByteArray randomTemporaryName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArrayLiteral(".lintora-");
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// A temporary file in the folder dirFd. A write killed before its temporary is named leaves nothing
// behind; only a file system without O_TMPFILE gets a named one from the start.
bool makeTemporary(int dirFd, Temporary& temporary)
{
    temporary.fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temporary.fd >= 0)
        return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomTemporaryName();
        temporary.fd =
            ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (temporary.fd >= 0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Gives an unnamed temporary a free name in the folder dirFd.
bool nameTemporary(int dirFd, Temporary& temporary)
{
    if (!temporary.name.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomTemporaryName();
        if (::linkat(AT_FDCWD, self.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary's name, only while that name still holds the temporary itself.
void discardTemporary(int dirFd, const Temporary& temporary)
{
    if (temporary.name.isEmpty())
        return;
    struct stat mine
    {
    };
    if (::fstat(temporary.fd, &mine) != 0)
        return;
    const auto there = statAt(dirFd, temporary.name.constData(), FollowLinks::No);
    if (there && sameFile(mine, *there))
        ::unlinkat(dirFd, temporary.name.constData(), 0);
}

} // namespace

void setBeforeExchangeHookForTesting(std::function<void()> hook)
{
    beforeExchangeHook() = std::move(hook);
}

WriteResult writeFileSafely(const QString& path, const QByteArray& content, WriteMode mode,
                            const WriteScope& scope)
{
    QString folder;
    QByteArray name;
    if (path.isEmpty() || !splitLastName(path, folder, name))
        throwWriteError(path);
    // The folder is held open from here on, reached without links below the favorites folder.
    FdCloser dir{openFolderBelow(scope.root, folder)};
    if (dir.fd < 0)
        throwWriteError(path);

    auto entry = statAt(dir.fd, name.constData(), FollowLinks::No);
    if (entry && S_ISLNK(entry->st_mode) && scope.throughLink) {
        // Write through a link to its target, so that a linked shortcut stays a link.
        char buffer[PATH_MAX];
        const ssize_t n = ::readlinkat(dir.fd, name.constData(), buffer, sizeof buffer - 1);
        if (n <= 0)
            throwWriteError(path);
        const QByteArray hop(buffer, n);
        const QByteArray target =
            resolveLinks(hop.startsWith('/') ? hop : encodeFileName(folder) + '/' + hop);
        const qsizetype slash = target.lastIndexOf('/');
        if (target.isEmpty() || slash < 0)
            throwWriteError(path);
        name = target.mid(slash + 1);
        if (name.isEmpty())
            throwWriteError(path);
        dir.reset(::open(parentFolderOf(target).constData(), FolderHandleFlags));
        if (dir.fd < 0)
            throwWriteError(path);
        entry = statAt(dir.fd, name.constData(), FollowLinks::No);
    }

    if (!entry) {
        if (errno != ENOENT)
            throwWriteError(path);
        if (mode == WriteMode::ReplaceExisting)
            return WriteResult::TargetMissing;
        // A new file: nothing to protect, so it is written in place and removed again on failure.
        const int fd =
            ::openat(dir.fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            throwWriteError(path);
        const bool ok = writeAll(fd, content);
        if (::close(fd) != 0 || !ok) {
            ::unlinkat(dir.fd, name.constData(), 0);
            throwWriteError(path);
        }
        return WriteResult::Written;
    }
    // The file that was checked stays open to the end: while it is held its inode cannot go to a
    // file made in its place, so the test after the exchange tells the two apart.
    FdCloser original{::openat(dir.fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    if (original.fd < 0) {
        if (errno == ENOENT && mode == WriteMode::ReplaceExisting)
            return WriteResult::TargetMissing;
        throwWriteError(path);
    }
    struct stat st
    {
    };
    if (::fstat(original.fd, &st) != 0)
        throwWriteError(path);
    // A link here is one that must not be followed (or one that names another link).
    if (!S_ISREG(st.st_mode))
        throwWriteError(path);
    // Permission bits decide, for root as for anyone: a file nobody may write is read-only.
    if ((st.st_mode & 0222) == 0 || ::faccessat(dir.fd, name.constData(), W_OK, AT_EACCESS) != 0)
        throwWriteError(path);

    Temporary temporary;
    if (!makeTemporary(dir.fd, temporary))
        throwWriteError(path);
    FdCloser file{temporary.fd};
    bool ok = writeAll(temporary.fd, content) && ::fchmod(temporary.fd, st.st_mode & 07777) == 0;
    if (ok && ::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0))
        ok = ::fchown(temporary.fd, st.st_uid, st.st_gid) == 0;
    if (!ok) {
        discardTemporary(dir.fd, temporary);
        throwWriteError(path);
    }
    if (beforeExchangeHook())
        beforeExchangeHook()();
    if (!nameTemporary(dir.fd, temporary))
        throwWriteError(path);

    if (mode == WriteMode::ReplaceExisting) {
        // Exchanging the two names fails when the original has gone, so a deleted shortcut is never
        // brought back; afterwards the temporary name holds what had the name.
        if (::renameat2(dir.fd, temporary.name.constData(), dir.fd, name.constData(), RENAME_EXCHANGE) == 0) {
            const auto moved = statAt(dir.fd, temporary.name.constData(), FollowLinks::No);
            if (moved && sameFile(*moved, st)) {
                ::unlinkat(dir.fd, temporary.name.constData(), 0);
                return WriteResult::Written;
            }
            // Something else took the name after it was checked (a folder, another file): it goes
            // back under its own name untouched, and the write is refused.
            ::renameat2(dir.fd, temporary.name.constData(), dir.fd, name.constData(), RENAME_EXCHANGE);
            discardTemporary(dir.fd, temporary);
            throwWriteError(path);
        }
        const int error = errno;
        if (error == ENOENT) {
            discardTemporary(dir.fd, temporary);
            return WriteResult::TargetMissing;
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
            discardTemporary(dir.fd, temporary);
            throwWriteError(path);
        }
        if (!statAt(dir.fd, name.constData(), FollowLinks::No)) {
            discardTemporary(dir.fd, temporary);
            return WriteResult::TargetMissing;
        }
    }
    // A rename never puts a file over a folder, so nothing is hidden here either.
    if (::renameat(dir.fd, temporary.name.constData(), dir.fd, name.constData()) != 0) {
        discardTemporary(dir.fd, temporary);
        throwWriteError(path);
    }
    return WriteResult::Written;
}

} // namespace lintora
