// Folders and files of the favorites tree swapped for links, or for folders, while the program works.

#include "platform/FileStatus.h"
#include "platform/LinkSafeWalk.h"
#include "platform/RenameNoReplace.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"

#include "TempFavorites.h"
#include "WriteHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace lintora;
using lintora::test::TempFavorites;
using lintora::test::temporariesIn;

namespace {

// Replaces the folder at path by a symbolic link to target (the folder itself moves aside).
void swapFolderForLink(const QString& path, const QString& target)
{
    ASSERT_TRUE(QDir().rename(path, path + QStringLiteral(".moved")));
    ASSERT_TRUE(QFile::link(target, path));
}

} // namespace

// A folder of the tree read as a folder and then replaced by a link to a folder outside: no rename
// or move reaches through it while the favorites folder is given; without it, paths go as before.
TEST(LinkSwap, RenamesAndMovesNeverPassThroughAFolderThatBecameALink)
{
    struct Case
    {
        const char* what;
        const char* from; // below the favorites folder
        const char* to;
    };
    const Case cases[] = {
        {"a bookmark dropped on the folder", "a.URL", "Dest/a.URL"},
        {"a folder dropped on the folder", "Sub", "Dest/Sub"},
        {"a bookmark dropped below the folder", "a.URL", "Dest/Inner/a.URL"},
        {"a bookmark renamed in the folder", "Dest/b.URL", "Dest/c.URL"},
        {"a folder renamed in the folder", "Dest/Inner", "Dest/Other"},
        {"a bookmark moved out of the folder", "Dest/b.URL", "b.URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFavorites fav;
        fav.addFile(QStringLiteral("a.URL"), "a");
        fav.addFolder(QStringLiteral("Sub"));
        fav.addFile(QStringLiteral("Dest/b.URL"), "b");
        fav.addFolder(QStringLiteral("Dest/Inner"));
        const QString outside = fav.scratch() + QStringLiteral("/outside");
        QDir().mkpath(outside + QStringLiteral("/Inner"));
        QFile::copy(fav.root() + QStringLiteral("/Dest/b.URL"), outside + QStringLiteral("/b.URL"));
        swapFolderForLink(fav.root() + QStringLiteral("/Dest"), outside);
        const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const QString from = fav.root() + QLatin1Char('/') + QLatin1String(c.from);
        const QString to = fav.root() + QLatin1Char('/') + QLatin1String(c.to);
        EXPECT_FALSE(renameNoReplace(from, to, fav.root()));
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
        EXPECT_TRUE(QFileInfo::exists(from) || QFileInfo(from).isSymLink());
        EXPECT_FALSE(reachedWithoutLinks(fav.root(), fav.root() + QStringLiteral("/Dest/x.URL")));
    }

    // Real folders all the way down: the same moves go.
    TempFavorites fav;
    fav.addFile(QStringLiteral("a.URL"), "a");
    fav.addFolder(QStringLiteral("Dest/Inner"));
    EXPECT_TRUE(renameNoReplace(fav.root() + QStringLiteral("/a.URL"),
                                fav.root() + QStringLiteral("/Dest/Inner/a.URL"), fav.root()));
    EXPECT_TRUE(reachedWithoutLinks(fav.root(), fav.root() + QStringLiteral("/Dest/Inner/a.URL")));
    // A path outside the favorites folder is not the tree's: it goes as the path says.
    const QString elsewhere = fav.scratch() + QStringLiteral("/e.URL");
    QFile::copy(fav.root() + QStringLiteral("/Dest/Inner/a.URL"), elsewhere);
    EXPECT_TRUE(renameNoReplace(elsewhere, fav.scratch() + QStringLiteral("/f.URL"), fav.root()));
}

// The information dialog's and the check's writes go through the record: a folder that became a
// link refuses them, and a file swapped for a link after the record was opened is never written
// through, while a shortcut the user linked on purpose still is.
TEST(LinkSwap, RecordWritesStayInTheTreeAndFollowOnlyLinksTheyWereOpenedOn)
{
    TempFavorites fav;
    const QString outside = fav.scratch() + QStringLiteral("/outside");
    QDir().mkpath(outside);

    {
        SCOPED_TRACE("a folder replaced by a link after the record was opened");
        const QString path =
            fav.addShortcut(QStringLiteral("Dest"), QStringLiteral("d"), QStringLiteral("http://d/"));
        TBMFile record(path, fav.root());
        QFile::copy(path, outside + QStringLiteral("/d.URL"));
        const QByteArray before = TempFavorites::readBytes(outside + QStringLiteral("/d.URL"));
        swapFolderForLink(fav.root() + QStringLiteral("/Dest"), outside);
        EXPECT_THROW(record.SetComment(QStringLiteral("x")), WriteError);
        EXPECT_THROW(record.SetCheckResult(1.0, CheckStatusCode::Readable, 0.5), WriteError);
        EXPECT_FALSE(record.Rename(fav.root() + QStringLiteral("/Dest/e.URL")));
        EXPECT_EQ(TempFavorites::readBytes(outside + QStringLiteral("/d.URL")), before);
        EXPECT_TRUE(temporariesIn(outside).isEmpty());
    }
    {
        SCOPED_TRACE("a file replaced by a link after the record was opened");
        const QString path = fav.addShortcut(QString(), QStringLiteral("f"), QStringLiteral("http://f/"));
        const QString victim = outside + QStringLiteral("/victim.URL");
        QFile::copy(path, victim);
        const QByteArray before = TempFavorites::readBytes(victim);
        TBMFile record(path, fav.root());
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(victim, path));
        try {
            record.SetComment(QStringLiteral("x"));
            ADD_FAILURE() << "the write went through";
        } catch (const WriteError& e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral(" に書き込めません")));
        }
        EXPECT_THROW(record.SetCheckResult(1.0, CheckStatusCode::Readable, 0.5), WriteError);
        EXPECT_EQ(TempFavorites::readBytes(victim), before);
        EXPECT_TRUE(temporariesIn(outside).isEmpty());
    }
    {
        SCOPED_TRACE("a shortcut the user linked on purpose");
        const QString real = outside + QStringLiteral("/linked.URL");
        QFile::copy(fav.addShortcut(QStringLiteral("tmp"), QStringLiteral("l"), QStringLiteral("http://l/")),
                    real);
        const QString link = fav.root() + QStringLiteral("/l.URL");
        ASSERT_TRUE(QFile::link(real, link));
        TBMFile record(link, fav.root());
        record.SetComment(QStringLiteral("kept"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(TBMFile(real).GetComment(), QStringLiteral("kept"));
    }
}

// A folder put at the name while the new content is being written is swapped back and keeps its
// files; the write is refused, and nothing is left under a temporary name.
TEST(LinkSwap, AFolderPutAtTheNameDuringAWriteIsNeverHidden)
{
    const test::WriteHooksReset reset;
    for (const WriteMode mode : {WriteMode::ReplaceExisting, WriteMode::CreateOrReplace}) {
        TempFavorites fav;
        const QString path = fav.addFile(QStringLiteral("s.URL"), "old");
        setBeforeExchangeHookForTesting([&] {
            QFile::remove(path);
            QDir().mkpath(path);
            QFile user(path + QStringLiteral("/mine.txt"));
            user.open(QIODevice::WriteOnly);
            user.write("user's");
        });
        EXPECT_THROW(writeFileSafely(path, "new", mode), WriteError);
        EXPECT_TRUE(isRealDirectory(path));
        EXPECT_EQ(TempFavorites::readBytes(path + QStringLiteral("/mine.txt")), QByteArray("user's"));
        EXPECT_TRUE(temporariesIn(fav.root()).isEmpty());
    }
    // Another file put at the name is not the one that was read either: it is another version of
    // the file, which the change is made on in its turn, so nothing of it is lost.
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("s.URL"), "old");
    bool once = true;
    setBeforeExchangeHookForTesting([&] {
        if (!std::exchange(once, false))
            return;
        QFile::remove(path);
        QFile other(path);
        other.open(QIODevice::WriteOnly);
        other.write("someone else's");
    });
    EXPECT_EQ(
        updateFileSafely(
            path, [](const QByteArray& current) { return current + " + mine"; }, WriteMode::ReplaceExisting),
        WriteResult::Written);
    EXPECT_EQ(TempFavorites::readBytes(path), QByteArray("someone else's + mine"));
    EXPECT_TRUE(temporariesIn(fav.root()).isEmpty());
}

// The race of a folder put at the name while someone moves things about there: the folder the
// exchange took goes back to its name however the name was left, and never stays hidden.
TEST(LinkSwap, AFolderTakenByTheExchangeGoesBackWhenTheNameWasEmptiedMeanwhile)
{
    const test::WriteHooksReset reset;
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("s.URL"), "old");
    const QString aside = fav.root() + QStringLiteral("/aside");
    setBeforeExchangeHookForTesting([&] {
        QFile::remove(path);
        QDir().mkpath(path);
        QFile user(path + QStringLiteral("/mine.txt"));
        user.open(QIODevice::WriteOnly);
        user.write("user's");
    });
    // Right after the exchange the racer moves what now has the name (the new content) away.
    setWriteHookForTesting(WriteStep::Exchanged, [&] { QDir().rename(path, aside); });
    EXPECT_THROW(writeFileSafely(path, "new", WriteMode::ReplaceExisting), WriteError);
    EXPECT_TRUE(isRealDirectory(path));
    EXPECT_EQ(TempFavorites::readBytes(path + QStringLiteral("/mine.txt")), QByteArray("user's"));
    EXPECT_TRUE(temporariesIn(fav.root()).isEmpty());
}

// A write killed after its new content is written and before it is put in place leaves the file as
// it was and no temporary beside it.
TEST(LinkSwap, KilledWritesLeaveNoTemporaries)
{
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("k.URL"), "old");
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setBeforeExchangeHookForTesting([] { ::raise(SIGKILL); });
            try {
                writeFileSafely(path, "new", WriteMode::ReplaceExisting);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_EQ(TempFavorites::readBytes(path), QByteArray("old"));
    EXPECT_TRUE(temporariesIn(fav.root()).isEmpty());
}
