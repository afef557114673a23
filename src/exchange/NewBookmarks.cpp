/*
 * Creates bookmark shortcut files and folders without ever replacing an existing entry, and copies
 * shortcuts and whole folder trees into another folder. Every creation goes through createUnder.
 * It lists the target folder once and skips names whose clashKey is taken, then tries name, name
 * (2), name (3)... until the make step reports a new entry. Because the make step itself refuses
 * an existing name, an entry that appears after the listing is never overwritten either.
 * copyFolderInto walks the source depth-first, shortcuts before subfolders, and adds what it made
 * to the caller's summary.
 */
#include "exchange/NewBookmarks.h"

#include "exchange/BookmarkImport.h"
#include "exchange/BookmarkNames.h"
#include "platform/BoundedRead.h"
#include "platform/FileName.h"
#include "platform/FolderListing.h"
#include "platform/PathNames.h"
#include "platform/SafeWrite.h"
#include "store/FolderScan.h"

#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

namespace {

const QString Extension = QStringLiteral(".URL");

// As many clash numbers as the import tries.
constexpr int MaxAttempts = 100000;

[[noreturn]] void throwWriteError(const QString& path)
{
    throw WriteError(path, writeErrorText(path));
}

// The names in folder as Windows compares them.
QSet<QString> takenNames(const QString& folder)
{
    // A folder that cannot be listed throws instead of giving an empty set.
    std::vector<DirEntry> entries;
    if (!enumerateFolder(folder, EnumerateMode::Folders, entries))
        throwWriteError(folder);
    QSet<QString> taken;
    // Keys go in, not names, so "Name.URL" and "NAME.url" count as one.
    for (const DirEntry& e : entries)
        taken.insert(BookmarkNames::clashKey(e.name));
    return taken;
}

enum class Made
{
    Yes,
    Exists,
};

// Creates the file complete the moment it has its name, so that no other writer ever reads it half
// written; an existing one, or a link put at the name, is never written.
Made createFileOnce(const QString& path, const QByteArray& bytes)
{
    // A false result from createFileSafely is read as Made::Exists, which sends createUnder on to
    // the next number.
    return createFileSafely(path, bytes) ? Made::Yes : Made::Exists;
}

Made createFolderOnce(const QString& path)
{
    // mkdir fails with EEXIST for anything already at the name, a file or link included, so
    // nothing there is reused. The mode 0777 is narrowed by the process's umask.
    if (::mkdir(encodeFileName(path).constData(), 0777) == 0)
        return Made::Yes;
    if (errno == EEXIST)
        return Made::Exists;
    // Any failure other than an existing name, such as a missing permission, throws at once
    // instead of trying another number.
    throwWriteError(path);
}

// Makes name (numbered when clash is Number) in folder with make; the path made, or empty.
template <typename Make>
QString createUnder(const QString& folder, const QString& name, const QString& extension, NameClash clash,
                    Make make)
{
    // The folder is listed once per call; a name taken after the listing is caught only by make's
    // refusal. For example, with "Foo.URL" listed and "Foo (2).URL" made meanwhile by another
    // writer, the result is "Foo (3).URL".
    const QSet<QString> taken = takenNames(folder);
    // NameClash::Refuse gets exactly one attempt, the unnumbered name.
    const int attempts = clash == NameClash::Number ? MaxAttempts : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString candidate = BookmarkNames::numbered(name, attempt, extension);
        if (taken.contains(BookmarkNames::clashKey(candidate)))
            continue;
        const QString path = joinPath(folder, candidate);
        if (make(path) == Made::Yes)
            return path;
    }
    // Refuse gives an empty path when its one name is in use; any other mode throws, naming the
    // unnumbered path.
    if (clash == NameClash::Refuse)
        return QString();
    throwWriteError(joinPath(folder, name + extension));
}

QString lastNameOf(const QString& path)
{
    QString folder;
    QByteArray name;
    // Empty when the path has no last name to split off.
    if (!splitLastName(path, folder, name))
        return QString();
    return decodeFileName(name);
}

bool isSameOrBelow(const QString& path, const QString& folder)
{
    // The "/" test keeps a sibling such as /a/bc from counting as below /a/b.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

void copyFolderContents(const QString& from, const QString& to, FolderCopySummary& summary)
{
    QStringList shortcuts;
    // Shortcuts are copied first, then each subfolder. A throw anywhere stops the walk, and what
    // was made until then stays and is counted.
    listShortcutNames(from, shortcuts);
    for (const QString& name : shortcuts) {
        copyShortcutInto(joinPath(from, name), to);
        ++summary.bookmarks;
    }
    QStringList folders;
    listSubfolderNames(from, folders);
    for (const QString& name : folders) {
        // The walk continues into made, not a folder with the source's name, since a clash may
        // have given it a number.
        const QString made = createNumberedFolder(to, name);
        ++summary.folders;
        copyFolderContents(joinPath(from, name), made, summary);
    }
}

} // namespace

QString newBookmarkFileName(const QString& title, const QString& url)
{
    return BookmarkNames::bookmarkName(title, url) + Extension;
}

QString createBookmark(const QString& folder, const QString& title, const QString& url,
                       const QString& comment, NameClash clash)
{
    // The bytes are built once, outside the lambda, so every numbered retry writes the same
    // content.
    const QByteArray bytes = shortcutFileBytes(url, comment);
    return createUnder(folder, BookmarkNames::bookmarkName(title, url), Extension, clash,
                       [&](const QString& path) { return createFileOnce(path, bytes); });
}

QString copyShortcutInto(const QString& shortcut, const QString& folder)
{
    QByteArray bytes;
    if (!readWholeFile(shortcut, bytes))
        throw WriteError(shortcut, QStringLiteral("%1 を読み込めません").arg(displayFileName(shortcut)));
    const QString name = lastNameOf(shortcut);
    // Its own name, whatever bytes it has, with the extension in capitals as the program writes it.
    const QString base = name.size() > Extension.size() && name.endsWith(Extension, Qt::CaseInsensitive)
                             ? name.chopped(Extension.size())
                             : name;
    return createUnder(folder, base, Extension, NameClash::Number,
                       [&](const QString& path) { return createFileOnce(path, bytes); });
}

QString copyFolderInto(const QString& source, const QString& folder, FolderCopySummary& summary)
{
    // Both paths are made absolute and clean before they are compared, so copying a folder into
    // itself or into any folder below it returns empty and makes nothing.
    const QString from = absoluteCleanPath(source);
    if (isSameOrBelow(absoluteCleanPath(folder), from))
        return QString();
    const QString made = createNumberedFolder(folder, lastNameOf(from));
    ++summary.folders;
    copyFolderContents(from, made, summary);
    return made;
}

QString createNumberedFolder(const QString& folder, const QString& name)
{
    // createFolderOnce is the make step, so a folder that exists at a candidate name moves the
    // loop to the next number.
    return createUnder(folder, name, QString(), NameClash::Number, createFolderOnce);
}

} // namespace lintora
