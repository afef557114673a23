// "lintoradesk-cli check" in this process, against real servers on the loopback interface and real
// shortcut files.

#include "CliRunner.h"
#include "FixedClock.h"
#include "QtPrinters.h"
#include "QuickPacing.h"
#include "TempFavorites.h"
#include "TestHttpServer.h"
#include "TestProcesses.h"
#include "check/UrlCheckWorker.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

// Each test gets its own TempFavorites tree and a TestHttpServer whose routes SetUp registers.
// Members are destroyed in reverse order, so the server goes before the favorites tree.
class CheckCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // /ok answers 200 only after afterPause holds it. The "ok" case and the end of the "moved"
        // redirect both land here.
        server.on("/ok", TestHttpServer::afterPause(5, TestHttpServer::status(200)));
        server.on("/missing", TestHttpServer::status(404));
        // The 302 points back to /ok, so the "moved" check ends with 200 and a final URL ending in
        // /ok.
        server.on("/moved", TestHttpServer::status(302, "Location: /ok\r\n"));
        // A 403 carrying the cf-mitigated: challenge header, which the report's error names as a
        // challenge.
        server.on("/challenge", TestHttpServer::status(403, "cf-mitigated: challenge\r\n"));
        // A 401 with a Basic challenge, which the report's error calls "needs login".
        server.on("/login", TestHttpServer::status(401, "WWW-Authenticate: Basic realm=\"x\"\r\n"));
        // Never answers and keeps the connection open, so only the command's --timeout ends the
        // check. The "silent" case expects "timed out" and no HTTP status.
        server.on("/silent",
                  [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
    }

    // Builds a .URL shortcut with CRLF line ends. A [Lintora] section is appended only when
    // lintoraLines is non-empty, and those lines must bring their own CRLF endings.
    static QByteArray shortcutBytes(const QString& url, const QByteArray& lintoraLines = QByteArray())
    {
        QByteArray bytes = "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n";
        if (!lintoraLines.isEmpty())
            bytes += "[Lintora]\r\n" + lintoraLines;
        return bytes;
    }

    // The check date, lintoraLines for a STATUS and a DATE days before the fixed clock's moment.
    static QByteArray checkedLines(int status, double daysAgo)
    {
        // now starts at 0 and encodeDateTime fills it in. A day count is then subtracted from it,
        // e.g. checkedLines(1, 40) gives STATUS=1 and a DATE forty days earlier.
        TDateTime now = 0;
        encodeDateTime({2026, 12, 11, 9, 5, 3, 0}, now);
        return "STATUS=" + QByteArray::number(status) +
               "\r\nDATE=" + formatDateTime(now - daysAgo).toLatin1() + "\r\n";
    }

    // The tree of shortcut files. scratch() is used for reports so that they sit outside the
    // folders being checked.
    TempFavorites favorites;
    // The loopback server whose routes SetUp registers. Its url() builds the addresses that the
    // shortcuts point to.
    TestHttpServer server;
};

// The bytes with the value of RESPONS left out, which no two checks measure alike.
QByteArray withoutResponseTime(const QByteArray& bytes)
{
    // Each RESPONS value up to the next CR becomes "*", e.g. "RESPONS=0.013\r\n" turns into
    // "RESPONS=*\r\n". The Latin-1 round trip keeps every other byte as it was.
    return QString::fromLatin1(bytes)
        .replace(QRegularExpression(QStringLiteral("RESPONS=[^\r]*")), QStringLiteral("RESPONS=*"))
        .toLatin1();
}

// Each case gets twin files, one under cli/ checked by the command line and one under window/
// checked by TCheckURL. Afterwards both must hold the same bytes apart from RESPONS, and the JSON
// report must describe each case.
TEST_F(CheckCommand, StoresWhatTheWindowsCheckStoresAndReportsWhy)
{
    // One row per bookmark: its URL and what both the stored file and the report must then show.
    struct Case
    {
        const char* title;
        QString url;
        // Compared with the stored STATUS value and with the report's "status" and "status_text".
        CheckStatus status;
        // -1 where no HTTP response is expected. This matches
        // record.value("http_status").toInt(-1) below when the field is absent or null.
        int httpStatus;
        const char* finalPath; // where the last request went; "" when none
        const char* error;     // part of the error text; "" when none
    };
    // freeLoopbackPort gives a port with nothing listening, so the connection is refused. "onnect"
    // matches the error text whatever the letter case of its first letter.
    const QString noListener = QStringLiteral("http://127.0.0.1:%1/").arg(freeLoopbackPort());
    // Nine cases. "no-url" and "ftp" make no request, so both have an empty finalPath; "ftp" still
    // reports an error while "no-url" does not.
    const Case cases[] = {
        {"ok", server.url("/ok"), 1, 200, "/ok", ""},
        {"missing", server.url("/missing"), -1, 404, "/missing", ""},
        {"moved", server.url("/moved"), 1, 200, "/ok", ""},
        // No plain request can see these pages: the report says why.
        {"challenge", server.url("/challenge"), -1, 403, "/challenge", "challenge"},
        {"login", server.url("/login"), -1, 401, "/login", "needs login"},
        {"silent", server.url("/silent"), -2, -1, "/silent", "timed out"},
        {"no-listener", noListener, -2, -1, "/", "onnect"},
        {"no-url", QString(), -4, -1, "", ""},
        {"ftp", QStringLiteral("ftp://127.0.0.1/"), -2, -1, "", "not an http"},
    };
    // Every file remembers an earlier successful check: only a readable page replaces its time.
    const QByteArray earlier = "RESPONS=2.5\r\n";
    // Held for the whole test so that every stored DATE equals FixedClock::Text, whichever side
    // wrote it.
    FixedClock clock;
    const AppSettings settings;
    // The window checks must stay alive until isRunning() turns false; they are waited for and
    // destroyed after the command line returns.
    std::vector<std::unique_ptr<TCheckURL>> windowChecks;
    for (const Case& c : cases) {
        const QString title = QString::fromLatin1(c.title);
        // The cli/ twin of each window/ file, with the same shortcut bytes and the same earlier
        // RESPONS.
        favorites.addFile(QStringLiteral("cli/") + title + ".URL", shortcutBytes(c.url, earlier));
        windowChecks.push_back(std::make_unique<TCheckURL>(
            favorites.addFile(QStringLiteral("window/") + title + ".URL", shortcutBytes(c.url, earlier)),
            settings, 1000));
        windowChecks.back()->setPacing(QuickPacing);
    }
    const QString report = favorites.scratch() + QStringLiteral("/report.json");
    // --timeout 1 bounds the "silent" check, --no-proxy sends requests straight to the loopback
    // server, and --report writes the JSON report outside the checked folder.
    const CliResult run =
        runCli({QStringLiteral("check"), favorites.root() + QStringLiteral("/cli"),
                QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--no-proxy"),
                QStringLiteral("--report"), report, QStringLiteral("--quiet")});
    // Exit code 1 rather than 0 because some bookmarks end up not readable. Code 2 is kept for
    // failures, as ExitCodeTellsReadableFromNotReadableFromFailure shows.
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    for (auto& check : windowChecks) {
        // qWaitFor keeps events flowing for up to 20000 ms until the check stops. reset then
        // destroys it, so no window check is still running when the files are compared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !check->isRunning(); }, 20000));
        check.reset();
    }

    // Keyed by path, so a file reported twice would collapse into one record. The size check
    // catches a file that was missed.
    const QMap<QString, QJsonObject> records = recordsByField(TempFavorites::readBytes(report), "path");
    EXPECT_EQ(records.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = QString::fromLatin1(c.title) + ".URL";
        const QString path = favorites.root() + QStringLiteral("/cli/") + name;
        const QByteArray cliBytes = TempFavorites::readBytes(path);
        const QByteArray windowBytes =
            TempFavorites::readBytes(favorites.root() + QStringLiteral("/window/") + name);
        EXPECT_EQ(withoutResponseTime(cliBytes), withoutResponseTime(windowBytes));
        // Every case, failed or not, gets the fixed clock's DATE.
        EXPECT_TRUE(cliBytes.contains(QByteArray("DATE=") + FixedClock::Text + "\r\n"))
            << cliBytes.constData();
        EXPECT_TRUE(cliBytes.contains("STATUS=" + QByteArray::number(c.status) + "\r\n"))
            << cliBytes.constData();
        // Only "ok" and "moved" (status 1) replace the 2.5. The other seven cases must keep it.
        EXPECT_EQ(cliBytes.contains("RESPONS=2.5\r\n"), c.status != 1) << cliBytes.constData();

        const QJsonObject record = records.value(path);
        EXPECT_EQ(record.value("title").toString(), QString::fromLatin1(c.title));
        EXPECT_EQ(record.value("url").toString(), c.url);
        EXPECT_EQ(record.value("status").toInt(), c.status);
        EXPECT_EQ(record.value("status_text").toString(), TBMFile::StatusText(c.status));
        EXPECT_EQ(record.value("http_status").toInt(-1), c.httpStatus);
        // endsWith("") is always true, so cases with an empty finalPath skip this check. The same
        // holds for contains("") on the error below.
        EXPECT_TRUE(record.value("final_url").toString().endsWith(QString::fromLatin1(c.finalPath)))
            << qPrintable(record.value("final_url").toString());
        EXPECT_TRUE(record.value("error").toString().contains(QString::fromLatin1(c.error)))
            << qPrintable(record.value("error").toString());
        // response_time is null only for the "no-url" case. Failed connections and timeouts still
        // report a time.
        EXPECT_EQ(record.value("response_time").isNull(), c.status == -4);
    }
}

// The checks' concurrency is measured at the server: 16 bookmarks across two hosts, each request
// held before the answer.
TEST_F(CheckCommand, NeverHoldsMoreThanPerHostChecksToOneHost)
{
    // Two hosts, each holding every request a while before it answers.
    TestHttpServer hosts(2);
    // otherwise() answers every path, so /0 to /7 on both hosts need no routes of their own.
    hosts.otherwise(TestHttpServer::afterPause(150, TestHttpServer::status(200)));
    for (int i = 0; i < 8; ++i) {
        favorites.addShortcut(QString(), QStringLiteral("first%1").arg(i),
                              hosts.url(0, QStringLiteral("/%1").arg(i)));
        favorites.addShortcut(QString(), QStringLiteral("second%1").arg(i),
                              hosts.url(1, QStringLiteral("/%1").arg(i)));
    }
    // --jobs 3 caps the checks running in all and --per-host 2 caps those to one host. Both caps
    // are asserted against the server's own counts.
    const CliResult run = runCli({QStringLiteral("check"), favorites.root(), QStringLiteral("--jobs"),
                                  QStringLiteral("3"), QStringLiteral("--per-host"), QStringLiteral("2"),
                                  QStringLiteral("--no-proxy"), QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // Each of the 16 bookmarks is requested exactly once, with no retries and none skipped.
    EXPECT_EQ(hosts.requestCount(), 16);
    EXPECT_LE(hosts.mostAtOnce(0), 2);
    EXPECT_LE(hosts.mostAtOnce(1), 2);
    EXPECT_LE(hosts.mostAtOnceInAll(), 3);
    // The limits are limits, not the whole story: checks did run side by side.
    EXPECT_GE(hosts.mostAtOnceInAll(), 2);
}

TEST_F(CheckCommand, DryRunReportsButLeavesEveryFileAsItWas)
{
    QStringList paths;
    // Three files: one with a comment, one in a subfolder that answers 404, and one without a URL
    // that carries an earlier check. A dry run must leave all three as they were.
    paths << favorites.addShortcut(QString(), QStringLiteral("ok"), server.url("/ok"),
                                   QStringLiteral("コメント"))
          << favorites.addShortcut(QStringLiteral("sub"), QStringLiteral("missing"), server.url("/missing"))
          << favorites.addShortcut(QStringLiteral("sub"), QStringLiteral("no-url"), QString(), QString(),
                                   checkedLines(1, 3) + "RESPONS=0.5\r\n");
    QList<QByteArray> before;
    for (const QString& path : paths)
        before << TempFavorites::readBytes(path);
    const QString report = favorites.scratch() + QStringLiteral("/report.csv");
    const CliResult run = runCli({QStringLiteral("check"), favorites.root(), QStringLiteral("--dry-run"),
                                  QStringLiteral("--no-proxy"), QStringLiteral("--report"), report});
    EXPECT_EQ(run.exitCode, 1);
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(TempFavorites::readBytes(paths[i]), before[i]) << qPrintable(paths[i]);
    // Files|Hidden counts dot-files too, and the "sub" folder is not a file. So 1 means only
    // ok.URL is at the root.
    EXPECT_EQ(QDir(favorites.root()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    const QList<QStringList> rows = parseCsv(TempFavorites::readBytes(report));
    // A header plus one row per bookmark.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"path", "title", "url", "status", "status_text", "http_status",
                                    "final_url", "response_time", "error"}));
    QMap<QString, QStringList> byPath;
    for (qsizetype i = 1; i < rows.size(); ++i)
        byPath.insert(rows[i].value(0), rows[i]);
    // Columns follow the header: 3 is status, 4 is status_text and 5 is http_status.
    EXPECT_EQ(byPath.value(paths[0]).value(4), QStringLiteral("読込可能"));
    EXPECT_EQ(byPath.value(paths[1]).value(3), QStringLiteral("-1"));
    EXPECT_EQ(byPath.value(paths[1]).value(5), QStringLiteral("404"));
    EXPECT_EQ(byPath.value(paths[2]).value(4), QStringLiteral("処理不可"));
    // This run has no --quiet, so the dry-run notice reaches standard output.
    EXPECT_TRUE(run.out.contains("Dry run")) << run.out.constData();
}

// Six bookmarks with different earlier results, plus "elsewhere", which was never checked. Each
// option set must pick exactly the expected titles.
TEST_F(CheckCommand, SelectsByLastResultAndIgnoresMatchingUrls)
{
    FixedClock clock;
    const QString ok = server.url("/ok");
    // title -> its [Lintora] lines
    const QMap<QString, QByteArray> bookmarks = {
        {"never", QByteArray()},
        {"fresh-readable", checkedLines(1, 1)},
        {"stale-readable", checkedLines(1, 40)},
        {"fresh-unreadable", checkedLines(-1, 1)},
        {"stale-cannot-connect", checkedLines(-2, 40)},
        {"fresh-unprocessable", checkedLines(-4, 1)},
    };
    // "?" plus the title goes into each URL, so --ignore patterns can match on the title's ending.
    for (auto it = bookmarks.begin(); it != bookmarks.end(); ++it)
        favorites.addShortcut(QString(), it.key(), ok + "?" + it.key(), QString(), it.value());
    favorites.addShortcut(QString(), QStringLiteral("elsewhere"), server.url("/ok?skip-me"));

    struct Case
    {
        QStringList options;
        QStringList checked;
    };
    // --older-than 30 takes the never-checked ones and those checked 40 days ago, not those
    // checked 1 day ago. --failed takes statuses -1, -2 and -4 but not never-checked ones, and
    // --failed with --unchecked takes the union of both.
    const Case cases[] = {
        {{},
         {"never", "fresh-readable", "stale-readable", "fresh-unreadable", "stale-cannot-connect",
          "fresh-unprocessable", "elsewhere"}},
        {{"--unchecked"}, {"never", "elsewhere"}},
        {{"--older-than", "30"}, {"never", "stale-readable", "stale-cannot-connect", "elsewhere"}},
        {{"--failed"}, {"fresh-unreadable", "stale-cannot-connect", "fresh-unprocessable"}},
        {{"--failed", "--unchecked"},
         {"never", "fresh-unreadable", "stale-cannot-connect", "fresh-unprocessable", "elsewhere"}},
        // Letter case counts: "READABLE$" matches none of the URLs.
        {{"--ignore", "skip-me", "--ignore", "READABLE$|unprocessable$"},
         {"never", "fresh-readable", "stale-readable", "fresh-unreadable", "stale-cannot-connect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.options.join(' ')));
        const QString report = favorites.scratch() + QStringLiteral("/selection.json");
        // The same report path is reused for every case and is rewritten by each run.
        const CliResult run = runCli(
            QStringList{"check", favorites.root(), "--dry-run", "--no-proxy", "--quiet", "--report", report} +
            c.options);
        // Only 2, a failure, is refused. Whether a run ends with 0 or 1 depends on which bookmarks
        // were selected.
        ASSERT_NE(run.exitCode, 2) << run.err.constData();
        // The report's titles are taken as the set that was checked. Sorting both lists makes the
        // comparison ignore order.
        QStringList checked = recordsByField(TempFavorites::readBytes(report), "title").keys();
        QStringList expected = c.checked;
        checked.sort();
        expected.sort();
        EXPECT_EQ(checked.join(' '), expected.join(' '));
    }
}

TEST_F(CheckCommand, ExitCodeTellsReadableFromNotReadableFromFailure)
{
    const QString okFile =
        favorites.addShortcut(QStringLiteral("good"), QStringLiteral("ok"), server.url("/ok"));
    favorites.addShortcut(QStringLiteral("bad"), QStringLiteral("missing"), server.url("/missing"));
    const QString readOnly =
        favorites.addShortcut(QStringLiteral("locked"), QStringLiteral("ok"), server.url("/ok"));
    // Writing the result into this file must fail. The run then ends with 2 and names the file, as
    // the "locked" case expects.
    TempFavorites::makeReadOnly(readOnly);
    const QString good = favorites.root() + QStringLiteral("/good");

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* said; // on standard error
    };
    // Code 0 means every page was readable and 1 means some were not. Code 2 covers a file that
    // could not be written, a missing path, bad option values, an unwritable report, an unknown
    // option and an unknown command.
    const Case cases[] = {
        {{"check", good}, 0, ""},
        {{"check", okFile}, 0, ""},
        {{"check", favorites.root() + "/bad"}, 1, ""},
        {{"check", favorites.root() + "/locked"}, 2, "locked/ok.URL"},
        {{"check", favorites.root() + "/nothing-here"}, 2, "no such file or folder"},
        {{"check", good, "--jobs", "none"}, 2, "--jobs"},
        {{"check", good, "--timeout", "0"}, 2, "--timeout"},
        {{"check", good, "--format", "xml", "--report", "r.xml"}, 2, "xml"},
        {{"check", good, "--ignore", "("}, 2, "--ignore"},
        {{"check", good, "--proxy", "no-port"}, 2, "--proxy"},
        {{"check", good, "--report", favorites.scratch() + "/no/such/folder/report.csv"}, 2, "report"},
        {{"check", good, "--no-such-option"}, 2, "no-such-option"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        // --no-proxy and --quiet go after every argument list, even after the unknown command.
        const CliResult run = runCli(c.arguments + QStringList{"--no-proxy", "--quiet"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        // contains("") passes, so cases with an empty expected text only check the exit code.
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
    }
    // The refused file kept its bytes.
    EXPECT_FALSE(TempFavorites::readBytes(readOnly).contains("STATUS"));
}

TEST_F(CheckCommand, ProxyOptionSendsEveryCheckThroughTheProxy)
{
    TinyProxy proxy;
    // The test is skipped, with the proxy's own error, when the proxy cannot start.
    if (!proxy.started())
        GTEST_SKIP() << qPrintable(proxy.error());
    favorites.addShortcut(QString(), QStringLiteral("ok"), server.url("/ok"));
    const CliResult run =
        runCli({QStringLiteral("check"), favorites.root(), QStringLiteral("--proxy"),
                QStringLiteral("127.0.0.1:%1").arg(proxy.port()), QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // Exactly one request reached the server, and the proxy's log must show that it went through
    // the proxy.
    ASSERT_EQ(server.requests().size(), 1);
    // The log is polled because the proxy may record the request only after the command has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.log().contains(server.url("/ok").toUtf8()); }, 5000))
        << proxy.log().constData();
}

} // namespace
} // namespace lintora::test
