// The link checker's HTTP client against real servers on the loopback interface.

#include "check/HttpClient.h"
#include "TestHttpServer.h"
#include "TestProcesses.h"
#include "app/ProgramInfo.h"

#include <QStringList>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace lintora::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The events a client fired, in order, and how Get ended.
struct EventLog
{
    QStringList events;
    bool raised = false;
    // Each retry consumes one; once it reaches zero the handler leaves handled as the client
    // passed it in.
    int lookupsToRetry = 0; // OnInvalidHost asks for another lookup this many times

    // Assigning the handlers replaces any the client had before. They capture this, so the log
    // must outlive every call the client makes after attach.
    void attach(HttpClient& http)
    {
        http.OnConnect = [this] { events << "connect"; };
        http.OnDisconnect = [this] { events << "disconnect"; };
        http.OnConnectionFailed = [this] { events << "connectionFailed"; };
        // The client passes handled by reference. Setting it to true asks for another lookup, so
        // lookupsToRetry = 1 yields two "invalidHost" entries before the error.
        http.OnInvalidHost = [this](bool& handled) {
            events << "invalidHost";
            if (lookupsToRetry > 0) {
                --lookupsToRetry;
                handled = true;
            }
        };
        // The client passes the command name, so a finished GET is logged as "success:GET" or
        // "failure:GET".
        http.OnFailure = [this](const QString& cmd) { events << "failure:" + cmd; };
        http.OnSuccess = [this](const QString& cmd) { events << "success:" + cmd; };
    }

    // The events that decide the outcome (connect and disconnect left out).
    QStringList outcome() const
    {
        // The connection events are dropped so that a case can state only its verdict. "raised" is
        // always appended last because the exception ends Get after every event it fired.
        QStringList out;
        for (const QString& e : events)
            if (e != "connect" && e != "disconnect")
                out << e;
        if (raised)
            out << "raised";
        return out;
    }
};

// Turns an HttpError into the raised flag so that every expectation still runs after a failed Get.
// Other exception types are not caught and fail the test.
void get(HttpClient& http, EventLog& log, const QString& url)
{
    log.attach(http);
    try {
        http.Get(url);
    } catch (const HttpError&) {
        log.raised = true;
    }
}

// Truncates to whole milliseconds, so an elapsed 799.9 ms counts as 799.
qint64 millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// A body that never ends, in packets of 4 KiB with the given pause between them.
TestHttpServer::Script endlessBody(int statusCode, int pauseMs)
{
    // The reply has no Content-Length and HTTP/1.0 framing, so only a closed connection could end
    // the body. The loop keeps sending for as long as pause reports true.
    return [statusCode, pauseMs](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.send("HTTP/1.0 " + QByteArray::number(statusCode) +
               " Streaming\r\nContent-Type: audio/mpeg\r\n\r\n");
        const QByteArray packet(4096, 'x');
        do
            c.send(packet);
        while (c.pause(pauseMs));
    };
}

// One row of the parameterized table below; name becomes the test's name.
struct AnswerCase
{
    const char* name;
    QByteArray path;
    QStringList outcome;
    int statusCode;              // LastStatusCode after Get
    QList<QByteArray> requested; // paths the server saw, in order
};

// Tells gtest to print a failing case by its name rather than as the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

// One server serves every case of the table, so each case has to tell its own requests apart from
// earlier ones.
class HttpClientAnswers : public ::testing::TestWithParam<AnswerCase>
{
protected:
    // Runs once before the first case. The routes form chains: /permanent goes to /moved and then
    // to /ok, which the PermanentTwice row checks as three requests.
    static void SetUpTestSuite()
    {
        // Owned by the suite and deleted in TearDownTestSuite.
        server = new TestHttpServer;
        using S = TestHttpServer;
        server->on("/ok", S::status(200));
        server->on("/missing", S::status(404));
        server->on("/error", S::status(500));
        // The second argument of status is extra header text, written with its own CRLF. Here it
        // carries the Location.
        server->on("/moved", S::status(302, "Location: /ok\r\n"));
        // A Location without a leading slash is resolved against /dir/, giving /dir/target.html.
        server->on("/dir/bare", S::status(302, "Location: target.html\r\n"));
        server->on("/dir/target.html", S::status(200));
        // Resolved against /a/b/, this keeps its query: /a/b/sub/page?x=1.
        server->on("/a/b/relative", S::status(301, "Location: sub/page?x=1\r\n"));
        server->on("/a/b/sub/page", S::status(200));
        server->on("/see-other", S::status(303, "Location: /ok\r\n"));
        server->on("/temporary", S::status(307, "Location: /missing\r\n"));
        server->on("/permanent", S::status(308, "Location: /moved\r\n"));
        // Redirects to itself without end, so only the client's redirect limit can stop it.
        server->on("/loop", S::status(302, "Location: /loop\r\n"));
        server->on("/not-modified", S::status(304));
        // A redirect with no Location header, which leaves the client nothing to follow.
        server->on("/moved-nowhere", S::status(302));
        server->on("/to-file", S::status(302, "Location: file:///etc/passwd\r\n"));
        // A status line whose number is missing; the table expects LastStatusCode 0 and a success.
        server->on("/no-number", S::reply("HTTP/1.0 OK\r\nContent-Type: text/html\r\n\r\n<html></html>"));
        server->on("/no-status-line", S::reply("<html><body>just a page</body></html>\r\n"));
        // The connection is reset before any reply is sent.
        server->on("/reset", [](S::Connection& c, const S::Request&) { c.reset(); });
        server->on("/reset-in-body", [](S::Connection& c, const S::Request&) {
            // The header promises 100000 bytes, but only 1000 arrive before the reset, so the body
            // is cut short.
            c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'));
            c.reset();
        });
        // The handler returns without sending a single byte.
        server->on("/empty-reply", [](S::Connection&, const S::Request&) {});
        // "/日本.html" in Shift-JIS: 93 FA 96 7B.
        server->on("/sjis-location", S::status(302, "Location: /\x93\xFA\x96\x7B.html\r\n"));
        // The redirect's raw bytes arrive here percent-encoded one by one, unchanged, and are not
        // re-encoded from another character set.
        server->on("/%93%FA%96%7B.html", S::status(200));
        // UTF-8 bytes in the Location; the route at 133 is their percent-encoded form.
        server->on("/utf8-location", S::status(302, "Location: /\xE6\x97\xA5.html\r\n"));
        server->on("/%E6%97%A5.html", S::status(200));
        // Status codes of four digits and of two digits, which the table expects to fail with
        // LastStatusCode -1.
        server->on("/four-digits",
                   S::reply("HTTP/1.0 2000 X\r\nContent-Type: text/html\r\n\r\n<html></html>"));
        server->on("/four-digit-redirect", S::reply("HTTP/1.0 3020 X\r\nLocation: /ok\r\n\r\n<html></html>"));
        server->on("/two-digits", S::reply("HTTP/1.0 99 X\r\n\r\n<html></html>"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static TestHttpServer* server;
};

TestHttpServer* HttpClientAnswers::server = nullptr;

// before counts the requests of earlier cases on the shared server, so mid(before) keeps only the
// paths this case caused.
TEST_P(HttpClientAnswers, EndsAsTheAnswerSays)
{
    const AnswerCase& c = GetParam();
    const auto before = server->requests().size();
    HttpClient http;
    // TimeOut is in milliseconds; the wait-limit tests below measure elapsed time against it.
    http.TimeOut = 5000;
    EventLog log;
    get(http, log, server->url(QString::fromLatin1(c.path)));

    EXPECT_EQ(log.outcome(), c.outcome);
    EXPECT_EQ(http.LastStatusCode(), c.statusCode);
    EXPECT_EQ(server->requestedPaths().mid(before), c.requested);
}

// Builds times copies of path, e.g. repeated("/loop", 21) for one request plus twenty redirects.
QList<QByteArray> repeated(const QByteArray& path, int times)
{
    QList<QByteArray> out;
    for (int i = 0; i < times; ++i)
        out << path;
    return out;
}

// LastStatusCode is 0 where a reply came but its status line gave no number. It is -1 where
// nothing was read or the code was not three digits. The name generator uses each row's name as
// the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Loopback, HttpClientAnswers,
    ::testing::Values(
        AnswerCase{"Ok", "/ok", {"success:GET"}, 200, {"/ok"}},
        AnswerCase{"NotFound", "/missing", {"failure:GET"}, 404, {"/missing"}},
        AnswerCase{"ServerError", "/error", {"failure:GET"}, 500, {"/error"}},
        AnswerCase{"FoundThenOk", "/moved", {"success:GET"}, 200, {"/moved", "/ok"}},
        AnswerCase{"LocationWithoutSlashIsRelative",
                   "/dir/bare",
                   {"success:GET"},
                   200,
                   {"/dir/bare", "/dir/target.html"}},
        AnswerCase{"RelativeLocation",
                   "/a/b/relative",
                   {"success:GET"},
                   200,
                   {"/a/b/relative", "/a/b/sub/page?x=1"}},
        AnswerCase{"SeeOther", "/see-other", {"success:GET"}, 200, {"/see-other", "/ok"}},
        AnswerCase{"TemporaryToNotFound", "/temporary", {"failure:GET"}, 404, {"/temporary", "/missing"}},
        AnswerCase{"PermanentTwice", "/permanent", {"success:GET"}, 200, {"/permanent", "/moved", "/ok"}},
        // The first request and twenty redirects, then the client gives up.
        AnswerCase{"RedirectLoop", "/loop", {"raised"}, 302, repeated("/loop", 21)},
        AnswerCase{"NotModifiedIsNotReadable", "/not-modified", {"failure:GET"}, 304, {"/not-modified"}},
        AnswerCase{"RedirectWithoutLocation", "/moved-nowhere", {"failure:GET"}, 302, {"/moved-nowhere"}},
        AnswerCase{"RedirectToLocalFileIsRefused", "/to-file", {"raised"}, 302, {"/to-file"}},
        AnswerCase{"StatusLineWithoutNumber", "/no-number", {"success:GET"}, 0, {"/no-number"}},
        AnswerCase{"NoStatusLineAtAll", "/no-status-line", {"success:GET"}, 0, {"/no-status-line"}},
        // Nothing at all to an HTTP/1.0 request: asked once more with HTTP/1.1.
        AnswerCase{"ResetConnection", "/reset", {"raised"}, -1, {"/reset", "/reset"}},
        AnswerCase{"ResetDuringBody", "/reset-in-body", {"raised"}, -1, {"/reset-in-body"}},
        AnswerCase{"EmptyReply", "/empty-reply", {"raised"}, -1, {"/empty-reply", "/empty-reply"}},
        AnswerCase{"ShiftJisLocationKeepsItsBytes",
                   "/sjis-location",
                   {"success:GET"},
                   200,
                   {"/sjis-location", "/%93%FA%96%7B.html"}},
        AnswerCase{
            "Utf8Location", "/utf8-location", {"success:GET"}, 200, {"/utf8-location", "/%E6%97%A5.html"}},
        // A code that is not of three digits is none a readable page has, and its number is unknown.
        AnswerCase{"FourDigitStatus", "/four-digits", {"failure:GET"}, -1, {"/four-digits"}},
        AnswerCase{
            "FourDigitRedirectStatus", "/four-digit-redirect", {"failure:GET"}, -1, {"/four-digit-redirect"}},
        AnswerCase{"TwoDigitStatus", "/two-digits", {"failure:GET"}, -1, {"/two-digits"}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A single request to a fresh server, whose request line and headers are then read back.
TEST(HttpClient, SendsAnHttp10GetNamingTheProgram)
{
    TestHttpServer server;
    server.on("/ok", TestHttpServer::status(200));
    HttpClient http;
    EventLog log;
    get(http, log, server.url("/ok"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.requestLine, "GET /ok HTTP/1.0");
    // The port is part of Host because the test server listens on a non-default port.
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    // The version is the project's, as the about box shows it.
    EXPECT_EQ(request.header("User-Agent"),
              QByteArray("Mozilla/4.0 (compatible; LintoraDesk ") + programVersion + ")");
    // AcceptHeader holds the whole header line. Adding qstrlen("Accept: "), which is 8, moves the
    // pointer past that prefix and leaves only the value to compare.
    EXPECT_EQ(request.header("Accept"), HttpClient::AcceptHeader + qstrlen("Accept: "));
    // Success is reported only after the connection is closed.
    EXPECT_EQ(log.events, (QStringList{"connect", "disconnect", "success:GET"}));
}

TEST(HttpClient, RefusesEverySchemeButHttpAndHttpsWithoutAnyTraffic)
{
    // Other schemes, text that is no URL, a URL without a host, and a host without a scheme must
    // all be refused before any event fires.
    for (const QString url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url",
                              "http://", "www.example.com/page.html"}) {
        SCOPED_TRACE(url.toStdString());
        HttpClient http;
        EventLog log;
        get(http, log, url);
        EXPECT_EQ(log.events, QStringList());
        EXPECT_TRUE(log.raised);
        // -1 because no status line was ever read.
        EXPECT_EQ(http.LastStatusCode(), -1);
    }
}

TEST(HttpClient, PortWithoutListenerIsAFailedConnection)
{
    HttpClient http;
    http.TimeOut = 5000;
    EventLog log;
    get(http, log, QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort()));
    EXPECT_EQ(log.outcome(), (QStringList{"connectionFailed", "raised"}));
}

TEST(HttpClient, UnknownHostIsReportedAndLookedUpAgainOnlyWhenHandled)
{
    {
        HttpClient http;
        http.TimeOut = 5000;
        EventLog log;
        get(http, log, QStringLiteral("http://something.invalid/"));
        EXPECT_EQ(log.outcome(), (QStringList{"invalidHost", "raised"}));
    }
    {
        HttpClient http;
        http.TimeOut = 5000;
        EventLog log;
        // With one retry granted, the lookup is made twice and fails twice, and only then does Get
        // raise.
        log.lookupsToRetry = 1;
        get(http, log, QStringLiteral("http://something.invalid/"));
        EXPECT_EQ(log.outcome(), (QStringList{"invalidHost", "invalidHost", "raised"}));
    }
}

TEST(HttpClient, SilentServerTimesOutAfterTheWaitLimit)
{
    TestHttpServer server;
    // holdOpen keeps the connection without sending any reply.
    server.on("/silent", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
    HttpClient http;
    http.TimeOut = 800;
    EventLog log;
    const auto start = SteadyClock::now();
    get(http, log, server.url("/silent"));
    const auto elapsed = millisecondsSince(start);

    EXPECT_EQ(log.outcome(), QStringList{"raised"});
    // The lower bound shows the client did not give up before its limit; the upper bound shows the
    // limit, not the server, ended the wait.
    EXPECT_GE(elapsed, 800);
    EXPECT_LT(elapsed, 10000) << "the wait limit must end the request, not the server";
}

// The limit applies to each wait for data, not to the whole answer. The answer takes about 4 ×
// 1100 = 4400 ms in all, far beyond TimeOut 1500, yet each gap stays under it.
TEST(HttpClient, BodyInPacketsJustUnderTheWaitLimitApartIsReadToTheEnd)
{
    TestHttpServer server;
    server.on("/slow", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n");
        // This pause falls between the status line and the blank line that ends the header.
        c.pause(1100);
        c.send("\r\n<html>");
        // The loop stops early once pause returns false.
        for (int i = 0; i < 3 && c.pause(1100); ++i)
            c.send("<p>more</p>");
    });
    HttpClient http;
    http.TimeOut = 1500;
    EventLog log;
    get(http, log, server.url("/slow"));
    EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
}

// The 404 has to be reported as a failure rather than raised, which shows the whole slowly sent
// header was read.
TEST(HttpClient, HeaderLinesJustUnderTheWaitLimitApartAreWaitedFor)
{
    TestHttpServer server;
    server.on("/slow-header", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.send("HTTP/1.0 404 Not Found\r\n");
        for (int i = 0; i < 3 && c.pause(1100); ++i)
            c.send("X-Line: " + QByteArray::number(i) + "\r\n");
        // The blank line ends the header.
        c.send("\r\n");
    });
    HttpClient http;
    http.TimeOut = 1500;
    EventLog log;
    get(http, log, server.url("/slow-header"));
    EXPECT_EQ(log.outcome(), QStringList{"failure:GET"});
}

TEST(HttpClient, CancelFromAnotherThreadEndsTheWaitSoon)
{
    TestHttpServer server;
    server.on("/silent", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
    HttpClient http;
    http.TimeOut = 30000;
    EventLog log;
    // Waits until the client has connected, then 100 ms more, so Cancel lands during the wait for
    // an answer and not before Get starts.
    std::thread canceller([&] {
        while (server.connectionCount() == 0)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(100ms);
        http.Cancel();
    });
    const auto start = SteadyClock::now();
    get(http, log, server.url("/silent"));
    const auto elapsed = millisecondsSince(start);
    // Joined before the checks and before http goes out of scope, since the thread uses http by
    // reference.
    canceller.join();

    EXPECT_EQ(log.outcome(), QStringList{"raised"});
    // Far below the 30000 ms TimeOut, so only Cancel can have ended the wait.
    EXPECT_LT(elapsed, 5000);
}

// A Cancel made before Get still applies: Get raises without ever connecting. The server has no
// routes because none is reached.
TEST(HttpClient, CancelBeforeGetMakesNoRequest)
{
    TestHttpServer server;
    HttpClient http;
    http.Cancel();
    EventLog log;
    get(http, log, server.url("/ok"));
    EXPECT_TRUE(log.raised);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(HttpClient, EndlessBodyCountsAsReadOnceTheLimitIsReached)
{
    TestHttpServer server;
    // Same status, but the pause between 4 KiB packets is 1 ms or 100 ms.
    server.on("/radio", endlessBody(200, 1));
    server.on("/slow-radio", endlessBody(200, 100));
    server.on("/missing-radio", endlessBody(404, 1));
    // The header never reaches its blank line, so no body ever starts.
    server.on("/endless-header", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
        c.send("HTTP/1.0 200 OK\r\n");
        do
            c.send("X-Filler: x\r\n");
        while (c.pause(100));
    });

    struct Case
    {
        const char* path;
        qint64 maxBytes;
        qint64 maxMs;
        QStringList outcome;
    };
    // /radio is ended by the byte cap: 256 KiB is 262144 bytes, 64 packets. /slow-radio sends
    // about 4096 bytes per 100 ms, far from 100 << 20 = 104857600 bytes, so the 1000 ms cap ends
    // it instead.
    const Case cases[] = {
        {"/radio", 256 * 1024, 600000, {"success:GET"}},
        {"/slow-radio", qint64(100) << 20, 1000, {"success:GET"}},
        // The status still decides; the limit only takes the answer as complete.
        {"/missing-radio", 256 * 1024, 600000, {"failure:GET"}},
        // Without a complete header there is no answer to take.
        {"/endless-header", qint64(100) << 20, 1000, {"raised"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpClient http;
        http.TimeOut = 5000;
        // Each case sets both caps; the one that case does not test is made too large to be
        // reached.
        http.MaxBodyBytes = c.maxBytes;
        http.MaxAnswerMilliseconds = c.maxMs;
        EventLog log;
        get(http, log, server.url(QString::fromLatin1(c.path)));
        EXPECT_EQ(log.outcome(), c.outcome);
    }
}

// A redirect chain whose hops are each well inside the cap but together beyond it: the cap is one for
// the whole check, so the check ends there instead of starting the cap anew at every hop.
TEST(HttpClient, TheAnswerCapCoversTheWholeRedirectChain)
{
    TestHttpServer server;
    // Each hop holds back its Location for 400 ms. Four hops need 1600 ms, so the 1000 ms cap runs
    // out during the third hop's wait, at 800 to 1200 ms, before /radio is ever asked for.
    for (int hop = 1; hop <= 4; ++hop) {
        // The last hop points at the endless body.
        const QByteArray next = hop < 4 ? "/hop" + QByteArray::number(hop + 1) : QByteArray("/radio");
        server.on("/hop" + QByteArray::number(hop),
                  [next](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
                      c.send("HTTP/1.0 302 Found\r\n");
                      // If pause returns false, the Location is never sent.
                      if (c.pause(400))
                          c.send("Location: " + next + "\r\n\r\n");
                  });
    }
    // Registered only so that a request reaching it would be answered; its absence from
    // requestedPaths shows the chain was cut.
    server.on("/radio", endlessBody(200, 10));
    HttpClient http;
    http.TimeOut = 5000;
    http.MaxAnswerMilliseconds = 1000;
    EventLog log;
    get(http, log, server.url("/hop1"));
    EXPECT_EQ(log.outcome(), QStringList{"raised"});
    EXPECT_FALSE(server.requestedPaths().contains("/radio")) << server.requestedPaths().join(' ').constData();
}

// The proxy host field holds a host and nothing else, and the port is a port: any other text ends
// the check as a failed connection, without a connection to anything, rather than letting libcurl
// read a port, a proxy type or credentials out of it.
TEST(HttpClient, TheProxySettingsNameOnlyAHostAndAPort)
{
    // Every case goes through the proxy or fails, so the origin must see no connection at all;
    // this is checked once after the loop.
    TestHttpServer origin;
    origin.on("/ok", TestHttpServer::status(200));
    TestHttpServer proxy;
    proxy.on("/ok", TestHttpServer::status(200));
    const QString port = QString::number(proxy.port());
    // Used as ProxyPort where the host text carries the proxy's port. Reaching the proxy there
    // would mean the port was read out of the host field.
    const int nothing = freeLoopbackPort();
    struct Case
    {
        QString host;
        int port;
        bool reachesTheProxy;
    };
    // Surrounding whitespace is trimmed, so " localhost " still works. Ports must be in 1..65535.
    // proxy.port() + 65536 is included because it would name the proxy again if cut down to 16
    // bits.
    const Case cases[] = {
        {QStringLiteral("127.0.0.1"), proxy.port(), true},
        {QStringLiteral(" localhost "), proxy.port(), true},
        {QStringLiteral("http://127.0.0.1:") + port, nothing, false},
        {QStringLiteral("127.0.0.1:") + port, nothing, false},
        {QStringLiteral("user:secret@127.0.0.1"), proxy.port(), false},
        {QStringLiteral("socks5://127.0.0.1"), proxy.port(), false},
        {QStringLiteral("http://127.0.0.1"), proxy.port(), false},
        {QStringLiteral("127.0.0.1/path"), proxy.port(), false},
        {QStringLiteral("127.0.0.1 other"), proxy.port(), false},
        {QStringLiteral("::1:") + port, proxy.port(), false},
        {QStringLiteral("127.0.0.1"), 0, false},
        {QStringLiteral("127.0.0.1"), 99999, false},
        {QStringLiteral("127.0.0.1"), -5, false},
        {QStringLiteral("127.0.0.1"), proxy.port() + 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + " port " + std::to_string(c.port));
        // The proxy's connection count before the case; only the change is checked.
        const int before = proxy.connectionCount();
        HttpClient http;
        http.TimeOut = 5000;
        http.Proxy = c.host;
        http.ProxyPort = c.port;
        EventLog log;
        get(http, log, origin.url("/ok"));
        if (c.reachesTheProxy) {
            EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
            EXPECT_EQ(proxy.connectionCount(), before + 1);
        } else {
            EXPECT_EQ(log.outcome(), (QStringList{"connectionFailed", "raised"}));
            EXPECT_EQ(proxy.connectionCount(), before);
        }
    }
    EXPECT_EQ(origin.connectionCount(), 0);
    // No credentials from the user:secret@ text ever reach the proxy as a header.
    for (const TestHttpServer::Request& r : proxy.requests())
        EXPECT_EQ(r.header("Proxy-Authorization"), QByteArray());
}

// The proxy settings alone decide: a scripted server as the proxy shows the request line it got.
TEST(HttpClient, ProxyGetsTheFullUrlAndEnvironmentProxiesAreIgnored)
{
    TestHttpServer origin;
    origin.on("/ok", TestHttpServer::status(200));
    TestHttpServer proxy;
    proxy.on("/ok", TestHttpServer::status(200));

    {
        HttpClient http;
        http.Proxy = QStringLiteral("127.0.0.1");
        http.ProxyPort = proxy.port();
        EventLog log;
        get(http, log, origin.url("/ok"));
        EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
        ASSERT_EQ(proxy.requests().size(), 1);
        // A proxy receives the absolute URL of the origin in its request line.
        EXPECT_EQ(proxy.requests().first().requestLine,
                  "GET http://127.0.0.1:" + QByteArray::number(origin.port()) + "/ok HTTP/1.0");
        EXPECT_EQ(origin.connectionCount(), 0);
    }

    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    // qgetenv gives an empty value for an unset variable too, so whether the variable was set is
    // saved separately in order to restore it exactly.
    const QByteArray saved = qgetenv("http_proxy");
    const bool hadSaved = qEnvironmentVariableIsSet("http_proxy");
    // Only EXPECT checks follow until the restore, so a failure cannot skip restoring the
    // variable.
    qputenv("http_proxy", proxyUrl);
    {
        // No Proxy setting here; the client must go straight to the origin even though http_proxy
        // names the proxy.
        HttpClient http;
        EventLog log;
        get(http, log, origin.url("/ok"));
        EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
    }
    if (hadSaved)
        qputenv("http_proxy", saved);
    else
        qunsetenv("http_proxy");
    // The single origin connection is this direct request, and the single proxy connection is the
    // first block's.
    EXPECT_EQ(origin.connectionCount(), 1);
    EXPECT_EQ(proxy.connectionCount(), 1);
}

TEST(HttpClient, ProxyThatCannotBeReachedIsAFailedConnection)
{
    TestHttpServer origin;
    HttpClient http;
    http.TimeOut = 5000;
    http.Proxy = QStringLiteral("127.0.0.1");
    // The proxy port is one the test name says cannot be reached; the origin behind it must not be
    // contacted directly instead.
    http.ProxyPort = freeLoopbackPort();
    EventLog log;
    get(http, log, origin.url("/ok"));
    EXPECT_EQ(log.outcome(), (QStringList{"connectionFailed", "raised"}));
    EXPECT_EQ(origin.connectionCount(), 0);
}

TEST(HttpClient, HttpsChecksTheCertificate)
{
    TlsServer tls;
    ASSERT_TRUE(tls.started()) << tls.error().toStdString();
    {
        HttpClient http;
        http.TimeOut = 5000;
        // CaFile adds the test CA to the trust used for the server's certificate.
        http.CaFile = tls.caFile();
        EventLog log;
        get(http, log, tls.url("/"));
        EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
        EXPECT_EQ(http.LastStatusCode(), 200);
    }
    {
        HttpClient http; // the system's certificates know nothing of the test's CA
        http.TimeOut = 5000;
        EventLog log;
        get(http, log, tls.url("/"));
        // A certificate that cannot be verified ends as a failed connection, not as a reply.
        EXPECT_EQ(log.outcome(), (QStringList{"connectionFailed", "raised"}));
    }
}

// Uses a real proxy process instead of the scripted one, for plain HTTP and for HTTPS.
TEST(HttpClient, ThroughRealTinyproxyForHttpAndHttps)
{
    TinyProxy proxy;
    ASSERT_TRUE(proxy.started()) << proxy.error().toStdString();
    TestHttpServer origin;
    origin.on("/ok", TestHttpServer::status(200));
    TlsServer tls;
    ASSERT_TRUE(tls.started()) << tls.error().toStdString();

    HttpClient http;
    http.TimeOut = 5000;
    http.Proxy = QStringLiteral("127.0.0.1");
    http.ProxyPort = proxy.port();
    http.CaFile = tls.caFile();
    EventLog log;
    get(http, log, origin.url("/ok"));
    EXPECT_EQ(log.outcome(), QStringList{"success:GET"});
    ASSERT_EQ(origin.requests().size(), 1);
    // The proxy adds a Via header naming itself, which shows the request passed through it.
    EXPECT_TRUE(origin.requests().first().header("Via").contains("tinyproxy"));
    EXPECT_TRUE(proxy.log().contains("GET " + origin.url("/ok").toLatin1() + " HTTP/1.0"))
        << proxy.log().constData();

    EventLog tlsLog;
    get(http, tlsLog, tls.url("/"));
    EXPECT_EQ(tlsLog.outcome(), QStringList{"success:GET"});
    // HTTPS through a proxy goes through a CONNECT tunnel. The log is written by the proxy's own
    // process, so it is polled for up to 5000 ms rather than read once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return proxy.log().contains("CONNECT 127.0.0.1:" + QByteArray::number(tls.port())); }, 5000))
        << proxy.log().constData();
}

// redirectTarget resolves a Location against the current URL. A relative path replaces the last
// segment, "?q=2" replaces only the query, "../c" goes up one level, and "//o/p" keeps the current
// scheme. A blank Location gives an empty string.
TEST(HttpClient, RedirectTargets)
{
    struct Case
    {
        const char* current;
        const char* location;
        const char* target;
    };
    const Case cases[] = {
        {"http://h/a/b", "x.html", "http://h/a/x.html"},
        {"http://h:8080/a/b?q=1", "x?y=1", "http://h:8080/a/x?y=1"},
        {"http://h/app/logout.php", "index.php", "http://h/app/index.php"},
        {"https://h/a/b", "?q=2", "https://h/a/b?q=2"},
        {"https://h/a/b", "../c", "https://h/c"},
        {"http://h/a/b", "c/d", "http://h/a/c/d"},
        {"http://h/a/b", "/c", "http://h/c"},
        {"http://h/a/b", "https://o/p", "https://o/p"},
        {"http://h/a/b", "//o/p", "http://o/p"},
        {"http://h/a/b", "  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redirectTarget(c.current, c.location), QString::fromLatin1(c.target))
            << c.current << " + " << c.location;
}

} // namespace
} // namespace lintora::test
