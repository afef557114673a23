// The favorites folder scan: which folders and shortcut files are taken, and in which order.

#include "store/FolderScan.h"

#include "TempFavorites.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lintora;
using lintora::test::TempFavorites;

namespace {

// Strips the root and one slash from each path and turns the root itself into "."; with root "/r",
// "/r/X/x0".mid(3) gives "X/x0".
QStringList relative(const TempFavorites& fav, const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out.append(p == fav.root() ? QStringLiteral(".") : p.mid(fav.root().size() + 1));
    return out;
}

// Sets permission bits through the file system's encoding of the name.
void chmodPath(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// Folders come level by level, with the root first. Within a level, names sort ignoring case, so
// "X" precedes "y" and "x0" precedes "X1", and deeper levels follow all shallower ones.
TEST(FolderScan, AllFoldersComeBreadthFirstInNtfsOrder)
{
    TempFavorites fav;
    fav.addFolder(QStringLiteral("y"));
    fav.addFolder(QStringLiteral("X/X1"));
    fav.addFolder(QStringLiteral("X/x0/deep"));
    fav.addFolder(QStringLiteral("y/Y1"));
    // The stale entry must vanish, so CollectAllFolders replaces the list's contents rather than
    // appending.
    QStringList list{QStringLiteral("stale entry")};
    CollectAllFolders(fav.root(), list);
    EXPECT_EQ(relative(fav, list), (QStringList{".", "X", "y", "X/x0", "X/X1", "y/Y1", "X/x0/deep"}));
}

// A folder that cannot be listed still yields itself, and scanning it for shortcuts finds none.
TEST(FolderScan, AMissingFavoritesFolderGivesJustItself)
{
    QStringList list;
    CollectAllFolders(QStringLiteral("/nonexistent/Favorites"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("/nonexistent/Favorites")});
    QStringList shortcuts;
    CollectShortcuts(list, shortcuts);
    EXPECT_TRUE(shortcuts.isEmpty());
}

// A hidden folder, a read-only folder and a symbolic link are each dropped together with
// everything beneath them. A folder whose name ends in ".URL" is still taken as a folder.
TEST(FolderScan, FoldersWithMoreThanTheDirectoryAttributeAreLeftOutWithTheirSubtree)
{
    TempFavorites fav;
    fav.addShortcut(QStringLiteral("ok"), QStringLiteral("visible"), QStringLiteral("http://v/"));
    fav.addShortcut(QStringLiteral(".hidden/inner"), QStringLiteral("h"), QStringLiteral("http://h/"));
    fav.addShortcut(QStringLiteral("readonly/inner"), QStringLiteral("r"), QStringLiteral("http://r/"));
    chmodPath(fav.root() + QStringLiteral("/readonly"), 0555);
    fav.addShortcut(QStringLiteral("elsewhere/inner"), QStringLiteral("e"), QStringLiteral("http://e/"));
    QFile::link(fav.root() + QStringLiteral("/elsewhere"), fav.root() + QStringLiteral("/ok/link"));
    // Once its target moves out of the root, the link made just above points to a path that no
    // longer exists; it must still not appear.
    QDir(fav.root()).rename(QStringLiteral("elsewhere"), QStringLiteral("../elsewhere"));
    fav.addFolder(QStringLiteral("Folder.URL/sub"));

    QStringList folders;
    CollectAllFolders(fav.root(), folders);
    EXPECT_EQ(relative(fav, folders), (QStringList{".", "Folder.URL", "ok", "Folder.URL/sub"}));

    QStringList shortcuts;
    CollectShortcuts(folders, shortcuts);
    // Only the visible shortcut remains, since the dropped folders hide their contents and
    // Folder.URL is a folder, not a file.
    EXPECT_EQ(relative(fav, shortcuts), QStringList{"ok/visible.URL"});

    QStringList tree;
    // The callback's return value is handed to that folder's children, so here it counts depth.
    // The walk goes depth first, putting "sub" under Folder.URL before "ok", unlike the level
    // order of CollectAllFolders.
    WalkSubfolders<int>(fav.root(), 0, [&](int depth, const QString& name, const QString&) {
        tree.append(QString(depth, QLatin1Char(' ')) + name);
        return depth + 1;
    });
    EXPECT_EQ(tree, (QStringList{"Folder.URL", " sub", "ok"}));
}

// Files ending in ".url" in any case are taken, hidden and read-only ones included, and so is a
// link to such a file. A bare "URL", a text file, a folder named dir.URL and a dangling link are
// not. Each listed folder is scanned in the order given, without descending, and a missing folder
// adds nothing.
TEST(FolderScan, ShortcutsOfEveryKindAreCollectedFolderByFolder)
{
    TempFavorites fav;
    fav.addFile(QStringLiteral("b.URL"), "x");
    fav.addFile(QStringLiteral("A.url"), "x");
    fav.addFile(QStringLiteral("c.Url"), "x");
    fav.addFile(QStringLiteral(".hidden.URL"), "x");
    fav.addFile(QStringLiteral("notes.txt"), "x");
    fav.addFile(QStringLiteral("URL"), "x");
    TempFavorites::makeReadOnly(fav.addFile(QStringLiteral("ro.URL"), "x"));
    fav.addFolder(QStringLiteral("dir.URL"));
    QFile::link(fav.root() + QStringLiteral("/b.URL"), fav.root() + QStringLiteral("/linked.URL"));
    QFile::link(fav.root() + QStringLiteral("/missing"), fav.root() + QStringLiteral("/dangling.URL"));
    fav.addFile(QStringLiteral("sub/z.URL"), "x");
    fav.addFile(QStringLiteral("sub/deeper/never.URL"), "x");

    // "kept" must survive, so CollectShortcuts appends, unlike CollectAllFolders.
    QStringList list{QStringLiteral("kept")};
    CollectShortcuts({fav.root() + QStringLiteral("/sub"), fav.root(), fav.root() + QStringLiteral("/gone")},
                     list);
    // Within the root, names sort ignoring case, with ".hidden.URL" first. sub/deeper/never.URL is
    // absent because subfolders are not entered.
    EXPECT_EQ(relative(fav, list.mid(1)),
              (QStringList{"sub/z.URL", ".hidden.URL", "A.url", "b.URL", "c.Url", "linked.URL", "ro.URL"}));
    EXPECT_EQ(list.first(), QStringLiteral("kept"));
}

// Absolute and relative links back up the tree, and a link to itself, must not make the scan loop.
// The unlistable folder is itself listed, but its child is seen only when running as root.
TEST(FolderScan, LinkLoopsAndUnreadableFoldersEndTheScan)
{
    TempFavorites fav;
    fav.addFolder(QStringLiteral("a/b"));
    QFile::link(fav.root(), fav.root() + QStringLiteral("/a/b/up"));
    QFile::link(QStringLiteral(".."), fav.root() + QStringLiteral("/a/parent"));
    QFile::link(fav.root() + QStringLiteral("/a/self"), fav.root() + QStringLiteral("/a/self"));
    const QString locked = fav.addFolder(QStringLiteral("locked/inner"));
    chmodPath(fav.root() + QStringLiteral("/locked"),
              0300); // writable, but cannot be listed (except by root)

    QStringList folders;
    CollectAllFolders(fav.root(), folders);
    QStringList expected{".", "a", "locked", "a/b"};
    // Root ignores the missing read permission, so it can list the locked folder's child.
    if (::geteuid() == 0)
        expected.append(QStringLiteral("locked/inner"));
    EXPECT_EQ(relative(fav, folders), expected);
    // Listing permission is restored once the check is done.
    chmodPath(fav.root() + QStringLiteral("/locked"), 0755);
}

// Folder 2 is removed while 1 is visited, yet 2 still reaches the callback, since the root's names
// were read before. Nothing under the removed folders is visited, and no error ends the walk.
TEST(FolderScan, FoldersRemovedDuringTheWalkAreSimplySkipped)
{
    TempFavorites fav;
    fav.addFolder(QStringLiteral("1/inside"));
    fav.addFolder(QStringLiteral("2/inside/deeper"));
    fav.addFolder(QStringLiteral("3"));
    QStringList visited;
    WalkSubfolders<int>(fav.root(), 0, [&](int, const QString& name, const QString& path) {
        visited.append(path.mid(fav.root().size() + 1));
        if (name == QLatin1String("1")) {
            // Another program removes the next folder and this folder's child while we walk.
            QDir(fav.root() + QStringLiteral("/2")).removeRecursively();
            QDir(path + QStringLiteral("/inside")).removeRecursively();
        }
        return 0;
    });
    EXPECT_EQ(visited, (QStringList{"1", "2", "3"}));

    // A folder that no longer exists gives no subfolder names.
    EXPECT_TRUE(subfolderNames(fav.root() + QStringLiteral("/2")).isEmpty());
    EXPECT_EQ(subfolderNames(fav.root()), (QStringList{"1", "3"}));
}

TEST(FolderScan, PathsJoinWithOneSlash)
{
    EXPECT_EQ(joinPath(QStringLiteral("/a/b"), QStringLiteral("c.URL")), QStringLiteral("/a/b/c.URL"));
    // A trailing slash on the folder is kept, so the join yields a double slash.
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QStringLiteral("c")), QStringLiteral("/a//c"));
}

// Names whose bytes are not valid UTF-8 must come back as the same paths the raw helpers returned,
// in the order shown.
TEST(FolderScan, FoldersAndShortcutsAreTakenWhateverTheBytesOfTheirNames)
{
    TempFavorites fav;
    const QByteArray test932("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
    const QString folder = fav.addRawFolder(test932);
    const QString inner = fav.addRawFile(test932 + "/inner.URL", "x");
    const QString bad = fav.addRawFolder("bad\xFF");
    const QString badFile = fav.addRawFile("bad\xFF/" + test932 + ".URL", "x");

    QStringList folders;
    CollectAllFolders(fav.root(), folders);
    EXPECT_EQ(folders, (QStringList{fav.root(), bad, folder}));
    QStringList shortcuts;
    CollectShortcuts(folders, shortcuts);
    EXPECT_EQ(shortcuts, (QStringList{badFile, inner}));
}
