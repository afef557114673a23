// The add and duplicates subcommands.

#include "CliRunner.h"
#include "TempFavorites.h"
#include "platform/Cp932.h"

#include <QDir>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

TEST(OrganiseCommand, AddWritesTheShortcutAsWindowsDoesAndNeverReplaces)
{
    TempFavorites favorites;
    // addFolder returns the folder's full path, which is then given as --into.
    const QString folder = favorites.addFolder(QStringLiteral("技術"));
    const CliResult first =
        runCli({QStringLiteral("add"), QStringLiteral("http://example.com/a?b=1"), QStringLiteral("--title"),
                QStringLiteral("記事: 1"), QStringLiteral("--comment"), QStringLiteral("あとで読む"),
                QStringLiteral("--into"), folder});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // ":" is not allowed in a Windows name: the import's rule gives its full-width look-alike.
    const QString made = folder + QStringLiteral("/記事： 1.URL");
    // add prints the path of the file it made, on one line.
    EXPECT_EQ(QString::fromUtf8(first.out), made + QLatin1Char('\n'));
    // The comment is stored as CP932 bytes, not UTF-8, so the expected content is built with
    // encodeCp932.
    EXPECT_EQ(TempFavorites::readBytes(made), "[InternetShortcut]\r\nURL=http://example.com/a?b=1\r\n"
                                              "[Lintora]\r\nCOMMENT=" +
                                                  encodeCp932(QStringLiteral("あとで読む")) + "\r\n");

    // Kept to prove that a second add with the same title leaves this file untouched.
    const QByteArray firstBytes = TempFavorites::readBytes(made);
    // The same title again, and one without a title (named after its host).
    const CliResult second =
        runCli({QStringLiteral("add"), QStringLiteral("http://other.example/"), QStringLiteral("--title"),
                QStringLiteral("記事: 1"), QStringLiteral("--into"), folder});
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(TempFavorites::readBytes(made), firstBytes);
    // The clash is resolved by a new file with " (2)" before the extension.
    EXPECT_EQ(TempFavorites::readBytes(folder + QStringLiteral("/記事： 1 (2).URL")),
              "[InternetShortcut]\r\nURL=http://other.example/\r\n");
    ASSERT_EQ(runCli({QStringLiteral("add"), QStringLiteral("https://host.example/x"),
                      QStringLiteral("--into"), folder})
                  .exitCode,
              0);
    // Without --title the file is named after the URL's host.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/host.example.URL")));

    // A missing URL and a folder that does not exist are both usage errors with code 2.
    EXPECT_EQ(runCli({QStringLiteral("add"), QStringLiteral("--into"), folder}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("add"), QStringLiteral("http://x.example/"), QStringLiteral("--into"),
                      favorites.scratch() + QStringLiteral("/missing")})
                  .exitCode,
              2);
}

TEST(OrganiseCommand, DuplicatesListsEachGroupTogether)
{
    TempFavorites favorites;
    favorites.addShortcut({}, QStringLiteral("one"), QStringLiteral("http://Dup.example"));
    favorites.addShortcut({}, QStringLiteral("alone"), QStringLiteral("http://alone.example/"));
    favorites.addShortcut(QStringLiteral("A"), QStringLiteral("two"),
                          QStringLiteral("http://dup.example:80/"));
    favorites.addShortcut(QStringLiteral("A"), QStringLiteral("frag"),
                          QStringLiteral("http://alone.example/#x"));

    const CliResult csv = runCli(
        {QStringLiteral("duplicates"), favorites.root(), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QList<QStringList> rows = parseCsv(csv.out);
    // A header row plus the two members of the one group; entries without a duplicate are not
    // listed at all.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("group"), QStringLiteral("normalized_url"),
                                    QStringLiteral("title"), QStringLiteral("url"), QStringLiteral("path")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("http://dup.example/"),
                                    QStringLiteral("one"), QStringLiteral("http://Dup.example"),
                                    favorites.root() + QStringLiteral("/one.URL")}));
    EXPECT_EQ(rows[2][0], QStringLiteral("1"));
    EXPECT_EQ(rows[2][4], favorites.root() + QStringLiteral("/A/two.URL"));

    const CliResult json = runCli(
        {QStringLiteral("duplicates"), favorites.root(), QStringLiteral("--format"), QStringLiteral("json")});
    // The JSON output names the same two entries.
    EXPECT_EQ(recordsByField(json.out, QStringLiteral("title")).keys(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // An unknown format is a usage error.
    EXPECT_EQ(runCli({QStringLiteral("duplicates"), favorites.root(), QStringLiteral("--format"),
                      QStringLiteral("xml")})
                  .exitCode,
              2);
}

} // namespace
} // namespace lintora::test
