// What real servers do that a plain HTTP/1.0 request would misjudge, and what must stay as it was:
// each behaviour served on the loopback interface, checked as a bookmark is checked.

#include "TempFavorites.h"
#include "TestHttpServer.h"
#include "TestProcesses.h"
#include "check/BookmarkCheck.h"
#include "check/HttpClient.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lintora::test {
namespace {

using S = TestHttpServer;
using SteadyClock = std::chrono::steady_clock;

// Builds a whole response whose Content-Length matches the body. page(404), for example, carries a
// 30-byte body and "Content-Length: 30". Extra headers each end in CRLF and follow the text/html
// Content-Type, so a second Content-Type comes after it.
QByteArray page(int code, const QByteArray& headers = QByteArray(),
                const QByteArray& body = QByteArray("<html><body>page</body></html>"),
                const char* version = "1.1")
{
    return "HTTP/" + QByteArray(version) + " " + QByteArray::number(code) +
           " X\r\nContent-Type: text/html\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// True for a request line ending in "HTTP/1.0".
bool asksWithHttp10(const S::Request& r)
{
    return r.requestLine.endsWith("HTTP/1.0");
}

// A server that will not talk HTTP/1.0 in the given way, and answers 200 to HTTP/1.1.
S::Script refusesHttp10(std::function<void(S::Connection&)> refuse)
{
    // The refusal runs only for HTTP/1.0 requests; any other version gets page(200).
    return [refuse](S::Connection& c, const S::Request& r) {
        if (asksWithHttp10(r))
            refuse(c);
        else
            c.send(page(200));
    };
}

// HTTP's "deflate": the zlib format, which qCompress writes after a length of its own.
QByteArray deflated(const QByteArray& text)
{
    // qCompress puts a 4-byte big-endian length before the zlib stream, and mid(4) drops it.
    return qCompress(text).mid(4);
}

// The routes live on one server shared by all tests of the suite; some tests add routes of their
// own to it.
class LinkVerdicts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new TestHttpServer;
        // Refusals of HTTP/1.0.
        server->on("/upgrade",
                   refusesHttp10([](S::Connection& c) { c.send(page(426, "Upgrade: HTTP/1.1\r\n")); }));
        // Each refusal runs only for HTTP/1.0: a 505, a handler that returns without sending
        // anything, and a connection reset.
        server->on("/version", refusesHttp10([](S::Connection& c) { c.send(page(505)); }));
        server->on("/hangs-up", refusesHttp10([](S::Connection&) {}));
        server->on("/resets", refusesHttp10([](S::Connection& c) { c.reset(); }));
        // Answers 426 to every version, so the HTTP/1.1 retry gets 426 as well.
        server->on("/always-upgrade", S::reply(page(426)));
        // Locations without "/" are resolved against the page's own address.
        server->on("/app/logout.php", S::reply(page(302, "Location: index.php\r\n")));
        server->on("/app/index.php", S::reply(page(200)));
        server->on("/index.php", S::reply(page(404)));
        // Cookies: a page that redirects to itself until its cookie comes back.
        server->on("/cookie-gate", [](S::Connection& c, const S::Request& r) {
            if (r.header("Cookie").contains("gate=passed"))
                c.send(page(200));
            else
                c.send(page(302, "Set-Cookie: gate=passed; Path=/\r\nLocation: /cookie-gate\r\n"));
        });
        server->on("/loop", S::reply(page(302, "Location: /loop\r\n")));
        // A bot manager: 403 unless the request looks like a browser's.
        server->on("/bot-managed", [](S::Connection& c, const S::Request& r) {
            const bool browserLike =
                r.header("Accept-Language").startsWith("ja") && r.header("Accept").contains("text/html");
            c.send(page(browserLike ? 200 : 403));
        });
        server->on("/forbidden", S::reply(page(403)));
        // Rate limits with a short Retry-After: the second request gets the page.
        for (const QByteArray code : {"429", "503"}) {
            auto asked = std::make_shared<std::atomic<int>>(0);
            server->on("/rate-" + code, [code, asked](S::Connection& c, const S::Request&) {
                // fetch_add returns the value before the increment, so only the first request gets
                // the rate-limit answer.
                c.send(asked->fetch_add(1) == 0 ? page(code.toInt(), "Retry-After: 1\r\n") : page(200));
            });
        }
        // A one-hour Retry-After, and below it a 429 with no Retry-After at all; neither leads to
        // a second request.
        server->on("/rate-long", S::reply(page(429, "Retry-After: 3600\r\n")));
        server->on("/rate-no-wait", S::reply(page(429)));
        // Meta refresh.
        server->on("/refresh-to-missing",
                   S::reply(page(200, {},
                                 "<html><head><meta http-equiv=\"refresh\" content=\"0; url=gone.html\">"
                                 "</head><body>moved</body></html>")));
        // Upper-case names, an unquoted attribute, single quotes and an absolute target must all
        // be understood.
        server->on("/refresh-to-page",
                   S::reply(page(200, {},
                                 "<html><head><META HTTP-EQUIV=Refresh CONTENT='0;URL=/app/index.php'>"
                                 "</head></html>")));
        // A 30-second delay is not an immediate refresh, so it is not followed.
        server->on("/refresh-later",
                   S::reply(page(200, {}, "<meta http-equiv=\"refresh\" content=\"30; url=gone.html\">")));
        // One refresh sits inside noscript and the other inside an HTML comment; the table expects
        // neither to be followed.
        server->on(
            "/refresh-in-noscript",
            S::reply(page(200, {},
                          "<noscript><meta http-equiv=\"refresh\" content=\"0; url=gone.html\">"
                          "</noscript><!-- <meta http-equiv=refresh content=\"0;url=gone.html\"> -->")));
        // A refresh that points back at the page itself is not requested again.
        server->on("/refresh-self",
                   S::reply(page(200, {}, "<meta http-equiv=\"refresh\" content=\"0; url=refresh-self\">")));
        // The response carries both Content-Types, text/html first. The expected single request
        // shows the refresh is not followed here.
        server->on("/refresh-in-text",
                   S::reply(page(200, "Content-Type: text/plain\r\n",
                                 "<meta http-equiv=\"refresh\" content=\"0; url=gone.html\">")));
        // Content encodings.
        server->on("/deflate", [](S::Connection& c, const S::Request& r) {
            const bool asked = r.header("Accept-Encoding").contains("deflate");
            c.send(asked ? page(200, "Content-Encoding: deflate\r\n",
                                deflated("<html><meta http-equiv=refresh content='0;url=gone.html'></html>"))
                         : page(406));
        });
        // Claims gzip but sends plain text; the table expects CannotConnect with no status.
        server->on("/false-gzip",
                   S::reply(page(200, "Content-Encoding: gzip\r\n", "<html>not gzip at all</html>")));
        // What must not change.
        server->on("/no-content", S::reply("HTTP/1.0 204 No Content\r\n\r\n"));
        server->on("/missing", S::reply(page(404)));
        server->on("/gone", S::reply(page(410)));
        // 401 with a challenge and 403 with a cf-mitigated header must keep their own error texts,
        // "needs login" and "challenge".
        server->on("/login", S::reply(page(401, "WWW-Authenticate: Basic realm=\"members\"\r\n")));
        server->on("/challenge", S::reply(page(403, "cf-mitigated: challenge\r\n")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Checks a bookmark of the URL as the window and the command line do.
    CheckOutcome check(const QString& url, int timeoutMs = 5000)
    {
        const QString path = favorites.addShortcut("", QStringLiteral("b"), url);
        TBMFile record(path);
        HttpClient http;
        // Only timeoutMs is passed; the other fields are empty or zero.
        configureCheckClient(http, CheckConnection{QString(), 0, timeoutMs, QString()});
        const CheckOutcome outcome = checkBookmark(http, record);
        requested = http.RequestedUrls();
        return outcome;
    }

    static TestHttpServer* server;
    TempFavorites favorites;
    QStringList requested;
};

TestHttpServer* LinkVerdicts::server = nullptr;

TEST_F(LinkVerdicts, EachBehaviourEndsAsInABrowser)
{
    struct Case
    {
        const char* path;
        CheckStatus status;
        int httpStatus;
        int requests;
        const char* errorText = "";
    };
    // Two requests mean a second try: HTTP/1.1 after a refusal, a redirect, a rate-limit wait, or
    // a followed refresh. /loop makes 21. /deflate reaches 404 through the refresh found in its
    // decoded body.
    const Case cases[] = {
        {"/upgrade", CheckStatusCode::Readable, 200, 2},
        {"/version", CheckStatusCode::Readable, 200, 2},
        {"/hangs-up", CheckStatusCode::Readable, 200, 2},
        {"/resets", CheckStatusCode::Readable, 200, 2},
        {"/always-upgrade", CheckStatusCode::Unreadable, 426, 2},
        {"/app/logout.php", CheckStatusCode::Readable, 200, 2},
        {"/cookie-gate", CheckStatusCode::Readable, 200, 2},
        {"/loop", CheckStatusCode::CannotConnect, 302, 21},
        {"/bot-managed", CheckStatusCode::Readable, 200, 1},
        {"/forbidden", CheckStatusCode::Unreadable, 403, 1},
        {"/rate-429", CheckStatusCode::Readable, 200, 2},
        {"/rate-503", CheckStatusCode::Readable, 200, 2},
        {"/rate-long", CheckStatusCode::Unreadable, 429, 1},
        {"/rate-no-wait", CheckStatusCode::Unreadable, 429, 1},
        {"/refresh-to-missing", CheckStatusCode::Unreadable, 404, 2},
        {"/refresh-to-page", CheckStatusCode::Readable, 200, 2},
        {"/refresh-later", CheckStatusCode::Readable, 200, 1},
        {"/refresh-in-noscript", CheckStatusCode::Readable, 200, 1},
        {"/refresh-self", CheckStatusCode::Readable, 200, 1},
        {"/refresh-in-text", CheckStatusCode::Readable, 200, 1},
        // The refresh is found in the decoded body.
        {"/deflate", CheckStatusCode::Unreadable, 404, 2},
        {"/false-gzip", CheckStatusCode::CannotConnect, -1, 1},
        {"/no-content", CheckStatusCode::Readable, 204, 1},
        {"/missing", CheckStatusCode::Unreadable, 404, 1},
        {"/gone", CheckStatusCode::Unreadable, 410, 1},
        {"/login", CheckStatusCode::Unreadable, 401, 1, "needs login"},
        {"/challenge", CheckStatusCode::Unreadable, 403, 1, "challenge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CheckOutcome outcome = check(server->url(QString::fromLatin1(c.path)));
        EXPECT_EQ(outcome.status, c.status) << outcome.errorText.toStdString();
        EXPECT_EQ(outcome.httpStatusCode, c.httpStatus);
        EXPECT_EQ(requested.size(), c.requests) << requested.join(' ').toStdString();
        // errorText is compared only for verdicts other than CannotConnect.
        if (c.status != CheckStatusCode::CannotConnect) {
            EXPECT_EQ(outcome.errorText, QString::fromLatin1(c.errorText));
        }
    }
}

// /upgrade is refused and asked again with HTTP/1.1. /missing is a 404, which is no refusal, so it
// is asked once with HTTP/1.0.
TEST_F(LinkVerdicts, HttpOneZeroComesFirstAndOneOneOnlyAfterARefusal)
{
    const auto before = server->requests().size();
    check(server->url("/upgrade"));
    check(server->url("/missing"));
    const QList<S::Request> seen = server->requests().mid(before);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].requestLine, "GET /upgrade HTTP/1.0");
    EXPECT_EQ(seen[1].requestLine, "GET /upgrade HTTP/1.1");
    EXPECT_EQ(seen[2].requestLine, "GET /missing HTTP/1.0");
}

TEST_F(LinkVerdicts, TheRequestCarriesWhatABrowserSends)
{
    const auto before = server->requests().size();
    check(server->url("/missing"));
    const S::Request r = server->requests().at(before);
    EXPECT_EQ(r.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.header("Accept-Language"), "ja,en-US;q=0.7,en;q=0.3");
    EXPECT_TRUE(r.header("Accept-Encoding").contains("gzip"));
    EXPECT_TRUE(r.header("User-Agent").contains("LintoraDesk"));
    // The first request of a check carries no cookie.
    EXPECT_EQ(r.header("Cookie"), QByteArray());
}

// Cookies last for one check: a client that checks again starts with none.
TEST_F(LinkVerdicts, CookiesDoNotOutliveTheirCheck)
{
    // One client is reused for two Get calls on the cookie gate.
    HttpClient http;
    http.TimeOut = 5000;
    const auto before = server->requests().size();
    for (int i = 0; i < 2; ++i) {
        http.Get(server->url("/cookie-gate"));
        EXPECT_EQ(http.LastStatusCode(), 200);
    }
    const QList<S::Request> seen = server->requests().mid(before);
    // Each Get makes two requests: the 302 that sets the cookie and the 200 that sends it back.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].header("Cookie"), QByteArray());
    EXPECT_EQ(seen[1].header("Cookie"), "gate=passed");
    // The second Get starts without the cookie the first one received.
    EXPECT_EQ(seen[2].header("Cookie"), QByteArray());
}

TEST_F(LinkVerdicts, ARateLimitIsWaitedOutAsToldNotSooner)
{
    // A route of its own with its own counter, so the shared /rate-429 counter does not affect it.
    auto asked = std::make_shared<std::atomic<int>>(0);
    server->on("/rate-timed", [asked](S::Connection& c, const S::Request&) {
        c.send(asked->fetch_add(1) == 0 ? page(429, "Retry-After: 1\r\n") : page(200));
    });
    const auto start = SteadyClock::now();
    EXPECT_EQ(check(server->url("/rate-timed")).status, CheckStatusCode::Readable);
    // Retry-After: 1 means at least 1000 ms must pass before the second request.
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(1000));
    // A wait longer than the check's time-out is not waited for.
    server->on("/rate-beyond", S::reply(page(429, "Retry-After: 2\r\n")));
    EXPECT_EQ(check(server->url("/rate-beyond"), 1000).status, CheckStatusCode::Unreadable);
    EXPECT_EQ(requested.size(), 1);
}

// A host that takes longer than the wait limit to answer stays 接続不可, and is not asked again.
TEST_F(LinkVerdicts, ASlowHostStillTimesOutOnce)
{
    // Answers only after 4000 ms, four times the check's time-out.
    server->on("/slow", [](S::Connection& c, const S::Request&) {
        if (c.pause(4000))
            c.send(page(200));
    });
    EXPECT_EQ(check(server->url("/slow"), 1000).status, CheckStatusCode::CannotConnect);
    // Unlike a hang-up, a time-out is not followed by an HTTP/1.1 retry.
    EXPECT_EQ(requested.size(), 1);
}

// Only delay 0 with a url counts. Quotes are removed, &amp; is decoded, and a comma and spaces
// around "=" are accepted. A name= attribute does not count, and neither does a tag inside script
// or style.
TEST(MetaRefresh, FindsOnlyAnImmediateRefresh)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"0; url=next.html\">", "next.html"},
        {"<meta content=\"0;URL='a b.html'\" http-equiv=\"Refresh\">", "a b.html"},
        {"<meta http-equiv=refresh content=0;url=/x?a=1&amp;b=2>", "/x?a=1&b=2"},
        {"<meta http-equiv=\"refresh\" content=\"0, url = next.html\">", "next.html"},
        {"<meta http-equiv=\"refresh\" content=\"5; url=next.html\">", ""},
        {"<meta http-equiv=\"refresh\" content=\"0\">", ""},
        {"<meta name=\"refresh\" content=\"0; url=next.html\">", ""},
        {"<script>document.write('<meta http-equiv=\"refresh\" content=\"0; url=x\">')</script>", ""},
        {"<style>/* <meta http-equiv=\"refresh\" content=\"0; url=x\"> */</style>", ""},
    };
    // Each pair holds the HTML and the target expected from it, empty where none should be found.
    for (const auto& [html, target] : cases)
        EXPECT_EQ(immediateRefreshTarget(html), QByteArray(target)) << html;
}

// Seconds become milliseconds and surrounding spaces are ignored. Negative, non-numeric or empty
// values give -1. A date gives the time until then, and a date in the past gives 0.
TEST(RetryAfter, SecondsOrADate)
{
    EXPECT_EQ(retryAfterMilliseconds("1"), 1000);
    EXPECT_EQ(retryAfterMilliseconds(" 0 "), 0);
    EXPECT_EQ(retryAfterMilliseconds("-3"), -1);
    EXPECT_EQ(retryAfterMilliseconds("soon"), -1);
    EXPECT_EQ(retryAfterMilliseconds(""), -1);
    EXPECT_EQ(retryAfterMilliseconds("Wed, 21 Oct 2015 07:28:00 GMT"), 0); // in the past: at once
    // A date 20 s ahead; the 2000 ms tolerance covers whole-second rounding and the time the call
    // takes.
    const QByteArray later = QDateTime::currentDateTimeUtc().addSecs(20).toString(Qt::RFC2822Date).toLatin1();
    EXPECT_NEAR(double(retryAfterMilliseconds(later)), 20000.0, 2000.0);
}

// A certificate authority, an intermediate it signed and a server certificate the intermediate
// signed, naming where the intermediate can be had; "openssl s_server" sends the server
// certificate alone, as servers that forget their chain do.
class ChainWithoutIntermediate
{
public:
    // Creates the root, the intermediate and the leaf in the temporary directory with the openssl
    // command line, then serves the leaf. The && chain stops at the first failed step and leaves
    // ok false with no server started.
    explicit ChainWithoutIntermediate(const QByteArray& issuerUrl)
    {
        // These constraints make the intermediate a CA that may sign the leaf.
        QFile ext(m_dir.filePath("ca.ext"));
        ok = ext.open(QIODevice::WriteOnly) &&
             ext.write("basicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n") > 0;
        ext.close();
        QFile leafExt(m_dir.filePath("leaf.ext"));
        ok = ok && leafExt.open(QIODevice::WriteOnly) &&
             leafExt.write("subjectAltName=IP:127.0.0.1\nauthorityInfoAccess=caIssuers;URI:" + issuerUrl +
                           "\n") > 0;
        leafExt.close();
        // Every key is an EC key on the P-256 curve.
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        ok = ok &&
             openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "ca.key",
                      "-out", "ca.pem", "-days", "2", "-subj", "/CN=Lintora Test Root"}) &&
             openssl({"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "int.key", "-out",
                      "int.csr", "-subj", "/CN=Lintora Test Intermediate"}) &&
             openssl({"x509", "-req", "-in", "int.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-CAcreateserial", "-out", "int.pem", "-days", "2", "-extfile", "ca.ext"}) &&
             openssl({"x509", "-in", "int.pem", "-outform", "DER", "-out", "int.der"}) &&
             openssl({"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", "leaf.key", "-out",
                      "leaf.csr", "-subj", "/CN=127.0.0.1"}) &&
             openssl({"x509", "-req", "-in", "leaf.csr", "-CA", "int.pem", "-CAkey", "int.key",
                      "-CAcreateserial", "-out", "leaf.pem", "-days", "2", "-extfile", "leaf.ext"});
        if (!ok)
            return;
        // Set only once all files exist; port stays 0 when setup failed.
        port = freeLoopbackPort();
        m_server.setWorkingDirectory(m_dir.path());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // -www answers every HTTPS request with a status page, and only leaf.pem is given, so no
        // intermediate is sent.
        m_server.start("openssl",
                       {"s_server", "-www", "-quiet", "-accept", QStringLiteral("127.0.0.1:%1").arg(port),
                        "-cert", "leaf.pem", "-key", "leaf.key"});
        // The process may start well before its port accepts connections, so both conditions are
        // waited for.
        ok = m_server.waitForStarted(5000) && waitUntilListening(port);
    }
    // The server is killed explicitly because it never exits on its own.
    ~ChainWithoutIntermediate()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Empty when the file cannot be read.
    QByteArray intermediateDer() const
    {
        QFile f(file("int.der"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port); }

    bool ok = false;
    int port = 0;

private:
    // Runs one openssl command in the temporary directory, waiting at most 30 s. A failure is
    // recorded with the tool's output but does not stop the test; the false return ends the
    // constructor's chain.
    bool openssl(const QStringList& arguments)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("openssl", arguments);
        const bool done =
            p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!done)
            ADD_FAILURE() << "openssl " << arguments.join(' ').toStdString() << ": "
                          << p.readAll().toStdString();
        return done;
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, after the destructor has already killed the
    // process.
    QProcess m_server;
};

// Only the "served" case can complete the chain; every other answer must end as a failed
// connection. MaxIssuerMilliseconds = 1000 keeps even the silent issuer under the 4000 ms bound.
TEST(MissingIntermediate, IsFetchedOverHttpFromTheAddressTheCertificateNames)
{
    TestHttpServer issuers;
    ChainWithoutIntermediate tls(issuers.url("/int.der").toLatin1());
    ASSERT_TRUE(tls.ok);
    const QByteArray der = tls.intermediateDer();
    ASSERT_FALSE(der.isEmpty());

    struct Case
    {
        const char* name;
        S::Script script;
        // 200, or -1 for a failed connection.
        int status; // 200, or -1 for a failed connection
    };
    // "too large" appends 200 KiB, 204800 bytes, after a valid certificate and expects the fetch
    // to be refused rather than used.
    const Case cases[] = {
        {"served",
         S::reply("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(der.size()) + "\r\n\r\n" + der),
         200},
        {"missing", S::reply(page(404)), -1},
        {"not a certificate", S::reply(page(200)), -1},
        {"too large", S::reply("HTTP/1.0 200 OK\r\n\r\n" + der + QByteArray(200 * 1024, 'x')), -1},
        {"too slow", [](S::Connection& c, const S::Request&) { c.holdOpen(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs its own answer for the same path before checking.
        issuers.on("/int.der", c.script);
        HttpClient http;
        http.TimeOut = 5000;
        http.MaxIssuerMilliseconds = 1000;
        http.CaFile = tls.file("ca.pem");
        bool success = false;
        // Success is read from OnSuccess because Get may throw and leave no other trace.
        http.OnSuccess = [&](const QString&) { success = true; };
        const auto start = SteadyClock::now();
        try {
            http.Get(tls.url());
        } catch (const HttpError&) {
        }
        // A status counts only when the check succeeded; any failure collapses to -1.
        EXPECT_EQ(success ? http.LastStatusCode() : -1, c.status);
        EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(4000));
    }
    // At least one fetch per case, so no case reused an intermediate from an earlier client.
    EXPECT_GE(issuers.requestCount(), 5);
}

TEST(MissingIntermediate, IsNeverFetchedOverHttps)
{
    // The certificate names an https address for its issuer. The client must not use it, so the
    // chain stays incomplete.
    ChainWithoutIntermediate tls("https://127.0.0.1:1/int.der");
    ASSERT_TRUE(tls.ok);
    HttpClient http;
    http.TimeOut = 5000;
    http.CaFile = tls.file("ca.pem");
    bool failedConnection = false;
    http.OnConnectionFailed = [&] { failedConnection = true; };
    EXPECT_THROW(http.Get(tls.url()), HttpError);
    EXPECT_TRUE(failedConnection);
}

// A TLS server that speaks HTTP/2 only: a handshake that does not choose "h2" gets no answer at all,
// and a request over HTTP/2 gets "200". Its certificate comes from the CA of a ChainWithoutIntermediate
// made with the intermediate served, so any https check of it needs the trust that test's CA gives.
class Http2OnlyServer
{
public:
    // Loads the chain and the key, binds a loopback port the kernel chooses, and starts serving on
    // a thread. port stays 0 when any step fails, which the test checks.
    Http2OnlyServer(const QString& certFile, const QString& keyFile)
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(m_ctx, certFile.toLocal8Bit().constData()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
            return;
        // Without "h2" among the client's offers, NOACK lets the handshake finish with no protocol
        // chosen.
        SSL_CTX_set_alpn_select_cb(
            m_ctx,
            [](SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
               unsigned int inlen, void*) {
                // ALPN's list format: a length byte, then the name, 3 bytes in all.
                static const unsigned char h2[] = "\x02h2";
                return SSL_select_next_proto(const_cast<unsigned char**>(out), outlen, h2, 3, in, inlen) ==
                               OPENSSL_NPN_NEGOTIATED
                           ? SSL_TLSEXT_ERR_OK
                           : SSL_TLSEXT_ERR_NOACK;
            },
            nullptr);
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-initialized, so port 0 lets the kernel pick a free port, which getsockname then
        // reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Started last, once the context and the socket are ready for serve().
        m_thread = std::thread([this] { serve(); });
    }
    // The thread notices m_stopping within one 50 ms poll. It is joined before the socket and the
    // context it uses are freed.
    ~Http2OnlyServer()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        SSL_CTX_free(m_ctx);
    }

    int port = 0;
    std::atomic<int> withoutH2{0}; // handshakes that did not choose HTTP/2
    // HEADERS frames answered with a 200.
    std::atomic<int> answered{0};

private:
    // Serves one connection at a time. A failed handshake just closes that connection.
    void serve()
    {
        while (!m_stopping) {
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms poll lets the loop check m_stopping regularly instead of blocking in
            // accept.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1)
                talk(ssl);
            SSL_free(ssl);
            ::close(fd);
        }
    }

    // SSL_read may return fewer bytes than asked for, so it loops until size bytes arrive. It
    // returns false once the peer closes or an error occurs.
    static bool readExactly(SSL* ssl, unsigned char* data, int size)
    {
        for (int got = 0; got < size;) {
            const int n = SSL_read(ssl, data + got, size - got);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }

    // Writes the 9-byte frame header — a 3-byte length, a type, flags and a 4-byte stream id —
    // followed by the payload.
    static void frame(SSL* ssl, unsigned char type, unsigned char flags, unsigned stream,
                      const QByteArray& payload)
    {
        QByteArray bytes;
        bytes.append(char(payload.size() >> 16))
            .append(char(payload.size() >> 8))
            .append(char(payload.size()));
        bytes.append(char(type)).append(char(flags));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((stream >> shift) & 0x7F));
        bytes += payload;
        SSL_write(ssl, bytes.constData(), int(bytes.size()));
    }

    // Refuses to speak unless "h2" was chosen. It reads the client's 24-byte connection preface,
    // sends its own empty SETTINGS, then reads frames until the connection ends.
    void talk(SSL* ssl)
    {
        const unsigned char* protocol = nullptr;
        unsigned int length = 0;
        SSL_get0_alpn_selected(ssl, &protocol, &length);
        if (length != 2 || std::memcmp(protocol, "h2", 2) != 0) {
            ++withoutH2; // closes without a word
            return;
        }
        unsigned char preface[24];
        if (!readExactly(ssl, preface, 24))
            return;
        frame(ssl, 4, 0, 0, QByteArray()); // SETTINGS
        for (;;) {
            unsigned char head[9];
            if (!readExactly(ssl, head, 9))
                return;
            // A 24-bit payload length, e.g. bytes 00 00 12 give 18.
            const int size = head[0] << 16 | head[1] << 8 | head[2];
            // The top bit of the stream id is reserved and masked off.
            const unsigned stream =
                unsigned(head[5] & 0x7F) << 24 | unsigned(head[6]) << 16 | unsigned(head[7]) << 8 | head[8];
            QByteArray payload(size, '\0');
            if (size > 0 && !readExactly(ssl, reinterpret_cast<unsigned char*>(payload.data()), size))
                return;
            // Only SETTINGS without the ACK flag (bit 0x1) are acknowledged, so the client's own
            // acknowledgements get no reply and no loop of SETTINGS frames starts.
            if (head[3] == 4 && !(head[4] & 1))
                frame(ssl, 4, 1, 0, QByteArray()); // SETTINGS acknowledged
            // Type 1 is HEADERS, i.e. a request. Flags 0x05 are END_STREAM and END_HEADERS, so the
            // one header frame is the whole reply.
            if (head[3] == 1) {
                // ":status: 200" (static table entry 8), the stream ended with the header.
                frame(ssl, 1, 0x05, stream, QByteArray("\x88"));
                ++answered;
            }
        }
    }

    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

TEST(Http2Only, IsAskedAgainOfferingHttp2WhenHttp1GetsNothing)
{
    TestHttpServer issuers;
    ChainWithoutIntermediate certificates(issuers.url("/int.der").toLatin1());
    ASSERT_TRUE(certificates.ok);
    // The full chain, so that this test is about HTTP/2 alone.
    QFile chain(certificates.file("chain.pem"));
    ASSERT_TRUE(chain.open(QIODevice::WriteOnly));
    // A chain file lists the leaf first and then the certificate that signed it.
    for (const char* name : {"leaf.pem", "int.pem"}) {
        QFile part(certificates.file(name));
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        chain.write(part.readAll());
    }
    chain.close();
    Http2OnlyServer server(certificates.file("chain.pem"), certificates.file("leaf.key"));
    ASSERT_NE(server.port, 0);

    HttpClient http;
    http.TimeOut = 5000;
    http.CaFile = certificates.file("ca.pem");
    bool success = false;
    http.OnSuccess = [&](const QString&) { success = true; };
    // Not wrapped in try, so a thrown HttpError fails the test.
    http.Get(QStringLiteral("https://127.0.0.1:%1/").arg(server.port));
    EXPECT_TRUE(success);
    EXPECT_EQ(http.LastStatusCode(), 200);
    EXPECT_EQ(server.withoutH2.load(), 1) << "HTTP/1.0 first, as designed";
    // Exactly one HTTP/2 request, answered once.
    EXPECT_EQ(server.answered.load(), 1);
    // The full chain is served, so no intermediate was ever fetched.
    EXPECT_EQ(issuers.requestCount(), 0);
}

} // namespace
} // namespace lintora::test
