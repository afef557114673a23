#include "platform/FileSystem.h"

#include "platform/FileName.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

namespace {

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool endsWithUrlExtension(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length < 4)
        return false;
    const char* e = name + length - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'u' && (e[2] | 0x20) == 'r' && (e[3] | 0x20) == 'l';
}

// Closes a DIR* on every way out.
struct DirCloser
{
    DIR* dir;
    ~DirCloser()
    {
        if (dir)
            ::closedir(dir);
    }
};

DIR* openFolder(const QString& folder)
{
    const QByteArray path = encodeFileName(folder);
    if (path.isEmpty())
        return nullptr;
    // O_NOFOLLOW is not used: the folder itself was reached through the folder rule or given by the
    // user; only entries inside it are never followed.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

// Sorts items in the NTFS order of their names as the user sees them: a name kept in CP932 bytes
// sorts by its decoded text, as it did on Windows. Names shown alike keep a fixed order.
template <typename Item, typename NameOf> void sortByShownName(std::vector<Item>& items, const NameOf& nameOf)
{
    const bool anyEscaped = std::any_of(items.begin(), items.end(),
                                        [&](const Item& item) { return hasEscapedBytes(nameOf(item)); });
    if (!anyEscaped) {
        std::sort(items.begin(), items.end(),
                  [&](const Item& a, const Item& b) { return ntfsNameLess(nameOf(a), nameOf(b)); });
        return;
    }
    std::vector<std::pair<QString, Item>> keyed;
    keyed.reserve(items.size());
    for (Item& item : items)
        keyed.emplace_back(displayFileName(nameOf(item)), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (ntfsNameLess(a.first, b.first))
            return true;
        if (ntfsNameLess(b.first, a.first))
            return false;
        return ntfsNameLess(nameOf(a.second), nameOf(b.second));
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

bool isLinkToRegularFile(int dirFd, const char* name)
{
    struct stat target
    {
    };
    return ::fstatat(dirFd, name, &target, 0) == 0 && S_ISREG(target.st_mode);
}

} // namespace

bool ntfsNameLess(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca == cb)
            continue;
        // NTFS folds each UTF-16 unit through its upper-case table; no full case mapping (ß stays).
        ca = ca < 0x80 ? (ca >= 'a' && ca <= 'z' ? char16_t(ca - 32) : ca) : QChar::toUpper(ca);
        cb = cb < 0x80 ? (cb >= 'a' && cb <= 'z' ? char16_t(cb - 32) : cb) : QChar::toUpper(cb);
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal but for letter case (possible on Linux): a fixed order all the same.
    return QStringView(a).compare(QStringView(b)) < 0;
}

bool enumerateFolder(const QString& folder, EnumerateMode mode, std::vector<DirEntry>& entries)
{
    entries.clear();
    DirCloser closer{openFolder(folder)};
    if (!closer.dir)
        return false;
    const int dirFd = ::dirfd(closer.dir);
    while (const dirent* e = ::readdir(closer.dir)) {
        const char* raw = e->d_name;
        if (isDotOrDotDot(raw))
            continue;
        const bool hidden = raw[0] == '.';
        if (mode == EnumerateMode::Folders && hidden)
            continue;
        if (mode == EnumerateMode::Shortcuts && !endsWithUrlExtension(raw))
            continue;
        struct stat st
        {
        };
        if (::fstatat(dirFd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // removed since it was listed
        DirEntry entry;
        entry.name = decodeFileName(raw, qsizetype(std::strlen(raw)));
        entry.attributes = 0;
        if (S_ISDIR(st.st_mode))
            entry.attributes |= FileAttribute::Directory;
        if (hidden)
            entry.attributes |= FileAttribute::Hidden;
        if ((st.st_mode & 0222) == 0)
            entry.attributes |= FileAttribute::ReadOnly;
        if (S_ISLNK(st.st_mode))
            entry.attributes |= FileAttribute::ReparsePoint;
        entry.isFileOrLinkToFile =
            S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && isLinkToRegularFile(dirFd, raw));
        entries.push_back(std::move(entry));
    }
    sortByShownName(entries, [](const DirEntry& entry) -> const QString& { return entry.name; });
    return true;
}

namespace {

// The names of a folder's entries that take(dirFd, entry) accepts, in NTFS order.
template <typename Take> bool listNamesWhere(const QString& folder, QStringList& names, const Take& take)
{
    names.clear();
    DirCloser closer{openFolder(folder)};
    if (!closer.dir)
        return false;
    const int dirFd = ::dirfd(closer.dir);
    std::vector<QString> found;
    while (const dirent* e = ::readdir(closer.dir)) {
        if (take(dirFd, *e))
            found.push_back(decodeFileName(e->d_name, qsizetype(std::strlen(e->d_name))));
    }
    sortByShownName(found, [](const QString& name) -> const QString& { return name; });
    names.reserve(qsizetype(found.size()));
    for (QString& name : found)
        names.append(std::move(name));
    return true;
}

} // namespace

bool listSubfolderNames(const QString& folder, QStringList& names)
{
    return listNamesWhere(folder, names, [](int dirFd, const dirent& e) {
        const char* raw = e.d_name;
        if (raw[0] == '.') // hidden, and "." and ".."
            return false;
        if (e.d_type != DT_DIR && e.d_type != DT_UNKNOWN)
            return false;
        struct stat st
        {
        };
        return ::fstatat(dirFd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
               (st.st_mode & 0222) != 0;
    });
}

bool listShortcutNames(const QString& folder, QStringList& names)
{
    return listNamesWhere(folder, names, [](int dirFd, const dirent& e) {
        const char* raw = e.d_name;
        if (!endsWithUrlExtension(raw))
            return false;
        switch (e.d_type) {
        case DT_REG:
            return true;
        case DT_LNK:
            return isLinkToRegularFile(dirFd, raw);
        case DT_UNKNOWN: {
            struct stat st
            {
            };
            return ::fstatat(dirFd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && isLinkToRegularFile(dirFd, raw)));
        }
        default:
            return false;
        }
    });
}

bool fileExists(const QString& path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const QString& path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

QByteArray parentOf(const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return trimmed.left(slash);
}

QByteArray canonical(const QByteArray& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.constData(), buffer))
        return QByteArray();
    return QByteArray(buffer);
}

// Moving a folder into itself or below itself.
bool movesIntoOwnSubtree(const QByteArray& from, const QByteArray& to)
{
    const QByteArray source = canonical(from);
    const QByteArray targetParent = canonical(parentOf(to));
    if (source.isEmpty() || targetParent.isEmpty())
        return false; // the rename itself will fail
    return targetParent == source || targetParent.startsWith(source + '/') || source == "/";
}

} // namespace

namespace {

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

constexpr int FolderHandleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder part and the last name of a path; false when there is no usable last name.
bool splitLastName(const QString& path, QString& folder, QByteArray& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    name = encodeFileName(path.mid(slash + 1));
    return !name.isEmpty() && name != "." && name != "..";
}

} // namespace

int openFolderBelow(const QString& root, const QString& path)
{
    const QByteArray folder = encodeFileName(path);
    if (folder.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    QByteArray top = encodeFileName(root);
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
    if (top.isEmpty() || !encodeFileName(path).startsWith(top.endsWith('/') ? top : top + '/'))
        return true;
    FdCloser dir{openFolderBelow(root, folder)};
    return dir.fd >= 0;
}

bool renameNoReplace(const QString& from, const QString& to, const QString& root)
{
    QString fromFolder;
    QString toFolder;
    QByteArray f;
    QByteArray t;
    if (from.isEmpty() || to.isEmpty() || !splitLastName(from, fromFolder, f) ||
        !splitLastName(to, toFolder, t))
        return false;
    // Both folders are held open from here on: a link put in place of one of them later changes
    // nothing about where the entry goes.
    FdCloser fromDir{openFolderBelow(root, fromFolder)};
    if (fromDir.fd < 0)
        return false;
    FdCloser toDir{openFolderBelow(root, toFolder)};
    if (toDir.fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstatat(fromDir.fd, f.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool isFolder = S_ISDIR(st.st_mode);
    if (isFolder && movesIntoOwnSubtree(encodeFileName(from), encodeFileName(to)))
        return false;
    if (::renameat2(fromDir.fd, f.constData(), toDir.fd, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // The file system cannot rename without replacing.
    if (!isFolder) {
        if (::linkat(fromDir.fd, f.constData(), toDir.fd, t.constData(), 0) == 0) {
            if (::unlinkat(fromDir.fd, f.constData(), 0) == 0)
                return true;
            ::unlinkat(toDir.fd, t.constData(), 0);
            return false;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false; // EEXIST among them
    }
    // No hard links either: check, then rename (the only way left on such a file system).
    if (::fstatat(toDir.fd, t.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    return ::renameat(fromDir.fd, f.constData(), toDir.fd, t.constData()) == 0;
}

bool isRealDirectory(const QString& path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLink(const QString& path)
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

int lookupError(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty())
        return ENOENT;
    return ::stat(encodeFileName(path).constData(), &st) == 0 ? 0 : errno;
}

bool listBrowsableFolderNames(const QString& folder, QStringList& names)
{
    return listNamesWhere(folder, names, [](int dirFd, const dirent& e) {
        const char* raw = e.d_name;
        if (raw[0] == '.') // hidden, and "." and ".."
            return false;
        if (e.d_type != DT_DIR && e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
            return false;
        struct stat st
        {
        };
        return ::fstatat(dirFd, raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
    });
}

QString absoluteCleanPath(const QString& path)
{
    QString absolute = path;
    if (!path.startsWith(QLatin1Char('/'))) {
        QString current = QStringLiteral("/");
        std::vector<char> buffer(PATH_MAX);
        for (;;) {
            if (::getcwd(buffer.data(), buffer.size())) {
                current = decodeFileName(QByteArray(buffer.data()));
                break;
            }
            if (errno != ERANGE)
                break;
            buffer.resize(buffer.size() * 2);
        }
        absolute = current + QLatin1Char('/') + path;
    }
    // By the names alone, as a path is read: "." stays, ".." goes one folder up, never above "/".
    QStringList kept;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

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
    struct stat st
    {
    };
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString writeErrorText(const QString& path)
{
    return displayFileName(path) + QStringLiteral(" に書き込めません");
}

bool readWholeFile(const QString& path, QByteArray& content, bool* truncated, qsizetype maxBytes)
{
    content.clear();
    if (truncated)
        *truncated = false;
    if (path.isEmpty())
        return false;
    // O_NONBLOCK: a FIFO named like a shortcut must not make the reader wait for a writer.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than is kept, so that the common case ends with a single short read, and a file
    // beyond the bound shows itself by that byte.
    const qsizetype expected = qsizetype(std::min<off_t>(st.st_size, maxBytes));
    qsizetype capacity = expected + 1;
    content.resize(capacity);
    qsizetype size = 0;
    for (;;) {
        if (size == capacity) {
            if (capacity > maxBytes)
                break; // the file is larger than the bound
            // The file grew since fstat: read on, up to the bound and its one extra byte.
            capacity = std::min(capacity * 2 + 4096, maxBytes + 1);
            content.resize(capacity);
        }
        const ssize_t n = ::read(fd, content.data() + size, std::size_t(capacity - size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            content.clear();
            return false;
        }
        if (n == 0)
            break;
        size += n;
        if (size == expected && size < capacity && expected < maxBytes)
            break; // a short read that matches the size fstat gave: the end of the file
    }
    ::close(fd);
    if (size > maxBytes) {
        size = maxBytes;
        if (truncated)
            *truncated = true;
    }
    content.resize(size);
    return true;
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
        struct stat st
        {
        };
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buffer, sizeof buffer - 1);
        if (n <= 0)
            return QByteArray();
        const QByteArray target(buffer, n);
        current = target.startsWith('/') ? target : parentOf(current) + '/' + target;
    }
    return QByteArray();
}

} // namespace

namespace {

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
    struct stat there
    {
    };
    if (::fstat(temporary.fd, &mine) == 0 &&
        ::fstatat(dirFd, temporary.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(mine, there))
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

    struct stat st
    {
    };
    bool found = ::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && S_ISLNK(st.st_mode) && scope.throughLink) {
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
        dir.reset(::open(parentOf(target).constData(), FolderHandleFlags));
        if (dir.fd < 0)
            throwWriteError(path);
        found = ::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    if (!found) {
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
            struct stat moved
            {
            };
            if (::fstatat(dir.fd, temporary.name.constData(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(moved, st)) {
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
        struct stat now
        {
        };
        if (::fstatat(dir.fd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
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

namespace {

// Removes name inside the folder dirFd, a folder with its whole content; links are removed as links.
bool removeAt(int dirFd, const char* name)
{
    struct stat st
    {
    };
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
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

namespace {

bool userEntry(passwd& entry, std::vector<char>& buffer)
{
    buffer.resize(16384);
    passwd* result = nullptr;
    return ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr;
}

} // namespace

QString homeDirectory()
{
    passwd entry{};
    std::vector<char> buffer;
    if (userEntry(entry, buffer) && entry.pw_dir && entry.pw_dir[0] != '\0')
        return decodeFileName(QByteArray(entry.pw_dir));
    return QStringLiteral("/");
}

QString logonName()
{
    passwd entry{};
    std::vector<char> buffer;
    if (userEntry(entry, buffer) && entry.pw_name)
        return decodeFileName(QByteArray(entry.pw_name));
    return QString::number(::getuid());
}

QString executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        const QByteArray exe(buffer, n);
        return decodeFileName(parentOf(exe));
    }
    return QCoreApplication::applicationDirPath();
}

} // namespace lintora
