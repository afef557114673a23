#include "platform/WriterTemporaries.h"

#include "platform/FileStatus.h"
#include "platform/LinkSafeWalk.h"

#include <QList>
#include <QRandomGenerator>
#include <charconv>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace lintora {

namespace {

const QByteArray Prefix = QByteArrayLiteral(".lintora-");

// The start time of this process, read once per process id (a forked child reads its own).
QByteArray writerTag()
{
    static std::mutex mutex;
    static pid_t cachedPid = 0;
    static unsigned long long cachedStart = 0;
    const pid_t pid = ::getpid();
    std::lock_guard lock(mutex);
    if (cachedPid != pid) {
        cachedPid = pid;
        cachedStart = processStartTime(pid).value_or(0);
    }
    return QByteArray::number(qlonglong(pid)) + '-' + QByteArray::number(cachedStart);
}

template <typename T> bool parseNumber(const QByteArray& text, T& value, int base)
{
    if (text.isEmpty())
        return false;
    const char* last = text.constData() + text.size();
    const auto [end, error] = std::from_chars(text.constData(), last, value, base);
    return error == std::errc() && end == last;
}

enum class Writer
{
    Gone,
    Alive, // or not known to be gone
};

Writer writerState(pid_t pid, unsigned long long start)
{
    // Without a readable /proc nothing can be proved.
    static const bool procReadable = processStartTime(::getpid()).has_value();
    if (!procReadable || pid <= 0 || start == 0)
        return Writer::Alive;
    const QByteArray statPath = "/proc/" + QByteArray::number(qlonglong(pid)) + "/stat";
    const auto now = processStartTime(pid);
    if (now)
        return *now == start ? Writer::Alive : Writer::Gone;
    // No such process at all; any other reason to fail proves nothing.
    return ::access(statPath.constData(), F_OK) != 0 && errno == ENOENT ? Writer::Gone : Writer::Alive;
}

// Whether the entry name in the folder is a temporary of a gone writer holding what it may hold.
bool isAbandoned(int dirFd, const QByteArray& name, dev_t folderDevice)
{
    const QList<QByteArray> parts = name.mid(Prefix.size()).split('-');
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    long long pid = 0;
    unsigned long long start = 0;
    if (!parseNumber(parts[0], pid, 10) || !parseNumber(parts[1], start, 10) || pid <= 0 || pid > INT_MAX)
        return false;
    const auto entry = statAt(dirFd, name.constData(), FollowLinks::No);
    // The writer's temporaries are always regular files in the folder's own file system.
    if (!entry || !S_ISREG(entry->st_mode) || entry->st_dev != folderDevice)
        return false;
    if (parts.size() == 3) {
        if (!parts[2].startsWith('x') || parts[2].size() < 2)
            return false;
    } else {
        unsigned long long temporary = 0;
        unsigned long long original = 0;
        if (!parseNumber(parts[2], temporary, 16) || !parseNumber(parts[3], original, 16))
            return false;
        // Anything else under the name came from elsewhere (a file put at the original's name while
        // it was being replaced) and is left alone.
        if (entry->st_ino != temporary && entry->st_ino != original)
            return false;
    }
    return writerState(pid_t(pid), start) == Writer::Gone;
}

struct FolderKey
{
    dev_t device;
    ino_t inode;
    bool operator<(const FolderKey& o) const
    {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};

std::mutex clearedMutex;
std::map<FolderKey, std::chrono::steady_clock::time_point>& clearedFolders()
{
    static std::map<FolderKey, std::chrono::steady_clock::time_point> folders;
    return folders;
}

constexpr auto ClearingInterval = std::chrono::minutes(1);

} // namespace

std::optional<unsigned long long> processStartTime(pid_t pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(qlonglong(pid)) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold anything, so the fields count from its last ")";
    // the start time is the 22nd field, the 20th after the name.
    const QByteArray text(buffer, n);
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    unsigned long long start = 0;
    if (fields.size() < 20 || !parseNumber(fields[19], start, 10))
        return std::nullopt;
    return start;
}

QByteArray exchangeTemporaryName(ino_t temporary, ino_t original)
{
    return Prefix + writerTag() + '-' + QByteArray::number(qulonglong(temporary), 16) + '-' +
           QByteArray::number(qulonglong(original), 16);
}

QByteArray createdTemporaryName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = Prefix + writerTag() + "-x";
    for (int i = 0; i < 8; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

void removeAbandonedTemporaries(int dirFd)
{
    struct stat folder
    {
    };
    if (::fstat(dirFd, &folder) != 0)
        return;
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(clearedMutex);
        auto& cleared = clearedFolders();
        const auto [at, added] = cleared.try_emplace({folder.st_dev, folder.st_ino}, now);
        if (!added) {
            if (now - at->second < ClearingInterval)
                return;
            at->second = now;
        }
    }
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    QList<QByteArray> abandoned;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, Prefix.constData(), std::size_t(Prefix.size())) != 0)
            continue;
        const QByteArray name(entry->d_name);
        if (isAbandoned(dirFd, name, folder.st_dev))
            abandoned.append(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : abandoned)
        ::unlinkat(dirFd, name.constData(), 0);
}

void forgetTemporaryClearingForTesting()
{
    std::lock_guard lock(clearedMutex);
    clearedFolders().clear();
}

} // namespace lintora
