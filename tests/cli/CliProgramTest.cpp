// The real lintoradesk-cli program, and its list command.

#include "CliRunner.h"
#include "QtPrinters.h"
#include "TempFavorites.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

// The path of the built program, fixed at build time through the LINTORA_CLI_PATH macro.
const QString CliPath = QStringLiteral(LINTORA_CLI_PATH);

// Runs the real program once per signal and interrupts it while four checks hang. The report and
// the files must then hold only the checks that finished.
TEST(CliProgram, InterruptStopsTheRunWritesWhatFinishedAndNothingHalf)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempFavorites favorites;
        TestHttpServer server;
        server.on("/fast", TestHttpServer::afterPause(5, TestHttpServer::status(200)));
        // /slow never answers, so these checks stay in flight until the signal arrives.
        server.on("/slow",
                  [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
        QStringList fast;
        QStringList slow;
        for (int i = 0; i < 4; ++i)
            fast << favorites.addShortcut(QString(), QStringLiteral("a%1").arg(i), server.url("/fast"));
        for (int i = 0; i < 8; ++i)
            slow << favorites.addShortcut(QString(), QStringLiteral("b%1").arg(i), server.url("/slow"));
        QList<QByteArray> slowBefore;
        for (const QString& path : slow)
            slowBefore << TempFavorites::readBytes(path);

        const QString report = favorites.scratch() + QStringLiteral("/report.json");
        QProcess cli;
        // --jobs 4 with --per-host 8 lets four checks run at once to the single host. --jobs alone
        // sets the limit.
        cli.start(CliPath, {"check", favorites.root(), "--jobs", "4", "--per-host", "8", "--no-proxy",
                            "--report", report});
        ASSERT_TRUE(cli.waitForStarted());
        // The four fast checks have ended and four slow ones hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 8; }, 20000));
        // The signal goes straight to the program's process id. The program must handle it rather
        // than die of it, as NormalExit below shows.
        ASSERT_EQ(::kill(pid_t(cli.processId()), signal), 0);
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        // Exit code 130 is expected for SIGTERM as well as SIGINT.
        EXPECT_EQ(cli.exitCode(), 130) << cli.readAllStandardError().constData();
        // 8 = the four slow checks that hung plus the four that never started.
        EXPECT_TRUE(cli.readAllStandardOutput().contains("Interrupted: 8 not checked"));

        const QMap<QString, QJsonObject> records = recordsByField(TempFavorites::readBytes(report), "path");
        // QMap keys come out sorted, and the fast paths a0 to a3 are already in sorted order.
        EXPECT_EQ(records.keys(), fast);
        for (const QString& path : fast)
            EXPECT_TRUE(TempFavorites::readBytes(path).contains("STATUS=1\r\n")) << qPrintable(path);
        for (qsizetype i = 0; i < slow.size(); ++i)
            EXPECT_EQ(TempFavorites::readBytes(slow[i]), slowBefore[i]) << qPrintable(slow[i]);
        // No temporary file of a write was left behind.
        EXPECT_EQ(QDir(favorites.root()).entryList(QDir::Files | QDir::Hidden).size(), 12);
    }
}

// Help and version text is checked on both streams together. Running with no arguments prints the
// usage and exits with 2.
TEST(CliProgram, AnswersHelpAndVersion)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* shown;
    };
    const Case cases[] = {
        {{"--version"}, 0, "lintoradesk-cli 1."},
        {{"--help"}, 0, "check"},
        {{"check", "--help"}, 0, "--per-host"},
        {{"list", "--help"}, 0, "--status"},
        {{"help", "list"}, 0, "Usage: lintoradesk-cli list"},
        {{}, 2, "Usage: lintoradesk-cli"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        QProcess cli;
        cli.start(CliPath, c.arguments);
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitCode(), c.exitCode);
        // The expected text may arrive on either stream, so the two are joined before the search.
        EXPECT_TRUE((cli.readAllStandardOutput() + cli.readAllStandardError()).contains(c.shown));
    }
}

class ListCommand : public ::testing::Test
{
protected:
    // Five shortcuts spread over the root, Z, Y and Y/X. b's comment holds a comma and quotes to
    // test CSV quoting, and b and e carry earlier check results.
    void SetUp() override
    {
        favorites.addShortcut(QString(), QStringLiteral("b"), QStringLiteral("http://b.example/"),
                              QStringLiteral("コメント, \"引用\""),
                              "STATUS=1\r\nDATE=2026/12/11 9:05:03\r\nRESPONS=0.31\r\n");
        favorites.addShortcut(QString(), QStringLiteral("a"), QStringLiteral("http://a.example/"));
        favorites.addShortcut(QStringLiteral("Z"), QStringLiteral("c"), QStringLiteral("http://c.example/"));
        favorites.addShortcut(QStringLiteral("Y"), QStringLiteral("d"), QStringLiteral("http://d.example/"));
        favorites.addShortcut(QStringLiteral("Y/X"), QStringLiteral("e"), QStringLiteral("http://e.example/"),
                              QString(), "STATUS=-1\r\nDATE=2026/12/10\r\n");
    }
    TempFavorites favorites;
};

TEST_F(ListCommand, GivesTheRowsOfTheListInItsOrder)
{
    // With no --format the rows are tab-separated: title, URL, comment, status text, response,
    // check date and path.
    const CliResult text = runCli({QStringLiteral("list"), favorites.root()});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    const QString root = favorites.root();
    // Each folder's files, then the folders below breadth first, as "全て表示" lists them.
    const QStringList expected = {
        "a\thttp://a.example/\t\t未調査\t\t\t" + root + "/a.URL",
        "b\thttp://b.example/\tコメント, \"引用\"\t読込可能\t0.3\t2026/12/11 9:05:03\t" + root + "/b.URL",
        "d\thttp://d.example/\t\t未調査\t\t\t" + root + "/Y/d.URL",
        "c\thttp://c.example/\t\t未調査\t\t\t" + root + "/Z/c.URL",
        "e\thttp://e.example/\t\t読込不可\t\t2026/12/10\t" + root + "/Y/X/e.URL",
    };
    EXPECT_EQ(QString::fromUtf8(text.out), expected.join('\n') + '\n');

    const CliResult csv =
        runCli({QStringLiteral("list"), root, QStringLiteral("--format"), QStringLiteral("csv")});
    const QList<QStringList> rows = parseCsv(csv.out);
    // A header plus five rows, in the same order as the text output.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].join(','), QStringLiteral("title,url,comment,status,response,check_date,path"));
    // rows[2] is b. Joining its fields with tabs must give back the text row, so the comma and
    // quotes survived the CSV quoting.
    EXPECT_EQ(rows[2].join('\t'), expected[1]);

    const CliResult json =
        runCli({QStringLiteral("list"), root, QStringLiteral("--format"), QStringLiteral("json")});
    // The JSON form is an array of five objects in the same order. b's "response" is the same
    // rounded "0.3" that the text form shows for 0.31.
    const QJsonArray array = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(array.size(), 5);
    const QJsonObject b = array[1].toObject();
    EXPECT_EQ(b.value("comment").toString(), QStringLiteral("コメント, \"引用\""));
    EXPECT_EQ(b.value("status").toString(), QStringLiteral("読込可能"));
    EXPECT_EQ(b.value("response").toString(), QStringLiteral("0.3"));
    EXPECT_EQ(b.value("check_date").toString(), QStringLiteral("2026/12/11 9:05:03"));
    EXPECT_EQ(b.value("path").toString(), root + "/b.URL");
}

TEST_F(ListCommand, AFolderArgumentNamedInShiftJisIsReachedByItsBytes)
{
    favorites.addRawFolder("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
    favorites.addRawFile("\x83\x65\x83\x58\x83\x67/s.URL", "[InternetShortcut]\r\nURL=http://s.example/\r\n");
    // Bytes that are not UTF-8 reach the program unchanged only through a shell.
    QProcess cli;
    // $0 is the program and $1 the root. printf builds the folder name inside the shell, so exec
    // hands its bytes over untouched.
    cli.start(QStringLiteral("/bin/sh"),
              {"-c", "exec \"$0\" list \"$1/$(printf '\\203e\\203X\\203g')\"", CliPath, favorites.root()});
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("s\thttp://s.example/\t"));
}

// --status matches the status text exactly. Several paths, whether files or folders, are merged
// into one list.
TEST_F(ListCommand, FiltersByStatusTextAndTakesSingleFiles)
{
    const CliResult failed = runCli(
        {QStringLiteral("list"), favorites.root(), QStringLiteral("--status"), QStringLiteral("読込不可")});
    EXPECT_EQ(
        failed.out,
        ("e\thttp://e.example/\t\t読込不可\t\t2026/12/10\t" + favorites.root() + "/Y/X/e.URL\n").toUtf8());

    // c.URL, the folder Y (holding d and e) and d.URL again. d appears only once in the output.
    const CliResult two = runCli({QStringLiteral("list"), favorites.root() + "/Z/c.URL",
                                  favorites.root() + "/Y", favorites.root() + "/Y/d.URL"});
    QStringList titles;
    for (const QByteArray& line : two.out.split('\n'))
        if (!line.isEmpty())
            titles << QString::fromUtf8(line.split('\t').first());
    // A file named twice is listed once.
    EXPECT_EQ(titles.join(' '), QStringLiteral("c d e"));

    // An unknown --format is a usage failure and ends with exit code 2.
    EXPECT_EQ(
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("xml")})
            .exitCode,
        2);
}

} // namespace
} // namespace lintora::test
