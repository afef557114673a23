// The URL check worker against real servers on the loopback interface and real shortcut files.

#include "check/UrlCheckWorker.h"
#include "FixedClock.h"
#include "QuickPacing.h"
#include "TempFavorites.h"
#include "TestHttpServer.h"
#include "TestProcesses.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace lintora::test {
namespace {

using namespace std::chrono_literals;

// responseTimeSeconds takes an elapsed time as a fraction of a day, so each case divides seconds
// by 86400. It rounds to the millisecond and keeps only the part under a whole day: 86402 s gives
// 2.0, and 86399.9996 s rounds up to 86400 s, which is a whole day and so gives 0.0.
TEST(ResponseTime, RoundsToMillisecondsAndDropsWholeDays)
{
    struct Case
    {
        double elapsedSeconds;
        double expected;
    };
    const Case cases[] = {
        {1.5, 1.5},        {0.999, 0.999},       {61.25, 61.25}, {3723.456, 3723.456}, // 1 h 2 min 3.456 s
        {0.0004, 0.0},                           // under half a millisecond
        {0.0006, 0.001},   {86400.0 + 2.0, 2.0}, // a whole day goes
        {86399.9996, 0.0},                       // rounds up to a whole day, which goes too
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(responseTimeSeconds(c.elapsedSeconds / 86400.0), c.expected) << c.elapsedSeconds;
    // The same function also accepts a steady_clock duration directly, with no day fraction, so
    // 1500 ms gives 1.5 seconds.
    EXPECT_DOUBLE_EQ(responseTimeSeconds(std::chrono::steady_clock::duration(1500ms)), 1.5);
}

// A worker whose deletion holds the thread only briefly: these tests are not about the run's pace.
std::unique_ptr<TCheckURL> makeWorker(const QString& path, const AppSettings& settings, int timeoutMs)
{
    auto worker = std::make_unique<TCheckURL>(path, settings, timeoutMs);
    // QuickPacing shortens the pause that deletion otherwise holds the thread for, which the
    // deletion test measures at about a second at the default pace.
    worker->setPacing(QuickPacing);
    return worker;
}

// QTest::qWaitFor keeps processing events while it polls, so the worker can still deliver its
// events; it returns false if the worker is still running after timeoutMs.
bool waitUntilEnded(const TCheckURL& worker, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return !worker.isRunning(); }, timeoutMs);
}

class UrlCheckWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each route runs on the loopback server. /loop redirects to itself without end,
        // /no-number replies with a status line that has no code, and /silent keeps the connection
        // open without ever replying.
        server.on("/ok", TestHttpServer::afterPause(5, TestHttpServer::status(200)));
        server.on("/missing", TestHttpServer::status(404));
        server.on("/loop", TestHttpServer::status(302, "Location: /loop\r\n"));
        server.on("/no-number",
                  TestHttpServer::afterPause(5, TestHttpServer::reply("HTTP/1.0 OK\r\n\r\n<html></html>")));
        server.on("/silent",
                  [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
    }

    // Builds shortcut content with CRLF line ends. The [Lintora] section header is added only when
    // private lines are given, so an empty argument yields a file with no private section.
    QByteArray shortcutBytes(const QString& url, const QByteArray& lintoraLines = QByteArray())
    {
        QByteArray bytes = "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n";
        if (!lintoraLines.isEmpty())
            bytes += "[Lintora]\r\n" + lintoraLines;
        return bytes;
    }

    // Each test gets a fresh fixture, so shortcut files, server routes and settings changes never
    // carry over from one test to the next.
    TempFavorites favorites;
    TestHttpServer server;
    AppSettings settings;
};

TEST_F(UrlCheckWorker, StoresTheOutcomeOfEachKindOfCheck)
{
    struct Case
    {
        const char* title;
        QString url;
        CheckStatus status;
    };
    const Case cases[] = {
        {"ok", server.url("/ok"), 1},
        {"missing", server.url("/missing"), -1},
        {"no-number", server.url("/no-number"), 1},
        {"loop", server.url("/loop"), -2},
        {"silent", server.url("/silent"), -2},
        {"no-listener", QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort()), -2},
        {"invalid-host", QStringLiteral("http://something.invalid/"), -2},
        {"local-file", QStringLiteral("file:///etc/hostname"), -2},
        {"ftp", QStringLiteral("ftp://127.0.0.1/"), -2},
    };
    // Every file remembers an earlier successful check: only a readable page replaces its time.
    const QByteArray earlier = "RESPONS=2.5\r\n";
    FixedClock clock;
    // All workers are created before any is awaited, so the checks run at the same time. The 1000
    // ms timeout is what lets the silent and looping cases end.
    std::vector<std::unique_ptr<TCheckURL>> workers;
    QStringList paths;
    for (const Case& c : cases) {
        paths << favorites.addFile(QString::fromLatin1(c.title) + ".URL", shortcutBytes(c.url, earlier));
        workers.push_back(makeWorker(paths.last(), settings, 1000));
    }
    for (std::size_t i = 0; i < workers.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        ASSERT_TRUE(waitUntilEnded(*workers[i]));
        EXPECT_EQ(workers[i]->status(), cases[i].status);
        // The file is read only after the worker is deleted, the point after which these tests
        // expect the results to be on disk.
        workers[i].reset();

        // The results join the earlier response time in the private section; only a readable
        // page replaces that time.
        const QByteArray head = shortcutBytes(cases[i].url, "RESPONS=");
        // The expected file is head + response value + tail. For example, a failed check should
        // leave "...RESPONS=2.5\r\nDATE=<fixed text>\r\nSTATUS=-2\r\n", so the middle slice is
        // "2.5".
        const QByteArray tail = QByteArray("\r\nDATE=") + FixedClock::Text +
                                "\r\nSTATUS=" + QByteArray::number(cases[i].status) + "\r\n";
        const QByteArray bytes = TempFavorites::readBytes(paths[i]);
        ASSERT_TRUE(bytes.startsWith(head) && bytes.endsWith(tail)) << bytes.constData();
        const QByteArray response = bytes.mid(head.size(), bytes.size() - head.size() - tail.size());
        if (cases[i].status == 1) {
            // A readable page replaces the earlier 2.5 with its own positive time. That time is
            // below 2.5 because the loopback replies quickly.
            EXPECT_GT(response.toDouble(), 0.0) << response.constData();
            EXPECT_LT(response.toDouble(), 2.5) << response.constData();
        } else {
            EXPECT_EQ(response, "2.5");
        }
    }
}

TEST_F(UrlCheckWorker, ShortcutsNamedInAnyBytesGetTheirOwnResults)
{
    FixedClock clock;
    const QByteArray test932("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
    favorites.addRawFolder(test932);
    // One name lies under a folder whose bytes are Shift-JIS, and the other contains bytes that
    // are not valid UTF-8. Both files are created and read through raw byte paths.
    const QByteArray names[] = {test932 + "/" + test932 + ".URL", "bad\xFF\xFE.URL"};
    std::vector<std::unique_ptr<TCheckURL>> workers;
    for (const QByteArray& name : names)
        workers.push_back(
            makeWorker(favorites.addRawFile(name, shortcutBytes(server.url("/ok"))), settings, 1000));
    const QList<QByteArray> before = TempFavorites::rawNames(favorites.rootBytes());
    for (std::size_t i = 0; i < workers.size(); ++i) {
        ASSERT_TRUE(waitUntilEnded(*workers[i]));
        EXPECT_EQ(workers[i]->status(), 1);
        workers[i].reset();
        EXPECT_TRUE(TempFavorites::readRawBytes(favorites.bytesOf(names[i])).contains("\r\nSTATUS=1\r\n"));
    }
    // An unchanged root listing shows that each result went into its existing file and that no
    // file was created under a re-encoded name.
    EXPECT_EQ(TempFavorites::rawNames(favorites.rootBytes()), before);
}

TEST_F(UrlCheckWorker, EmptyUrlIsUnprocessableWithoutTraffic)
{
    FixedClock clock;
    const QString path = favorites.addFile("empty.URL", "[InternetShortcut]\r\nURL=\r\n");
    auto worker = makeWorker(path, settings, 1000);
    ASSERT_TRUE(waitUntilEnded(*worker));
    // No request is made for an empty URL, so the start time stays null and the server sees no
    // connection. The file still receives DATE and STATUS=-4, but no RESPONS line.
    EXPECT_EQ(worker->startTime(), NullDateTime);
    worker.reset();
    EXPECT_EQ(
        TempFavorites::readBytes(path),
        QByteArray("[InternetShortcut]\r\nURL=\r\n[Lintora]\r\nDATE=2026/12/11 9:05:03\r\nSTATUS=-4\r\n"));
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UrlCheckWorker, DeletionHoldsTheThreadForASecondWhileHandlingItsEvents)
{
    // At the designed pace, even a check without traffic costs its run about a second, during which
    // the window stays responsive (an abort can still be clicked).
    const QString path = favorites.addFile("empty.URL", "[InternetShortcut]\r\nURL=\r\n");
    // setPacing is not called here, so the worker keeps its default pace.
    auto worker = std::make_unique<TCheckURL>(path, settings, 1000);
    ASSERT_TRUE(waitUntilEnded(*worker));
    int handled = 0;
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&handled] { ++handled; });
    // The timer ticks every 50 ms. With a hold of at least 950 ms, three or more ticks show that
    // events were processed during the deletion rather than blocked.
    events.start(50);
    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    const auto held = std::chrono::steady_clock::now() - start;
    EXPECT_GE(held, 950ms);
    EXPECT_GE(handled, 3) << "events are handled throughout the pause";
    EXPECT_TRUE(TempFavorites::readBytes(path).contains("STATUS=-4"));
}

TEST_F(UrlCheckWorker, ResponseTimeCoversEveryRedirectAndTheWholeBody)
{
    // The redirect waits 300 ms before it answers, and the page waits 300 ms between the two parts
    // of its body. A time that covers both hops and the whole body must therefore be at least 0.6
    // seconds.
    server.on("/slow-moved", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.pause(300);
        c.send("HTTP/1.0 302 Found\r\nLocation: /slow-page\r\n\r\n");
    });
    server.on("/slow-page", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.send("HTTP/1.0 200 OK\r\n\r\n<html>");
        c.pause(300);
        c.send("</html>");
    });
    const QString path = favorites.addShortcut("", "slow", server.url("/slow-moved"));
    auto worker = makeWorker(path, settings, 5000);
    ASSERT_TRUE(waitUntilEnded(*worker));
    EXPECT_EQ(worker->status(), 1);
    worker.reset();
    TBMFile record(path);
    EXPECT_GE(record.GetResponse(), 0.6);
    EXPECT_EQ(record.GetStatus(), 1);
}

TEST_F(UrlCheckWorker, ProxySettingsDecideTheRoute)
{
    TinyProxy proxy;
    ASSERT_TRUE(proxy.started()) << proxy.error().toStdString();
    struct Case
    {
        const char* name;
        bool useProxy;
        QString host;
        bool throughProxy;
    };
    const Case cases[] = {
        {"on", true, QStringLiteral("127.0.0.1"), true},
        {"off", false, QStringLiteral("127.0.0.1"), false},
        {"on-without-host", true, QString(), false},
    };
    // Settings are changed before each worker is built, because the worker receives them in its
    // constructor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = server.requests().size();
        settings.UseProxy = c.useProxy;
        settings.ProxyHost = c.host;
        settings.ProxyPort = proxy.port();
        // The route query makes each case's URL distinct, so the proxy log can be searched for
        // this case's request line alone.
        const QString url = server.url("/ok?route=" + QString::fromLatin1(c.name));
        const QString path = favorites.addShortcut("", c.name, url);
        auto worker = makeWorker(path, settings, 5000);
        ASSERT_TRUE(waitUntilEnded(*worker));
        EXPECT_EQ(worker->status(), 1);
        worker.reset();

        // Exactly one request must reach the server in each case. A Via header from tinyproxy and
        // an absolute-URL GET line in the proxy log show that the request went through the proxy;
        // the case with proxying on but no host must go direct.
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().header("Via").contains("tinyproxy"), c.throughProxy);
        EXPECT_EQ(proxy.log().contains("GET " + url.toLatin1() + " HTTP/1.0"), c.throughProxy);
    }
}

TEST_F(UrlCheckWorker, CancelledWorkerWritesNothing)
{
    const QByteArray original = shortcutBytes(server.url("/silent"), "STATUS=1\r\nRESPONS=0.5\r\n");
    const QString running = favorites.addFile("running.URL", original);
    const QString ended = favorites.addFile("ended.URL", shortcutBytes(server.url("/ok")));

    auto cancelledWhileRunning = makeWorker(running, settings, 30000);
    auto cancelledAfterEnd = makeWorker(ended, settings, 5000);
    ASSERT_TRUE(waitUntilEnded(*cancelledAfterEnd));
    // Waiting for two connections ensures that the silent worker is actually waiting on the server
    // before it is cancelled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 2; }, 5000));

    cancelledWhileRunning->Cancel();
    // The 30000 ms timeout of the silent worker is far beyond this 5000 ms wait, so only the
    // cancel can end it in time.
    ASSERT_TRUE(waitUntilEnded(*cancelledWhileRunning, 5000)) << "the cancel must end the silent wait";
    // Cancelling a worker that has already ended must also stop its results from being written on
    // deletion.
    cancelledAfterEnd->Cancel();
    cancelledWhileRunning.reset();
    cancelledAfterEnd.reset();

    EXPECT_EQ(TempFavorites::readBytes(running), original);
    EXPECT_EQ(TempFavorites::readBytes(ended), shortcutBytes(server.url("/ok")));
}

TEST_F(UrlCheckWorker, WorkerDestroyedBeforeItsCheckEndedWritesNothing)
{
    const QByteArray original = shortcutBytes(server.url("/silent"));
    const QString path = favorites.addFile("early.URL", original);
    auto worker = makeWorker(path, settings, 30000);
    // The worker is deleted while its request is still waiting on the silent route, before any
    // result exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 1; }, 5000));
    worker.reset();
    EXPECT_EQ(TempFavorites::readBytes(path), original);
}

TEST_F(UrlCheckWorker, ShortcutDeletedDuringTheCheckIsNotCreatedAgain)
{
    std::atomic<bool> deleted{false};
    server.on("/wait", [&deleted](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        // The handler holds the reply until the test has removed the shortcut, so the check
        // succeeds only after its file is gone.
        while (!deleted.load() && c.pause(20)) {
        }
        c.send("HTTP/1.0 200 OK\r\n\r\n<html></html>");
    });
    const QString path = favorites.addShortcut("", "doomed", server.url("/wait"));
    auto worker = makeWorker(path, settings, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 1; }, 5000));
    ASSERT_TRUE(QFile::remove(path));
    deleted.store(true);
    ASSERT_TRUE(waitUntilEnded(*worker));
    EXPECT_EQ(worker->status(), 1);
    worker.reset();
    // The worker still reports status 1, but its deletion must not write the results into a new
    // file at the removed path.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(UrlCheckWorker, RefusedWriteIsReportedAndTheWorkerStillGoesAway)
{
    const QByteArray original = shortcutBytes(server.url("/ok"));
    const QString path = favorites.addFile("locked.URL", original);
    TempFavorites::makeReadOnly(path);
    QStringList reported;
    auto worker = makeWorker(path, settings, 5000);
    // The handler collects every message the worker reports, so the check below also proves that
    // only one message was reported.
    worker->OnWriteError = [&reported](const QString& message) { reported << message; };
    ASSERT_TRUE(waitUntilEnded(*worker));
    worker.reset();

    // The read-only file causes exactly one message naming the path. The file's bytes stay
    // unchanged, and the worker is still deleted normally.
    EXPECT_EQ(reported, QStringList{path + " に書き込めません"});
    EXPECT_EQ(TempFavorites::readBytes(path), original);
}

} // namespace
} // namespace lintora::test
