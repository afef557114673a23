// Temporaries of writes killed at any moment: a later write in the folder removes those it can prove
// its own, and never anything else.

#include "platform/FileName.h"
#include "platform/SafeWrite.h"
#include "platform/WriterTemporaries.h"

#include "TempFavorites.h"
#include "WriteHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lintora;
using lintora::test::TempFavorites;
using lintora::test::temporariesIn;

namespace {

// A write of content to path in a child process that is killed at the given step.
void writeKilledAt(const QString& path, WriteStep step, bool namedTemporaries)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A program of its own, which has looked through no folder yet.
        forgetTemporaryClearingForTesting();
        setNamedTemporariesForTesting(namedTemporaries);
        setWriteHookForTesting(step, [] { ::raise(SIGKILL); });
        try {
            writeFileSafely(path, "new", WriteMode::ReplaceExisting);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// "<pid>-<start>" of a process that has ended.
QString goneWriter()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QString();
    const pid_t child = ::fork();
    if (child == 0) {
        char c;
        ::close(pipeFds[1]);
        (void)!::read(pipeFds[0], &c, 1);
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    const auto start = processStartTime(child);
    ::close(pipeFds[1]);
    ::waitpid(child, nullptr, 0);
    return QStringLiteral("%1-%2").arg(child).arg(start.value_or(0));
}

ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(encodeFileName(path).constData(), &st);
    return st.st_ino;
}

} // namespace

// Killed between any two steps, with unnamed or named temporaries: the file holds the old or the
// new content whole, and the next write in the folder clears what the killed ones left.
TEST(AbandonedTemporaries, KilledWritesLeaveNothingAfterTheNextWrite)
{
    const test::WriteHooksReset reset;
    struct Case
    {
        const char* what;
        WriteStep step;
        bool named;
        QByteArray after;
    };
    const Case cases[] = {
        {"unnamed temporary, killed before the exchange", WriteStep::ContentWritten, false, "old"},
        {"unnamed temporary, killed after the exchange", WriteStep::Exchanged, false, "new"},
        {"named temporary, killed before the exchange", WriteStep::ContentWritten, true, "old"},
        {"named temporary, killed after the exchange", WriteStep::Exchanged, true, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFavorites fav;
        const QString path = fav.addFile(QStringLiteral("k.URL"), "old");
        for (int round = 0; round < 3; ++round) {
            fav.addFile(QStringLiteral("k.URL"), "old");
            writeKilledAt(path, c.step, c.named);
            EXPECT_EQ(TempFavorites::readBytes(path), c.after);
            // Each killed write clears what the one before it left: they never pile up.
            EXPECT_EQ(temporariesIn(fav.root()).size(), c.named || c.step == WriteStep::Exchanged ? 1 : 0);
        }
        forgetTemporaryClearingForTesting();
        writeFileSafely(fav.addFile(QStringLiteral("other.URL"), "x"), "y", WriteMode::ReplaceExisting);
        EXPECT_EQ(temporariesIn(fav.root()), QStringList());
        EXPECT_EQ(TempFavorites::readBytes(path), c.after);
    }
}

// What a later write must leave: temporaries of a writer still running, anything under a temporary's
// name that is not provably the writer's own file, and every other name.
TEST(AbandonedTemporaries, OnlyTheProgramsOwnFilesOfGoneWritersAreRemoved)
{
    TempFavorites fav;
    const QString gone = goneWriter();
    const QString self =
        QStringLiteral("%1-%2").arg(::getpid()).arg(processStartTime(::getpid()).value_or(0));
    ASSERT_FALSE(gone.isEmpty());
    const QString prefix = fav.root() + QStringLiteral("/.lintora-");

    // Its own file: a name that gives the file's own inode.
    const QString own = fav.addFile(QStringLiteral("own"), "temporary");
    const QString ownName = prefix + gone + QStringLiteral("-%1-0").arg(qulonglong(inodeOf(own)), 0, 16);
    ASSERT_TRUE(QFile::rename(own, ownName));
    const QString created =
        fav.addFile(QStringLiteral(".lintora-") + gone + QStringLiteral("-xAbCd1234"), "t");

    const QStringList kept = {
        // a file put at the original's name during a write, taken by the exchange: inode not named
        QStringLiteral(".lintora-") + gone + QStringLiteral("-1-2"),
        // a folder there
        QStringLiteral(".lintora-") + gone + QStringLiteral("-xFolder"),
        // a running writer's temporary
        QStringLiteral(".lintora-") + self + QStringLiteral("-xRunning1"),
        // a name of an older version of the program: nothing proves whose it is
        QStringLiteral(".lintora-AbC123"),
        // names that only look alike
        QStringLiteral(".lintora-") + gone,
        QStringLiteral(".lintora-notes.txt"),
        QStringLiteral("note.URL"),
    };
    for (const QString& name : kept) {
        if (name.contains(QStringLiteral("Folder")))
            fav.addFile(name + QStringLiteral("/user.txt"), "user's");
        else
            fav.addFile(name, "user's");
    }
    // A link named like the writer's own file is not a file of the writer.
    const QString linkName = QStringLiteral(".lintora-") + gone + QStringLiteral("-xLink");
    ASSERT_TRUE(
        QFile::link(fav.root() + QStringLiteral("/note.URL"), fav.root() + QLatin1Char('/') + linkName));

    forgetTemporaryClearingForTesting();
    writeFileSafely(fav.addFile(QStringLiteral("w.URL"), "x"), "y", WriteMode::ReplaceExisting);

    EXPECT_FALSE(QFileInfo::exists(ownName));
    EXPECT_FALSE(QFileInfo::exists(created));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(fav.root() + QLatin1Char('/') + name)) << qPrintable(name);
    EXPECT_EQ(TempFavorites::readBytes(fav.root() + QStringLiteral("/.lintora-") + gone +
                                       QStringLiteral("-xFolder/user.txt")),
              QByteArray("user's"));
    EXPECT_TRUE(QFileInfo(fav.root() + QLatin1Char('/') + linkName).isSymLink());
}
