// Name lookups that hang: run with the slow-lookup shim preloaded, which makes every lookup of a name
// ending in ".slow-lookup.invalid" take several seconds. The time-out and a cancel must end the
// request long before the lookup ends.

#include "TempFavorites.h"
#include "check/HttpClient.h"
#include "check/UrlCheckWorker.h"

#include <QTest>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace lintora::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

const QString SlowUrl = QStringLiteral("http://stuck.slow-lookup.invalid/page.html");

qint64 millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// How long a slow lookup takes, in milliseconds, as the preloaded shim says.
qint64 slowLookupMilliseconds()
{
    using Function = unsigned (*)();
    const auto seconds = reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, "lintora_slow_lookup_seconds"));
    return seconds ? qint64(seconds()) * 1000 : 0;
}

class SlowLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lookupMs = slowLookupMilliseconds();
        ASSERT_GT(lookupMs, 0) << "the slow-lookup shim is not preloaded";
    }
    qint64 lookupMs = 0;
};

TEST_F(SlowLookup, TheTimeOutEndsTheLookup)
{
    HttpClient http;
    http.TimeOut = 1000;
    bool failed = false;
    http.OnConnectionFailed = [&] { failed = true; };
    const auto start = SteadyClock::now();
    EXPECT_THROW(http.Get(SlowUrl), HttpError);
    const qint64 elapsed = millisecondsSince(start);
    std::cout << "time-out of 1000 ms during a " << lookupMs << " ms lookup: Get ended after " << elapsed
              << " ms\n";
    EXPECT_LT(elapsed, lookupMs / 2) << "the request waited for the lookup";
    EXPECT_TRUE(failed);
}

TEST_F(SlowLookup, ACancelEndsTheLookup)
{
    HttpClient http;
    http.TimeOut = 30000;
    SteadyClock::time_point cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelled = SteadyClock::now();
        http.Cancel();
    });
    EXPECT_THROW(http.Get(SlowUrl), HttpError);
    const auto ended = SteadyClock::now();
    canceller.join();
    const qint64 afterCancel =
        std::chrono::duration_cast<std::chrono::milliseconds>(ended - cancelled).count();
    std::cout << "cancel during a " << lookupMs << " ms lookup: Get ended " << afterCancel
              << " ms after the cancel\n";
    EXPECT_LT(afterCancel, lookupMs / 2) << "the cancel waited for the lookup";
}

// 中止 in the progress dialog cancels the running workers: a worker stuck in a lookup ends soon.
TEST_F(SlowLookup, ACancelledWorkerEndsAndWritesNothing)
{
    TempFavorites favorites;
    const QByteArray original = "[InternetShortcut]\r\nURL=" + SlowUrl.toLatin1() + "\r\n";
    const QString path = favorites.addFile(QStringLiteral("stuck.URL"), original);
    auto worker = std::make_unique<TCheckURL>(path, AppSettings{}, 30000);
    std::this_thread::sleep_for(300ms);
    const auto cancelled = SteadyClock::now();
    worker->Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker->isRunning(); }, int(lookupMs * 2)));
    const qint64 afterCancel = millisecondsSince(cancelled);
    std::cout << "worker cancelled during a " << lookupMs << " ms lookup: ended " << afterCancel
              << " ms after the cancel\n";
    EXPECT_LT(afterCancel, lookupMs / 2) << "the cancel waited for the lookup";
    worker.reset();
    EXPECT_EQ(TempFavorites::readBytes(path), original);
}

} // namespace
} // namespace lintora::test
