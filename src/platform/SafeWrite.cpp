#include "platform/SafeWrite.h"

#include "platform/BoundedRead.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LinkSafeWalk.h"
#include "platform/PathNames.h"
#include "platform/WriterTemporaries.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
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

std::mutex hookMutex;
std::function<void()> writeHooks[2];
std::atomic<bool> namedTemporaries{false};

void runHook(WriteStep step)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = writeHooks[int(step)];
    }
    if (hook)
        hook();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The new content's file before it is put in place. Unnamed (O_TMPFILE) until name is set.
struct Temporary
{
    FdCloser file{-1};
    QByteArray name;
};

// A temporary file in the folder dirFd, made with the permission bits mode (less the umask). A write
// killed before its temporary is named leaves nothing behind; only a file system without O_TMPFILE
// gets a named one from the start.
bool makeTemporary(int dirFd, Temporary& temporary, mode_t mode)
{
    if (!namedTemporaries.load()) {
        temporary.file.reset(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (temporary.file.fd >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = createdTemporaryName();
        temporary.file.reset(
            ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (temporary.file.fd >= 0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Whether the name in dirFd holds the temporary itself.
bool holdsTemporary(int dirFd, const QByteArray& name, const Temporary& temporary)
{
    struct stat mine
    {
    };
    if (::fstat(temporary.file.fd, &mine) != 0)
        return false;
    const auto there = statAt(dirFd, name.constData(), FollowLinks::No);
    return there && sameFile(mine, *there);
}

// Removes the temporary's name, only while that name still holds the temporary itself.
void discardTemporary(int dirFd, const Temporary& temporary)
{
    if (!temporary.name.isEmpty() && holdsTemporary(dirFd, temporary.name, temporary))
        ::unlinkat(dirFd, temporary.name.constData(), 0);
}

// Gives the temporary the name under which it is exchanged with the original file: one that says
// which two files it may ever hold, so that a leftover of a killed write can be proved the program's.
bool nameForExchange(int dirFd, Temporary& temporary, const struct stat& original)
{
    struct stat mine
    {
    };
    if (::fstat(temporary.file.fd, &mine) != 0)
        return false;
    const QByteArray name = exchangeTemporaryName(mine.st_ino, original.st_ino);
    if (temporary.name.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.file.fd);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
    } else if (::renameat2(dirFd, temporary.name.constData(), dirFd, name.constData(), RENAME_NOREPLACE) !=
               0) {
        // Without RENAME_NOREPLACE the temporary keeps the name it was made with.
        return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    }
    temporary.name = name;
    return true;
}

// The folder a write goes to, held open, and the file's name in it.
struct Target
{
    FdCloser dir{-1};
    QByteArray name;
};

void openTarget(const QString& path, const WriteScope& scope, Target& target)
{
    QString folder;
    if (path.isEmpty() || !splitLastName(path, folder, target.name))
        throwWriteError(path);
    // The folder is held open from here on, reached without links below the favorites folder.
    target.dir.reset(openFolderBelow(scope.root, folder));
    if (target.dir.fd < 0)
        throwWriteError(path);
    const auto entry = statAt(target.dir.fd, target.name.constData(), FollowLinks::No);
    if (!entry || !S_ISLNK(entry->st_mode) || !scope.throughLink)
        return;
    // Write through a link to its target, so that a linked shortcut stays a link.
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(target.dir.fd, target.name.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        throwWriteError(path);
    const QByteArray hop(buffer, n);
    const QByteArray resolved = resolveLinks(hop.startsWith('/') ? hop : encodeFileName(folder) + '/' + hop);
    const qsizetype slash = resolved.lastIndexOf('/');
    if (resolved.isEmpty() || slash < 0)
        throwWriteError(path);
    target.name = resolved.mid(slash + 1);
    if (target.name.isEmpty())
        throwWriteError(path);
    target.dir.reset(::open(parentFolderOf(resolved).constData(), FolderHandleFlags));
    if (target.dir.fd < 0)
        throwWriteError(path);
}

enum class Created
{
    Yes,
    NameTaken,
};

// Puts content at a free name in one step: the file is written in full before it has the name.
Created createAt(const QString& path, const Target& target, const QByteArray& content,
                 const std::function<void(int fd)>& prepare, CreateSync sync = CreateSync::Now)
{
    Temporary temporary;
    if (!makeTemporary(target.dir.fd, temporary, 0666))
        throwWriteError(path);
    const bool written = sync == CreateSync::Now ? writeAll(temporary.file.fd, content)
                                                 : writeAllBytes(temporary.file.fd, content);
    if (!written) {
        discardTemporary(target.dir.fd, temporary);
        throwWriteError(path);
    }
    if (prepare)
        prepare(temporary.file.fd);
    const char* name = target.name.constData();
    if (temporary.name.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.file.fd);
        if (::linkat(AT_FDCWD, self.constData(), target.dir.fd, name, AT_SYMLINK_FOLLOW) == 0)
            return Created::Yes;
        if (errno == EEXIST)
            return Created::NameTaken;
        throwWriteError(path);
    }
    int result =
        ::renameat2(target.dir.fd, temporary.name.constData(), target.dir.fd, name, RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // A link fails on a taken name just as well; the temporary's name goes afterwards.
        result = ::linkat(target.dir.fd, temporary.name.constData(), target.dir.fd, name, 0);
    }
    const int error = errno;
    discardTemporary(target.dir.fd, temporary);
    if (result == 0)
        return Created::Yes;
    if (error == EEXIST)
        return Created::NameTaken;
    throwWriteError(path);
}

// Takes the writers' lock on an open file, waiting a while for another writer. True when held, or
// when the file system has no such locks (then the check after the exchange still catches a
// collision).
bool lockForWriting(int fd)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(10);
    auto pause = microseconds(50);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno == ENOLCK || errno == EBADF || errno == EINVAL || errno == EOPNOTSUPP;
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, duration_cast<microseconds>(milliseconds(5)));
    }
}

enum class Exchange
{
    Done,
    Missing, // the file has gone
    Changed, // another file took the name: read it and try again
};

// Puts back whatever the exchange took from the name (it is under the temporary's name now), so that
// nothing of anyone else's stays under a temporary name. The name holds the temporary, or nothing
// when someone moved that away meanwhile.
void putBack(int dirFd, const QByteArray& name, Temporary& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (holdsTemporary(dirFd, name, temporary)) {
            if (::renameat2(dirFd, temporary.name.constData(), dirFd, name.constData(), RENAME_EXCHANGE) == 0)
                return; // the temporary is under its own name again and is discarded by the caller
        } else if (::renameat2(dirFd, temporary.name.constData(), dirFd, name.constData(),
                               RENAME_NOREPLACE) == 0) {
            temporary.name.clear(); // the temporary went elsewhere with whoever moved it
            return;
        }
        if (errno == ENOENT && !statAt(dirFd, temporary.name.constData(), FollowLinks::No))
            return; // what was taken has gone from the temporary's name: nothing to put back
        std::this_thread::yield();
    }
}

// Replaces the file original, locked and still at target's name, by content.
Exchange replaceFile(const QString& path, const Target& target, const struct stat& original,
                     const QByteArray& content, WriteMode mode)
{
    const int dirFd = target.dir.fd;
    const char* name = target.name.constData();
    // Permission bits decide, for root as for anyone: a file nobody may write is read-only.
    if ((original.st_mode & 0222) == 0 || ::faccessat(dirFd, name, W_OK, AT_EACCESS) != 0)
        throwWriteError(path);

    Temporary temporary;
    if (!makeTemporary(dirFd, temporary, 0600))
        throwWriteError(path);
    bool ok =
        writeAll(temporary.file.fd, content) && ::fchmod(temporary.file.fd, original.st_mode & 07777) == 0;
    if (ok && ::geteuid() == 0 && (original.st_uid != 0 || original.st_gid != 0))
        ok = ::fchown(temporary.file.fd, original.st_uid, original.st_gid) == 0;
    if (!ok) {
        discardTemporary(dirFd, temporary);
        throwWriteError(path);
    }
    runHook(WriteStep::ContentWritten);
    if (!nameForExchange(dirFd, temporary, original)) {
        discardTemporary(dirFd, temporary);
        throwWriteError(path);
    }

    // Exchanging the two names fails when the original has gone, so a deleted file is never brought
    // back; afterwards the temporary name holds what had the name.
    if (::renameat2(dirFd, temporary.name.constData(), dirFd, name, RENAME_EXCHANGE) == 0) {
        runHook(WriteStep::Exchanged);
        const auto moved = statAt(dirFd, temporary.name.constData(), FollowLinks::No);
        if (moved && sameFile(*moved, original)) {
            ::unlinkat(dirFd, temporary.name.constData(), 0);
            return Exchange::Done;
        }
        // Something else took the name after it was checked: it goes back under its own name
        // untouched. A plain file there is another version of the file, to be changed in its turn;
        // anything else refuses the write.
        putBack(dirFd, target.name, temporary);
        discardTemporary(dirFd, temporary);
        const auto now = statAt(dirFd, name, FollowLinks::No);
        if (now && S_ISREG(now->st_mode))
            return Exchange::Changed;
        if (!now && errno == ENOENT)
            return mode == WriteMode::ReplaceExisting ? Exchange::Missing : Exchange::Changed;
        throwWriteError(path);
    }
    const int error = errno;
    if (error == ENOENT) {
        const bool temporaryThere = holdsTemporary(dirFd, temporary.name, temporary);
        discardTemporary(dirFd, temporary);
        if (!temporaryThere)
            return Exchange::Changed; // someone took the temporary's name away: try again
        return mode == WriteMode::ReplaceExisting ? Exchange::Missing : Exchange::Changed;
    }
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        discardTemporary(dirFd, temporary);
        throwWriteError(path);
    }
    // No exchange on this file system: a plain rename over the original, which never puts a file
    // over a folder, so nothing is hidden here either.
    if (!statAt(dirFd, name, FollowLinks::No)) {
        discardTemporary(dirFd, temporary);
        return Exchange::Missing;
    }
    if (::renameat(dirFd, temporary.name.constData(), dirFd, name) != 0) {
        discardTemporary(dirFd, temporary);
        throwWriteError(path);
    }
    return Exchange::Done;
}

// How many times a writer reads the file anew because another changed it meanwhile. Writers take
// turns under the lock, so only writers that take no lock make this happen at all.
constexpr int MaxAttempts = 100;

WriteResult update(const QString& path, const ContentUpdate& update, const QByteArray* fixedContent,
                   WriteMode mode, const WriteScope& scope)
{
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        Target target;
        openTarget(path, scope, target);
        removeAbandonedTemporaries(target.dir.fd);
        const char* name = target.name.constData();

        const auto entry = statAt(target.dir.fd, name, FollowLinks::No);
        if (!entry) {
            if (errno != ENOENT)
                throwWriteError(path);
            if (mode == WriteMode::ReplaceExisting)
                return WriteResult::TargetMissing;
            const QByteArray content = fixedContent ? *fixedContent : update(QByteArray());
            if (createAt(path, target, content, nullptr) == Created::Yes)
                return WriteResult::Written;
            continue; // another writer made it first: change that one
        }
        // A link here is one that must not be followed (or one that names another link); a folder,
        // a device or a pipe is never written over.
        if (!S_ISREG(entry->st_mode))
            throwWriteError(path);
        // The file that was read stays open to the end: while it is held its inode cannot go to a
        // file made in its place, so the test after the exchange tells the two apart.
        FdCloser file{::openat(target.dir.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        bool locked = false;
        if (file.fd < 0 && fixedContent && errno == EACCES) {
            // A file that may be written but not read, written whole: nothing of it is needed.
            file.reset(::openat(target.dir.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
        } else if (file.fd >= 0) {
            if (!lockForWriting(file.fd))
                throwWriteError(path);
            locked = true;
        }
        if (file.fd < 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile: look again
            // Rewriting a file that exists but cannot be read would lose everything else in it.
            throwWriteError(path);
        }
        struct stat st
        {
        };
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            throwWriteError(path);
        if (locked) {
            // Another writer may have replaced the file while this one waited for the lock.
            const auto now = statAt(target.dir.fd, name, FollowLinks::No);
            if (!now || !sameFile(*now, st))
                continue;
        }
        QByteArray content;
        if (fixedContent) {
            content = *fixedContent;
        } else {
            bool truncated = false;
            // Only the first part of a file beyond the read bound is known: rewriting it would cut
            // it there.
            if (!readOpenFile(file.fd, content, &truncated) || truncated)
                throwWriteError(path);
            content = update(content);
        }
        switch (replaceFile(path, target, st, content, mode)) {
        case Exchange::Done:
            return WriteResult::Written;
        case Exchange::Missing:
            return WriteResult::TargetMissing;
        case Exchange::Changed:
            continue;
        }
    }
    throwWriteError(path);
}

} // namespace

void setWriteHookForTesting(WriteStep step, std::function<void()> hook)
{
    std::lock_guard lock(hookMutex);
    writeHooks[int(step)] = std::move(hook);
}

void setBeforeExchangeHookForTesting(std::function<void()> hook)
{
    setWriteHookForTesting(WriteStep::ContentWritten, std::move(hook));
}

void setNamedTemporariesForTesting(bool named)
{
    namedTemporaries.store(named);
}

WriteResult updateFileSafely(const QString& path, const ContentUpdate& change, WriteMode mode,
                             const WriteScope& scope)
{
    return update(path, change, nullptr, mode, scope);
}

WriteResult writeFileSafely(const QString& path, const QByteArray& content, WriteMode mode,
                            const WriteScope& scope)
{
    return update(path, nullptr, &content, mode, scope);
}

bool createFileSafely(const QString& path, const QByteArray& content,
                      const std::function<void(int fd)>& prepare, CreateSync sync)
{
    Target target;
    openTarget(path, WriteScope{QString(), false}, target);
    removeAbandonedTemporaries(target.dir.fd);
    return createAt(path, target, content, prepare, sync) == Created::Yes;
}

} // namespace lintora
