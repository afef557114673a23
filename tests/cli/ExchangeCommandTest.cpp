// The import and export subcommands.

#include "CliRunner.h"
#include "TempFavorites.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

// A bookmark HTML file with one folder, holding a link whose title has a colon and whose comment
// has a character Shift-JIS cannot hold, and one link at the top level. Importing it should give 1
// folder, 2 bookmarks, 1 renamed file and 1 lossy comment, as the first test expects.
const QByteArray BookmarkFile = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                "<DL><p>\n"
                                "<DT><H3>Work</H3>\n"
                                "<DL><p>\n"
                                "<DT><A HREF=\"https://w.example/\">W: 1</A>\n"
                                "<DD>note 🌞\n"
                                "</DL><p>\n"
                                "<DT><A HREF=\"https://t.example/\">Top</A>\n"
                                "</DL><p>\n";

// Each test gets a fresh TempFavorites. root() is the favorites tree the commands read and write,
// and scratch() is a separate place for input and output files, so the root holds only what a
// command put there.
class ExchangeCommand : public ::testing::Test
{
protected:
    QString scratchFile(const QString& name, const QByteArray& bytes = QByteArray()) const
    {
        const QString path = favorites.scratch() + QLatin1Char('/') + name;
        // A null byte array, the default, only builds the path, naming a file that does not exist
        // yet: one for a command to write, or one for a missing-file case. An empty but non-null
        // array would create an empty file.
        if (!bytes.isNull()) {
            QFile file(path);
            // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a
            // function that returns a value.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return path;
    }

    TempFavorites favorites;
};

TEST_F(ExchangeCommand, ImportsIntoTheFolderGivenAndSaysWhatItDid)
{
    const QString html = scratchFile(QStringLiteral("bookmarks.html"), BookmarkFile);
    const CliResult result =
        runCli({QStringLiteral("import"), html, QStringLiteral("--into"), favorites.root()});

    // Streaming the error output makes a failure show the command's own message.
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out),
              QStringLiteral("Imported 1 folder and 2 bookmarks into %1.\n1 name changed.\n"
                             "1 comment lost characters that Shift-JIS cannot hold (now \"?\").\n")
                  .arg(favorites.root()));
    // The colon in the title became its full-width form in the file name. The comment keeps its
    // text with "?" in place of the lost character, in a section after the URL, with CRLF line
    // ends.
    EXPECT_EQ(TempFavorites::readBytes(favorites.root() + QStringLiteral("/Work/W： 1.URL")),
              "[InternetShortcut]\r\nURL=https://w.example/\r\n[Lintora]\r\nCOMMENT=note ?\r\n");
    EXPECT_TRUE(QFile::exists(favorites.root() + QStringLiteral("/Top.URL")));
}

TEST_F(ExchangeCommand, ExportsAFolderToAFileOrToStandardOutput)
{
    favorites.addShortcut(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("http://a.example/"),
                          QStringLiteral("note"));
    favorites.addShortcut(QString(), QStringLiteral("top"), QStringLiteral("http://top.example/"));
    // Only a path; the export creates the file.
    const QString html = scratchFile(QStringLiteral("out.html"));

    const CliResult toFile = runCli({QStringLiteral("export"), favorites.root(), QStringLiteral("-o"), html});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.constData();
    EXPECT_EQ(QString::fromUtf8(toFile.out),
              QStringLiteral("Exported 1 folder and 2 bookmarks to %1.\n").arg(html));
    const QByteArray written = TempFavorites::readBytes(html);
    EXPECT_TRUE(written.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"));
    // The comment is written as an indented <DD> line right after its link.
    EXPECT_TRUE(written.contains(">a1</A>\n        <DD>note\n"));

    // The same text on standard output, the summary on standard error.
    const CliResult toOut =
        runCli({QStringLiteral("export"), favorites.root(), QStringLiteral("-o"), QStringLiteral("-")});
    ASSERT_EQ(toOut.exitCode, 0) << toOut.err.constData();
    // With "-o -" the standard output must be byte for byte the file written above. The summary
    // drops "to FILE" and moves to standard error, leaving standard output as the HTML alone.
    EXPECT_EQ(toOut.out, written);
    EXPECT_EQ(toOut.err, "Exported 1 folder and 2 bookmarks.\n");

    // What was exported imports back as it was.
    const QString copy = favorites.scratch() + QStringLiteral("/Copy");
    // The target folder is made first, so the import is given a folder that exists.
    QDir().mkpath(copy);
    ASSERT_EQ(runCli({QStringLiteral("import"), html, QStringLiteral("--into"), copy}).exitCode, 0);
    // The round trip keeps the folder, the file name, the URL and the comment.
    EXPECT_EQ(TempFavorites::readBytes(copy + QStringLiteral("/A/a1.URL")),
              "[InternetShortcut]\r\nURL=http://a.example/\r\n[Lintora]\r\nCOMMENT=note\r\n");
}

TEST_F(ExchangeCommand, UsageErrorsAndUnusableFilesEndWithCodeTwo)
{
    const QString page = scratchFile(QStringLiteral("page.html"), "<html><body>Hello</body></html>");
    // No bytes are given, so this path names a file that does not exist.
    const QString missing = scratchFile(QStringLiteral("missing.html"));
    struct Case
    {
        QStringList arguments;
        QString said;
    } cases[] = {
        {{QStringLiteral("import")}, QStringLiteral("lintoradesk-cli import: give exactly one FILE")},
        {{QStringLiteral("import"), page, page, QStringLiteral("--into"), favorites.root()},
         QStringLiteral("lintoradesk-cli import: give exactly one FILE")},
        {{QStringLiteral("import"), page, QStringLiteral("--into"), favorites.root()},
         QStringLiteral("lintoradesk-cli import: %1 はブックマークの HTML ファイルではありません").arg(page)},
        {{QStringLiteral("import"), missing, QStringLiteral("--into"), favorites.root()},
         QStringLiteral("lintoradesk-cli import: %1 を読み込めません").arg(missing)},
        {{QStringLiteral("import"), page, QStringLiteral("--from"), QStringLiteral("firefox")},
         QStringLiteral("lintoradesk-cli import: give either FILE or --from, not both")},
        {{QStringLiteral("import"), QStringLiteral("--from"), QStringLiteral("opera")},
         QStringLiteral("lintoradesk-cli import: --from takes firefox, chromium or chrome")},
        {{QStringLiteral("import"), QStringLiteral("--from"), QStringLiteral("chromium"),
          QStringLiteral("--profile"), favorites.scratch(), QStringLiteral("--into"), favorites.root()},
         QStringLiteral("lintoradesk-cli import: %1/Bookmarks を読み込めません").arg(favorites.scratch())},
        {{QStringLiteral("export"), favorites.root()},
         QStringLiteral("lintoradesk-cli export: give the file to write with -o FILE")},
        {{QStringLiteral("export"), favorites.root() + QStringLiteral("/gone"), QStringLiteral("-o"), page},
         QStringLiteral("lintoradesk-cli export: フォルダ %1/gone が見つかりません").arg(favorites.root())},
    };
    // Every case must end with code 2, print nothing on standard output, and give an error that
    // starts with the expected text; startsWith lets the command add more after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const CliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(result.err).startsWith(c.said)) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
    }
    // None of the failed commands left anything in the root. The page named as the export target
    // in the last case is unchanged, so the missing folder stopped the export before the file was
    // written.
    EXPECT_TRUE(QDir(favorites.root()).isEmpty());
    EXPECT_EQ(TempFavorites::readBytes(page), "<html><body>Hello</body></html>");
}

// Straight from a browser's profile, here Chromium's Bookmarks file as Chromium wrote it.
TEST_F(ExchangeCommand, ImportsFromABrowserProfile)
{
    // LINTORA_EXCHANGE_FIXTURES is a string macro joined to the literal at compile time, giving
    // the path of the profile folder.
    const CliResult result =
        runCli({QStringLiteral("import"), QStringLiteral("--from"), QStringLiteral("chromium"),
                QStringLiteral("--profile"), QStringLiteral(LINTORA_EXCHANGE_FIXTURES "/browsers/chromium"),
                QStringLiteral("--into"), favorites.root()});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out),
              QStringLiteral("Imported 3 folders and 5 bookmarks into %1.\n3 names changed.\n")
                  .arg(favorites.root()));
    // A bookmark without a comment gets no comment section, only its URL.
    EXPECT_EQ(TempFavorites::readBytes(favorites.root() + QStringLiteral("/リンク/ツールバーの項目.URL")),
              "[InternetShortcut]\r\nURL=https://toolbar.example/\r\n");
}

TEST_F(ExchangeCommand, TheHelpNamesTheOptions)
{
    EXPECT_TRUE(runCli({QStringLiteral("--help")}).out.contains("import"));
    const CliResult import = runCli({QStringLiteral("import"), QStringLiteral("--help")});
    EXPECT_EQ(import.exitCode, 0);
    EXPECT_TRUE(import.out.startsWith("Usage: lintoradesk-cli import FILE [--into FOLDER]\n"));
    // Both ways of asking for a subcommand's help, "import --help" and "help export", exit with 0
    // and print the usage line first.
    const CliResult exportHelp = runCli({QStringLiteral("help"), QStringLiteral("export")});
    EXPECT_EQ(exportHelp.exitCode, 0);
    EXPECT_TRUE(exportHelp.out.startsWith("Usage: lintoradesk-cli export [FOLDER] -o FILE\n"));
}

} // namespace
} // namespace lintora::test
