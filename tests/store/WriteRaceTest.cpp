// Several writers of the same shortcut files at once: the information dialog's edit and link checks
// in other threads and other processes. An edit is saved whole and stays; a collision is no error.

#include "TempFavorites.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lintora::test {
namespace {

using Clock = std::chrono::steady_clock;

// A short race in the suite; LINTORA_WRITE_RACE_SECONDS sets a longer one.
std::chrono::milliseconds raceLength()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("LINTORA_WRITE_RACE_SECONDS").toDouble(&ok);
    return std::chrono::milliseconds(ok && seconds > 0 ? qint64(seconds * 1000) : 2000);
}

QString editedUrl(int file, long edit)
{
    return QStringLiteral("http://edit.example/%1/%2").arg(file).arg(edit);
}

QString editedComment(long edit)
{
    return QStringLiteral("編集 %1").arg(edit);
}

struct CheckTally
{
    long writes = 0;
    long refusals = 0;
};

// Writes check results to every file in turn until the deadline.
CheckTally checkLoop(const QStringList& paths, const QString& root, Clock::time_point deadline, int seed)
{
    CheckTally tally;
    while (Clock::now() < deadline) {
        for (const QString& path : paths) {
            try {
                TBMFile(path, root)
                    .SetCheckResult(46000.5 + tally.writes, (tally.writes + seed) % 2 ? 1 : -1, 0.25);
                ++tally.writes;
            } catch (const WriteError&) {
                ++tally.refusals;
            }
        }
    }
    return tally;
}

struct HookReset
{
    ~HookReset() { setWriteHookForTesting(WriteStep::ContentWritten, nullptr); }
};

} // namespace

// A check that has read the file when an edit comes: the edit waits for the check's write and is
// then made on what the check wrote, so the file holds both.
TEST(WriteRace, AnEditDuringACheckWaitsItsTurnAndKeepsBoth)
{
    const HookReset reset;
    TempFavorites fav;
    const QString path = fav.addShortcut(QString(), QStringLiteral("a"),
                                         QStringLiteral("http://old.example/"), QStringLiteral("old"));
    std::mutex mutex;
    std::condition_variable cv;
    bool checkHasRead = false;
    // Only the check writes until it has read: the first write to come here is the check's.
    std::atomic<bool> first{true};
    setWriteHookForTesting(WriteStep::ContentWritten, [&] {
        if (!first.exchange(false))
            return;
        {
            std::lock_guard lock(mutex);
            checkHasRead = true;
        }
        cv.notify_all();
        // The check's new content is made from what it read; the edit comes now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    std::thread check(
        [&] { TBMFile(path, fav.root()).SetCheckResult(46000.5, CheckStatusCode::Readable, 0.25); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return checkHasRead; }));
    }
    TBMFile(path, fav.root()).SetURLAndComment(QStringLiteral("http://new.example/"), QStringLiteral("new"));
    check.join();

    TBMFile record(path);
    EXPECT_EQ(record.GetURL(), QStringLiteral("http://new.example/"));
    EXPECT_EQ(record.GetComment(), QStringLiteral("new"));
    EXPECT_EQ(record.GetStatus(), CheckStatusCode::Readable);
    EXPECT_EQ(record.GetCheckDateText(), TBMFile::CheckDateText(46000.5));
}

// The race of an edit loop beside check loops (one more thread, two more processes) on the same
// files: before each edit the file must still hold the previous one, and nothing is refused.
TEST(WriteRace, EditsSurviveCheckLoopsInOtherThreadsAndProcesses)
{
    TempFavorites fav;
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths.append(fav.addShortcut(QString(), QStringLiteral("b%1").arg(i),
                                     QStringLiteral("http://b/%1").arg(i), QStringLiteral("c")));
    const Clock::time_point deadline = Clock::now() + raceLength();

    // The processes first, before this one starts threads of its own.
    struct Child
    {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (int c = 0; c < 2; ++c) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            const CheckTally tally = checkLoop(paths, fav.root(), deadline, c);
            const long figures[2] = {tally.writes, tally.refusals};
            (void)!::write(fds[1], figures, sizeof figures);
            ::_exit(0);
        }
        ::close(fds[1]);
        children.push_back({pid, fds[0]});
    }
    CheckTally threadTally;
    std::thread checker([&] { threadTally = checkLoop(paths, fav.root(), deadline, 2); });

    long edits = 0;
    long reverts = 0;
    long refusals = 0;
    std::vector<long> lastEdit(std::size_t(paths.size()), -1);
    for (long round = 0; Clock::now() < deadline; ++round) {
        for (int i = 0; i < paths.size(); ++i) {
            TBMFile record(paths[i], fav.root());
            const long last = lastEdit[std::size_t(i)];
            if (last >= 0 &&
                (record.GetURL() != editedUrl(i, last) || record.GetComment() != editedComment(last)))
                ++reverts;
            try {
                record.SetURLAndComment(editedUrl(i, round), editedComment(round));
                lastEdit[std::size_t(i)] = round;
                ++edits;
            } catch (const WriteError&) {
                ++refusals;
            }
        }
    }
    checker.join();
    CheckTally processTally;
    for (const Child& child : children) {
        long figures[2] = {0, 0};
        EXPECT_EQ(::read(child.fd, figures, sizeof figures), ssize_t(sizeof figures));
        ::close(child.fd);
        int status = 0;
        EXPECT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        processTally.writes += figures[0];
        processTally.refusals += figures[1];
    }
    for (int i = 0; i < paths.size(); ++i) {
        TBMFile record(paths[i]);
        EXPECT_EQ(record.GetURL(), editedUrl(i, lastEdit[std::size_t(i)]));
        EXPECT_NE(record.GetStatus(), CheckStatusCode::NotChecked);
    }
    std::printf("edits %ld, reverted %ld, refused %ld; check writes %ld in a thread (refused %ld), %ld in "
                "processes (refused %ld)\n",
                edits, reverts, refusals, threadTally.writes, threadTally.refusals, processTally.writes,
                processTally.refusals);
    EXPECT_GT(edits, 0);
    EXPECT_GT(threadTally.writes + processTally.writes, 0);
    EXPECT_EQ(reverts, 0);
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(threadTally.refusals, 0);
    EXPECT_EQ(processTally.refusals, 0);
}

} // namespace lintora::test
