/*
 * Lists a folder's entries straight from readdir and returns them in NTFS name order. Each listing
 * opens the folder as a descriptor. It filters entries by name and then by lstat or stat taken
 * relative to that descriptor, so a link inside the folder is followed only where a rule needs its
 * target. The surviving raw names are decoded and sorted with ntfsNameLess, keyed by shown names
 * when any name holds escaped bytes. enumerateFolder builds full DirEntry records; the three list
 * functions share listNamesWhere and differ only in their accept rule.
 */
#include "platform/FolderListing.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace lintora {

bool isDotOrDotDot(const char* name)
{
    // True only for "." and "..": ".a" fails at name[1] and "..x" at name[2]. name[2] is read only
    // when name[1] is '.', so a one-character name stops at its terminator.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

namespace {

bool endsWithUrlExtension(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length < 4)
        return false;
    const char* e = name + length - 4;
    // OR-ing 0x20 folds 'U', 'R', 'L' to lower case, so ".URL", ".url" and ".Url" all pass. For
    // "a.url" (length 5), e points at the dot.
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
    // fdopendir owns fd only on success; on failure the descriptor is still ours and is closed
    // here.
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
    // Without escaped bytes the decoded name is already what the user sees, so the names are
    // sorted directly and no keys are built.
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
        // Two raw names that are shown alike are ordered by the names themselves, so the result
        // does not depend on readdir order.
        return ntfsNameLess(nameOf(a.second), nameOf(b.second));
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

bool isLinkToRegularFile(int dirFd, const char* name)
{
    // Follows the link: a dangling link, or one to a folder, gives false.
    const auto target = statAt(dirFd, name, FollowLinks::Yes);
    return target && S_ISREG(target->st_mode);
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
    // A name that is a prefix of the other sorts first: "ab" before "abc".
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
        // A leading dot counts as hidden. Shortcuts mode still lists ".x.url", with the Hidden bit
        // set.
        const bool hidden = raw[0] == '.';
        if (mode == EnumerateMode::Folders && hidden)
            continue;
        if (mode == EnumerateMode::Shortcuts && !endsWithUrlExtension(raw))
            continue;
        // lstat never follows: a link gets ReparsePoint and no Directory bit, even when it points
        // to a folder.
        const auto status = statAt(dirFd, raw, FollowLinks::No);
        if (!status)
            continue; // removed since it was listed
        const mode_t mode = status->st_mode;
        DirEntry entry;
        entry.name = decodeFileName(raw, qsizetype(std::strlen(raw)));
        entry.attributes = 0;
        if (S_ISDIR(mode))
            entry.attributes |= FileAttribute::Directory;
        if (hidden)
            entry.attributes |= FileAttribute::Hidden;
        // ReadOnly only when none of owner, group or others has a write bit.
        if ((mode & 0222) == 0)
            entry.attributes |= FileAttribute::ReadOnly;
        if (S_ISLNK(mode))
            entry.attributes |= FileAttribute::ReparsePoint;
        // The second stat follows the link and is made only for links.
        entry.isFileOrLinkToFile = S_ISREG(mode) || (S_ISLNK(mode) && isLinkToRegularFile(dirFd, raw));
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
        // take sees the raw entry before decoding, so a rejected name is never decoded.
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
        // DT_UNKNOWN, from file systems that leave d_type unset, falls through to lstat. The lstat
        // result then rejects links and read-only folders.
        if (e.d_type != DT_DIR && e.d_type != DT_UNKNOWN)
            return false;
        const auto st = statAt(dirFd, raw, FollowLinks::No);
        return st && S_ISDIR(st->st_mode) && (st->st_mode & 0222) != 0;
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
            // A link needs only the followed stat; its own type is already known from d_type.
            return isLinkToRegularFile(dirFd, raw);
        case DT_UNKNOWN: {
            const auto st = statAt(dirFd, raw, FollowLinks::No);
            // With no type in the listing, lstat first tells a file from a link, then a link's
            // target is checked.
            return st && (S_ISREG(st->st_mode) || (S_ISLNK(st->st_mode) && isLinkToRegularFile(dirFd, raw)));
        }
        default:
            return false;
        }
    });
}

bool listBrowsableFolderNames(const QString& folder, QStringList& names)
{
    return listNamesWhere(folder, names, [](int dirFd, const dirent& e) {
        const char* raw = e.d_name;
        if (raw[0] == '.') // hidden, and "." and ".."
            return false;
        // Links are kept at this step. The following stat follows them, so a link to a folder
        // counts and a dangling one is dropped.
        if (e.d_type != DT_DIR && e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
            return false;
        const auto st = statAt(dirFd, raw, FollowLinks::Yes);
        return st && S_ISDIR(st->st_mode);
    });
}

} // namespace lintora
