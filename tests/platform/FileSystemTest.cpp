/*
 * Checks the platform file-system layer against real files built in a temporary favorites folder:
 * listing and ordering folder entries, telling files from folders, renaming without replacing,
 * writing safely, bounded reading, removing trees, user folders, names held as raw bytes, and
 * cleaning paths. Each test builds its own TempFavorites tree, with links, fifos, read-only
 * entries and names that are not valid UTF-8. It then checks both what the call returns and what
 * is left on disk. The helpers in the anonymous namespace turn listings into names and read modes
 * with lstat, so that a link is never followed.
 */
#include "platform/BoundedRead.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/PathNames.h"
#include "platform/RenameNoReplace.h"
#include "platform/SafeWrite.h"
#include "platform/TreeRemoval.h"
#include "platform/UserFolders.h"

#include "TempFavorites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lintora;
using lintora::test::TempFavorites;

namespace {

// Keeps the entries in the order the listing gave them, so an equality check on the result also
// checks the sort order.
QStringList namesOf(const std::vector<DirEntry>& entries)
{
    QStringList names;
    for (const DirEntry& e : entries)
        names.append(e.name);
    return names;
}

// Returns a pointer into the given vector, valid only while that vector is unchanged, or null when
// no entry has that exact name.
const DirEntry* entryNamed(const std::vector<DirEntry>& entries, const QString& name)
{
    for (const DirEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// lstat inspects the path itself, not a link target; masking with 07777 drops the file-type bits
// and keeps permissions plus setuid, setgid and sticky, so a file made with 0640 compares equal to
// mode_t(0640).
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Hidden and System are included so that a leftover temporary whose name starts with a dot is
// seen; sorting by name makes the list comparable.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Builds a plain file, a differently cased file, a non-shortcut, a hidden shortcut, three folders,
// a read-only file and three links (to a file, to a folder, to nothing), then lists them in both
// modes.
TEST(Enumerate, EntriesComeInNtfsOrderWithTheirAttributes)
{
    TempFavorites fav;
    const QString root = fav.root();
    fav.addFile(QStringLiteral("b.URL"), "x");
    fav.addFile(QStringLiteral("A.url"), "x");
    fav.addFile(QStringLiteral("c.txt"), "x");
    fav.addFile(QStringLiteral(".hidden.URL"), "x");
    fav.addFolder(QStringLiteral("Zfolder"));
    fav.addFolder(QStringLiteral("ä"));
    fav.addFolder(QStringLiteral("B_dir"));
    const QString ro = fav.addFile(QStringLiteral("readonly.URL"), "x");
    TempFavorites::makeReadOnly(ro);
    QFile::link(root + QStringLiteral("/b.URL"), root + QStringLiteral("/link.URL"));
    QFile::link(root + QStringLiteral("/Zfolder"), root + QStringLiteral("/dirlink"));
    QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling.URL"));

    std::vector<DirEntry> all;
    // Folders mode returns files as well as folders, as the expected list shows; "ä" comes last
    // because its upper case, U+00C4, is above "Z".
    ASSERT_TRUE(enumerateFolder(root, EnumerateMode::Folders, all));
    // Case folded ("A.url" before "b.URL", "B_dir" after "b.URL"), hidden names left out.
    EXPECT_EQ(namesOf(all), (QStringList{"A.url", "b.URL", "B_dir", "c.txt", "dangling.URL", "dirlink",
                                         "link.URL", "readonly.URL", "Zfolder", QString::fromUtf8("ä")}));
    EXPECT_EQ(entryNamed(all, "B_dir")->attributes, FileAttribute::Directory);
    EXPECT_EQ(entryNamed(all, "b.URL")->attributes, 0u);
    EXPECT_TRUE(entryNamed(all, "b.URL")->isFileOrLinkToFile);
    EXPECT_EQ(entryNamed(all, "readonly.URL")->attributes, FileAttribute::ReadOnly);
    // A link to a folder carries only ReparsePoint, with no Directory bit, and does not count as a
    // file, so callers never descend through it.
    EXPECT_EQ(entryNamed(all, "dirlink")->attributes, FileAttribute::ReparsePoint); // never followed
    EXPECT_FALSE(entryNamed(all, "dirlink")->isFileOrLinkToFile);
    EXPECT_EQ(entryNamed(all, "link.URL")->attributes, FileAttribute::ReparsePoint);
    EXPECT_TRUE(entryNamed(all, "link.URL")->isFileOrLinkToFile);
    // A dangling link is still listed, but isFileOrLinkToFile is false because there is no file
    // behind it.
    EXPECT_FALSE(entryNamed(all, "dangling.URL")->isFileOrLinkToFile);

    std::vector<DirEntry> shortcuts;
    // Shortcuts mode takes hidden names too, and marks them with the Hidden attribute instead of
    // dropping them.
    ASSERT_TRUE(enumerateFolder(root, EnumerateMode::Shortcuts, shortcuts));
    EXPECT_EQ(namesOf(shortcuts),
              (QStringList{".hidden.URL", "A.url", "b.URL", "dangling.URL", "link.URL", "readonly.URL"}));
    EXPECT_EQ(entryNamed(shortcuts, ".hidden.URL")->attributes, FileAttribute::Hidden);
}

// The scan forms filter more strictly than enumerateFolder: hidden, read-only and linked folders
// are left out of the folder list, and links to folders, dangling links, fifos and near-miss names
// like "x.URL.txt" or "URL" are left out of the shortcut list.
TEST(Enumerate, TheScanFormsTakeExactlyWhatTheRulesTake)
{
    TempFavorites fav;
    const QString root = fav.root();
    fav.addFolder(QStringLiteral("plain"));
    fav.addFolder(QStringLiteral(".hidden"));
    fav.addFolder(QStringLiteral("Folder.URL"));
    const QString ro = fav.addFolder(QStringLiteral("readonly"));
    ::chmod(QFile::encodeName(ro).constData(), 0555);
    QFile::link(root + QStringLiteral("/plain"), root + QStringLiteral("/linked"));
    fav.addFile(QStringLiteral("a.URL"), "x");
    fav.addFile(QStringLiteral("B.Url"), "x");
    fav.addFile(QStringLiteral(".h.url"), "x");
    fav.addFile(QStringLiteral("x.URL.txt"), "x");
    fav.addFile(QStringLiteral("URL"), "x");
    QFile::link(root + QStringLiteral("/a.URL"), root + QStringLiteral("/toFile.URL"));
    QFile::link(root + QStringLiteral("/plain"), root + QStringLiteral("/toDir.URL"));
    QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling.URL"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/fifo.URL")).constData(), 0644), 0);

    QStringList folders;
    ASSERT_TRUE(listSubfolderNames(root, folders));
    EXPECT_EQ(folders, (QStringList{"Folder.URL", "plain"}));

    QStringList shortcuts;
    ASSERT_TRUE(listShortcutNames(root, shortcuts));
    // The extension match ignores case ("B.Url", ".h.url"), and ".h.url" comes first because '.'
    // (0x2E) sorts below every letter.
    EXPECT_EQ(shortcuts, (QStringList{".h.url", "a.URL", "B.Url", "toFile.URL"}));

    // On failure the call returns false and leaves the output list empty, even though the earlier
    // call had filled it.
    EXPECT_FALSE(listSubfolderNames(root + QStringLiteral("/missing"), folders));
    EXPECT_TRUE(folders.isEmpty());
    // A path that names a file rather than a folder is refused just as a missing path is.
    EXPECT_FALSE(listShortcutNames(root + QStringLiteral("/a.URL"), shortcuts));
    std::vector<DirEntry> entries;
    EXPECT_FALSE(enumerateFolder(root + QStringLiteral("/missing"), EnumerateMode::Folders, entries));
}

TEST(Enumerate, NtfsOrderFoldsCaseThenComparesOrdinally)
{
    QStringList names{"b", "B", "a", "_x", "Z", "ab", "A", "é", "É", "f"};
    // Equal upper-cased names fall back to an ordinal compare: "A" (0x41) precedes "a" (0x61), and
    // "É" (U+00C9) precedes "é" (U+00E9) after both fold to "É".
    std::sort(names.begin(), names.end(), ntfsNameLess);
    // "_" (0x5F) sorts after the upper-case letters, as NTFS compares upper-cased names.
    EXPECT_EQ(names, (QStringList{"A", "a", "ab", "B", "b", "f", "Z", "_x", "É", "é"}));
}

TEST(Exists, FilesAndFoldersAreToldApart)
{
    TempFavorites fav;
    const QString file = fav.addFile(QStringLiteral("f.URL"), "x");
    const QString folder = fav.addFolder(QStringLiteral("d"));
    QFile::link(file, fav.root() + QStringLiteral("/lf"));
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(folder));
    // A link to a file counts as a file.
    EXPECT_TRUE(fileExists(fav.root() + QStringLiteral("/lf")));
    EXPECT_FALSE(fileExists(fav.root() + QStringLiteral("/none")));
    // An empty path is simply not a file.
    EXPECT_FALSE(fileExists(QString()));
    EXPECT_TRUE(directoryExists(folder));
    EXPECT_FALSE(directoryExists(file));
}

TEST(Rename, NeverReplacesAnExistingTarget)
{
    TempFavorites fav;
    const QString a = fav.addFile(QStringLiteral("a.URL"), "AAA");
    const QString b = fav.addFile(QStringLiteral("b.URL"), "BBB");
    // The refused rename leaves both files with their own content.
    EXPECT_FALSE(renameNoReplace(a, b));
    EXPECT_EQ(TempFavorites::readBytes(a), QByteArray("AAA"));
    EXPECT_EQ(TempFavorites::readBytes(b), QByteArray("BBB"));

    const QString c = fav.root() + QStringLiteral("/c.URL");
    EXPECT_TRUE(renameNoReplace(a, c));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(TempFavorites::readBytes(c), QByteArray("AAA"));
    // Once the source has moved away, a second rename from it fails.
    EXPECT_FALSE(renameNoReplace(a, fav.root() + QStringLiteral("/d.URL"))); // source gone

    // An empty folder as target is not replaced either.
    const QString f1 = fav.addFolder(QStringLiteral("F1"));
    const QString f2 = fav.addFolder(QStringLiteral("F2"));
    // A plain POSIX rename may replace an empty folder with a folder; this call refuses that too,
    // and the source stays in place.
    EXPECT_FALSE(renameNoReplace(f1, f2));
    EXPECT_TRUE(QFileInfo(f1).isDir());
}

TEST(Rename, FoldersMoveWithTheirContentButNotIntoTheirOwnSubtree)
{
    TempFavorites fav;
    const QString x = fav.addFolder(QStringLiteral("X"));
    fav.addFile(QStringLiteral("X/Sub/s.URL"), "S");
    fav.addFolder(QStringLiteral("Y"));
    // Moving a folder into its own subtree is refused at any depth, whether directly inside it or
    // deeper down.
    EXPECT_FALSE(renameNoReplace(x, x + QStringLiteral("/Sub/X")));
    EXPECT_FALSE(renameNoReplace(x, x + QStringLiteral("/X")));
    EXPECT_TRUE(QFileInfo(x).isDir());

    const QString moved = fav.root() + QStringLiteral("/Y/X");
    EXPECT_TRUE(renameNoReplace(x, moved));
    EXPECT_EQ(TempFavorites::readBytes(moved + QStringLiteral("/Sub/s.URL")), QByteArray("S"));
    // A folder whose name merely starts like the source's is no subtree of it.
    const QString xy = fav.addFolder(QStringLiteral("XY"));
    EXPECT_TRUE(renameNoReplace(fav.root() + QStringLiteral("/Y"), xy + QStringLiteral("/Y")));
}

TEST(Names, PlainNamesHaveNoSeparatorAndAreNoDots)
{
    EXPECT_TRUE(isPlainName(QStringLiteral("a.URL")));
    EXPECT_TRUE(isPlainName(QStringLiteral("...")));
    EXPECT_FALSE(isPlainName(QString()));
    EXPECT_FALSE(isPlainName(QStringLiteral(".")));
    EXPECT_FALSE(isPlainName(QStringLiteral("..")));
    EXPECT_FALSE(isPlainName(QStringLiteral("a/b")));
}

TEST(SafeWrite, ReplacesTheContentAndKeepsPermissionBits)
{
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("a.URL"), "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // The bytes are written exactly as given, CRLF included, and the original permission bits
    // survive the replacement.
    EXPECT_EQ(writeFileSafely(path, "new bytes\r\n", WriteMode::ReplaceExisting), WriteResult::Written);
    EXPECT_EQ(TempFavorites::readBytes(path), QByteArray("new bytes\r\n"));
    EXPECT_EQ(modeOf(path), mode_t(0640));
    EXPECT_EQ(filesIn(fav.root()), QStringList{"a.URL"}); // no temporary file left behind

    // Empty content is a valid write and leaves a zero-length file.
    EXPECT_EQ(writeFileSafely(path, "", WriteMode::CreateOrReplace), WriteResult::Written);
    EXPECT_EQ(TempFavorites::readBytes(path), QByteArray());
}

TEST(SafeWrite, KeepsTheOwnerWhenRunningAsRoot)
{
    // Changing ownership to another user requires root, so the test skips for any other user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("a.URL"), "old");
    // 4321 and 4322 are arbitrary ids that need not belong to any account; after the write the
    // file must still carry them.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
    writeFileSafely(path, "new", WriteMode::ReplaceExisting);
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

TEST(SafeWrite, ARefusedWriteLeavesTheFileAsItWasAndNamesIt)
{
    TempFavorites fav;
    const QByteArray original("[InternetShortcut]\r\nURL=http://a/\r\n");
    const QString readOnly = fav.addFile(QStringLiteral("ro.URL"), original);
    TempFavorites::makeReadOnly(readOnly); // refused by the bits, also for root

    const QString goneFolder = fav.root() + QStringLiteral("/gone/x.ini");
    const QString folderAsFile = fav.addFolder(QStringLiteral("dir.URL"));

    // Three different refusals: a read-only file, a path whose parent folder is missing, and a
    // folder standing where a file is expected.
    for (const QString& path : {readOnly, goneFolder, folderAsFile}) {
        try {
            writeFileSafely(path, "replacement", WriteMode::CreateOrReplace);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const WriteError& e) {
            // The message is the path followed by a fixed Japanese phrase, and what() returns the
            // same text, so the error can be shown as it is.
            EXPECT_EQ(e.message(), path + QStringLiteral(" に書き込めません"));
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(QString::fromStdString(e.what()), e.message());
        }
    }
    EXPECT_EQ(TempFavorites::readBytes(readOnly), original);
    // The refused write must not touch the permission bits, nor leave any temporary file, as the
    // next check confirms.
    EXPECT_EQ(modeOf(readOnly), mode_t(0444));
    EXPECT_FALSE(QFileInfo::exists(goneFolder));
    EXPECT_TRUE(QFileInfo(folderAsFile).isDir());
    EXPECT_EQ(filesIn(fav.root()), (QStringList{"dir.URL", "ro.URL"}));
}

TEST(SafeWrite, AVanishedShortcutIsNotRecreatedButASettingsFileIsCreated)
{
    TempFavorites fav;
    const QString shortcut = fav.root() + QStringLiteral("/deleted.URL");
    // ReplaceExisting on a missing path returns TargetMissing instead of throwing, and creates
    // nothing.
    EXPECT_EQ(writeFileSafely(shortcut, "x", WriteMode::ReplaceExisting), WriteResult::TargetMissing);
    EXPECT_FALSE(QFileInfo::exists(shortcut));

    const QString settings = fav.scratch() + QStringLiteral("/Lintora.ini");
    // CreateOrReplace makes the file when it is absent, as the settings file needs on its first
    // save.
    EXPECT_EQ(writeFileSafely(settings, "[PARM]\r\n", WriteMode::CreateOrReplace), WriteResult::Written);
    EXPECT_EQ(TempFavorites::readBytes(settings), QByteArray("[PARM]\r\n"));
}

TEST(SafeWrite, ALinkedFileStaysALinkAndItsTargetIsWritten)
{
    TempFavorites fav;
    const QString target = fav.addFile(QStringLiteral("real/t.URL"), "old");
    const QString link = fav.root() + QStringLiteral("/l.URL");
    // The relative link is resolved from the link's own folder, so writing through it reaches
    // real/t.URL.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/t.URL"), link)); // relative link
    EXPECT_EQ(writeFileSafely(link, "new", WriteMode::ReplaceExisting), WriteResult::Written);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TempFavorites::readBytes(target), QByteArray("new"));

    // A dangling link: a shortcut is not brought back, the settings file is created at the target.
    const QString dangling = fav.root() + QStringLiteral("/d.URL");
    ASSERT_TRUE(QFile::link(fav.scratch() + QStringLiteral("/made.ini"), dangling));
    // Through a dangling link, ReplaceExisting reports the target missing, while CreateOrReplace
    // creates the file at the link's target and leaves the link in place.
    EXPECT_EQ(writeFileSafely(dangling, "x", WriteMode::ReplaceExisting), WriteResult::TargetMissing);
    EXPECT_EQ(writeFileSafely(dangling, "x", WriteMode::CreateOrReplace), WriteResult::Written);
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(TempFavorites::readBytes(fav.scratch() + QStringLiteral("/made.ini")), QByteArray("x"));

    // A link loop is refused, not followed for ever.
    const QString loop = fav.root() + QStringLiteral("/loop.URL");
    // A link pointing to itself can never resolve, so the write must throw WriteError.
    ASSERT_TRUE(QFile::link(loop, loop));
    EXPECT_THROW(writeFileSafely(loop, "x", WriteMode::CreateOrReplace), WriteError);
}

TEST(ReadFile, ReadsFilesUpToTheBoundAndNeverWaitsOnAFifo)
{
    TempFavorites fav;
    // A 3 MiB buffer with a NUL byte planted inside it; if the byte falls within the bound, the
    // comparison also catches a read that stops at a zero byte.
    QByteArray big(3 * 1024 * 1024, 'x');
    big[12345] = '\0';
    // Starting the flag at true shows that a read which is not cut short actively sets it to
    // false.
    bool truncated = true;
    QByteArray content;
    // Up to the bound a file is read whole, whatever bytes it holds.
    const QString bounded = fav.addFile(QStringLiteral("bounded.URL"), big.left(MaxReadBytes));
    ASSERT_TRUE(readWholeFile(bounded, content, &truncated));
    EXPECT_EQ(content, big.left(MaxReadBytes));
    EXPECT_FALSE(truncated);
    // Beyond it only the first part is read, and the reader is told.
    const QString path = fav.addFile(QStringLiteral("big.URL"), big);
    ASSERT_TRUE(readWholeFile(path, content, &truncated));
    EXPECT_EQ(content, big.left(MaxReadBytes));
    EXPECT_TRUE(truncated);
    // A sparse file of 2 GiB costs no more.
    const QString sparse = fav.addFile(QStringLiteral("sparse.URL"), "[InternetShortcut]\r\n");
    // Extending the file to 2^31 bytes (off_t(2) << 30) makes it sparse; the read still stops at
    // MaxReadBytes and keeps the real header at the front.
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), off_t(2) << 30), 0);
    ASSERT_TRUE(readWholeFile(sparse, content, &truncated));
    EXPECT_EQ(content.size(), MaxReadBytes);
    EXPECT_TRUE(content.startsWith("[InternetShortcut]\r\n"));
    EXPECT_TRUE(truncated);

    const QString fifo = fav.root() + QStringLiteral("/fifo.URL");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // A fifo is refused without blocking, and so are a folder and a missing path.
    EXPECT_FALSE(readWholeFile(fifo, content));
    EXPECT_FALSE(readWholeFile(fav.root(), content));
    EXPECT_FALSE(readWholeFile(fav.root() + QStringLiteral("/none"), content));
    // After these failed reads the buffer is empty, not still holding the sparse file's bytes.
    EXPECT_TRUE(content.isEmpty());
}

TEST(Remove, RemovesTreesButNeverFollowsLinksOutOfThem)
{
    TempFavorites fav;
    const QString outside = fav.scratch() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep.URL"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();

    const QString tree = fav.addFolder(QStringLiteral("Tree"));
    fav.addFile(QStringLiteral("Tree/a.URL"), "a");
    fav.addFile(QStringLiteral("Tree/Deep/Deeper/.hidden"), "h");
    const QString readOnly = fav.addFile(QStringLiteral("Tree/Deep/ro.URL"), "r");
    TempFavorites::makeReadOnly(readOnly);
    // Links inside the tree point outside it, both to a folder and to a file; removal must delete
    // the links themselves and leave their targets alone.
    QFile::link(outside, tree + QStringLiteral("/linkToOutside"));
    QFile::link(outside + QStringLiteral("/keep.URL"), tree + QStringLiteral("/linkToFile.URL"));
    const QString single = fav.addFile(QStringLiteral("single.URL"), "s");
    const QString topLink = fav.root() + QStringLiteral("/topLink");
    QFile::link(outside, topLink);

    // Removes a whole tree, a single file and a top-level link in one call; the returned list
    // names only the paths that could not be removed.
    const QStringList failed = removePermanently({tree, single, topLink});
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(QFileInfo::exists(single));
    // The link is gone, but its outside target and that target's content are untouched, as the
    // next check shows.
    EXPECT_FALSE(QFileInfo(topLink).isSymLink());
    EXPECT_EQ(TempFavorites::readBytes(outside + QStringLiteral("/keep.URL")), QByteArray("keep"));
}

TEST(Remove, ReportsThePathsItCouldNotRemove)
{
    TempFavorites fav;
    const QString ok = fav.addFile(QStringLiteral("ok.URL"), "x");
    // Files of the kernel's own file system cannot be removed, not even by root.
    const QString stuck = QStringLiteral("/proc/self/status");
    // A path that never existed is not reported as a failure; only the undeletable file under
    // /proc is.
    EXPECT_EQ(removePermanently({ok, stuck, fav.root() + QStringLiteral("/never-existed")}),
              QStringList{stuck});
    EXPECT_FALSE(QFileInfo::exists(ok));
}

TEST(UserPlaces, HomeLogonAndExecutableFolderComeFromTheSystem)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(homeDirectory(), QString::fromLocal8Bit(pw->pw_dir));
    EXPECT_EQ(logonName(), QString::fromLocal8Bit(pw->pw_name));
    // Both sides are made canonical, so links or different spellings of the same folder still
    // compare equal.
    EXPECT_EQ(QFileInfo(executableFolder()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

TEST(RawNames, EveryEntryIsListedInItsShownOrderAndReachedByItsOwnBytes)
{
    TempFavorites fav;
    const QByteArray test932("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
    // The folder's name is Shift-JIS bytes that are not valid UTF-8, so every later call must
    // reach it through its carried bytes.
    const QString folder = fav.addRawFolder(test932);
    fav.addRawFile(test932 + "/inner.URL", "inner");
    const QString sjis = fav.addRawFile(test932 + ".URL", "[InternetShortcut]\r\nURL=http://a/\r\n");
    const QString bad = fav.addRawFile("bad\xFF\xFE.URL", "bad");
    fav.addRawFile("\xE3\x83\x88.URL", "to"); // "ト" in UTF-8
    const QList<QByteArray> before = TempFavorites::rawNames(fav.rootBytes());

    // Listed whatever their bytes; "テスト" sorts as what it shows, before "ト" (by its carried
    // bytes it would come last).
    QStringList names;
    ASSERT_TRUE(listShortcutNames(fav.root(), names));
    EXPECT_EQ(names, (QStringList{bad.mid(fav.root().size() + 1), sjis.mid(fav.root().size() + 1),
                                  QString::fromUtf8("ト.URL")}));
    ASSERT_TRUE(listSubfolderNames(fav.root(), names));
    EXPECT_EQ(names, QStringList{folder.mid(fav.root().size() + 1)});
    std::vector<DirEntry> entries;
    ASSERT_TRUE(enumerateFolder(folder, EnumerateMode::Shortcuts, entries));
    EXPECT_EQ(namesOf(entries), QStringList{QStringLiteral("inner.URL")});
    EXPECT_TRUE(fileExists(sjis));
    EXPECT_TRUE(directoryExists(folder));
    EXPECT_TRUE(isRealDirectory(folder));

    // Reads and writes reach the very file, and leave no other name behind.
    QByteArray content;
    ASSERT_TRUE(readWholeFile(bad, content));
    EXPECT_EQ(content, QByteArray("bad"));
    EXPECT_EQ(writeFileSafely(sjis, "new", WriteMode::ReplaceExisting), WriteResult::Written);
    // bytesOf gives the raw on-disk name; reading through it proves the write hit the original
    // Shift-JIS file and not a re-encoded copy.
    EXPECT_EQ(TempFavorites::readRawBytes(fav.bytesOf(test932 + ".URL")), QByteArray("new"));
    // The set of names is exactly as before the write, so no temporary file and no second spelling
    // of the name was left.
    EXPECT_EQ(TempFavorites::rawNames(fav.rootBytes()), before);

    // Rename and remove act on those bytes and no others.
    EXPECT_TRUE(renameNoReplace(bad, fav.root() + QStringLiteral("/good.URL")));
    // Removing the raw-named folder also removes inner.URL inside it and reports no failure.
    EXPECT_EQ(removePermanently({folder}), QStringList());
    EXPECT_EQ(TempFavorites::rawNames(fav.rootBytes()),
              (QList<QByteArray>{"good.URL", test932 + ".URL", "\xE3\x83\x88.URL"}));
}

TEST(Paths, AbsoluteCleanPathGoesByTheNamesAlone)
{
    // 0xDC83 is how decodeFileName carries the lone byte 0x83, as 0xFF becomes 0xDCFF, so the path
    // holds a name that is not valid UTF-8.
    const QString sjis = QStringLiteral("/x/") + QChar(0xDC83) + QStringLiteral("e");
    EXPECT_EQ(absoluteCleanPath(QStringLiteral("/a//b/./c/../d/")), QStringLiteral("/a/b/d"));
    // Going above the root stays at the root, and a trailing separator or doubled slash is dropped
    // without looking at the disk.
    EXPECT_EQ(absoluteCleanPath(QStringLiteral("/../..")), QStringLiteral("/"));
    EXPECT_EQ(absoluteCleanPath(sjis + QStringLiteral("/../y")), QStringLiteral("/x/y"));
    EXPECT_EQ(absoluteCleanPath(sjis + QStringLiteral("//")), sjis);
    // A relative path is anchored at the current working directory.
    EXPECT_EQ(absoluteCleanPath(QStringLiteral("rel")), QDir::currentPath() + QStringLiteral("/rel"));
}
