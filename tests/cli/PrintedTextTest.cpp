// What the command line prints: names as the window shows them, control characters that cannot act
// on a terminal, CSV fields that no spreadsheet runs as formulas.

#include "CliRunner.h"
#include "TempFavorites.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

QString run(const QStringList& arguments, QByteArray* err = nullptr)
{
    const CliResult result = runCli(arguments);
    EXPECT_LE(result.exitCode, 1) << result.err.constData();
    if (err)
        *err = result.err;
    return QString::fromUtf8(result.out);
}

QJsonObject onlyRecord(const QByteArray& json)
{
    const QJsonArray records = QJsonDocument::fromJson(json).array();
    EXPECT_EQ(records.size(), 1);
    return records.first().toObject();
}

class PrintedText : public ::testing::Test
{
protected:
    // A report of a dry check (the bookmarks have no URL: nothing goes to the network).
    QByteArray report(const QString& name)
    {
        const QString file = favorites.scratch() + QLatin1Char('/') + name;
        const CliResult result = runCli({QStringLiteral("check"), favorites.root(),
                                         QStringLiteral("--dry-run"), QStringLiteral("--no-proxy"),
                                         QStringLiteral("--quiet"), QStringLiteral("--report"), file});
        EXPECT_EQ(result.exitCode, 1) << result.err.constData();
        return TempFavorites::readBytes(file);
    }

    TempFavorites favorites;
};

TEST_F(PrintedText, NamesInShiftJisArePrintedAsTheWindowShowsThem)
{
    // "シフト" in Shift-JIS, as a folder and as the title of the shortcut inside it.
    const QByteArray shift("\x83\x56\x83\x74\x83\x67");
    const QString folder = favorites.addRawFolder(shift);
    favorites.addRawFile(shift + '/' + shift + ".URL", "[InternetShortcut]\r\n");
    const QString shownPath = favorites.root() + QStringLiteral("/シフト/シフト.URL");

    EXPECT_EQ(run({QStringLiteral("list"), favorites.root()}),
              QStringLiteral("シフト\t\t\t未調査\t\t\t") + shownPath + QLatin1Char('\n'));

    const QList<QStringList> rows = parseCsv(
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("csv")})
            .out);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1],
              (QStringList{QStringLiteral("シフト"), {}, {}, QStringLiteral("未調査"), {}, {}, shownPath}));

    const QJsonObject listed = onlyRecord(
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("json")})
            .out);
    EXPECT_EQ(listed.value("title").toString(), QStringLiteral("シフト"));
    EXPECT_EQ(listed.value("path").toString(), shownPath);

    const QList<QStringList> reported = parseCsv(report(QStringLiteral("report.csv")));
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1].mid(0, 2), (QStringList{shownPath, QStringLiteral("シフト")}));
    const QJsonObject record = onlyRecord(report(QStringLiteral("report.json")));
    EXPECT_EQ(record.value("path").toString(), shownPath);
    EXPECT_EQ(record.value("title").toString(), QStringLiteral("シフト"));

    // Messages name it the same way.
    const CliResult missing = runCli({QStringLiteral("list"), folder + QStringLiteral("/none.URL")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(
        QString::fromUtf8(missing.err).contains(QStringLiteral("/シフト/none.URL: no such file or folder")))
        << missing.err.constData();

    const QString html = favorites.scratch() + QStringLiteral("/in.html");
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"http://i.example/\">i</A>\n</DL>\n");
    file.close();
    EXPECT_TRUE(run({QStringLiteral("import"), html, QStringLiteral("--into"), folder})
                    .contains(QStringLiteral("/シフト.")));
}

TEST_F(PrintedText, ControlCharactersAreWrittenOutInTextAndKeptInCsvAndJson)
{
    // ESC ] 0 (window title) and a C1 CSI in the name, ESC [2J (clear) in the URL, ESC ] 52 (set the
    // clipboard) and DEL in the comment.
    favorites.addRawFile("\x1b]0;owned\x07 \xc2\x9b"
                         "2J.URL",
                         "[InternetShortcut]\r\nURL=http://e.example/\x1b[2J\r\n"
                         "[Lintora]\r\nCOMMENT=\x1b]52;c;ZXZpbA==\x07 tail\x7f\r\n");
    const QString title = QStringLiteral("\x1b]0;owned\x07 \u009b2J");
    const QString url = QStringLiteral("http://e.example/\x1b[2J");
    const QString comment = QStringLiteral("\x1b]52;c;ZXZpbA==\x07 tail\x7f");

    const QString text = run({QStringLiteral("list"), favorites.root()});
    EXPECT_EQ(text, QStringLiteral("\\x1B]0;owned\\x07 \\u009B2J\thttp://e.example/\\x1B[2J\t"
                                   "\\x1B]52;c;ZXZpbA==\\x07 tail\\x7F\t未調査\t\t\t") +
                        favorites.root() + QStringLiteral("/\\x1B]0;owned\\x07 \\u009B2J.URL\n"));
    for (const QChar c : text)
        EXPECT_TRUE(c >= QChar(0x20) ? (c < QChar(0x7f) || c > QChar(0x9f))
                                     : (c == QLatin1Char('\t') || c == QLatin1Char('\n')))
            << "control character " << int(c.unicode());

    const QList<QStringList> rows = parseCsv(
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("csv")})
            .out);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList{title, url, comment}));

    const QByteArray json =
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("json")})
            .out;
    EXPECT_FALSE(json.contains('\x1b')); // escaped as JSON requires
    const QJsonObject record = onlyRecord(json);
    EXPECT_EQ(record.value("title").toString(), title);
    EXPECT_EQ(record.value("url").toString(), url);
    EXPECT_EQ(record.value("comment").toString(), comment);

    // A message repeats what it was given, written out too.
    const CliResult missing = runCli({QStringLiteral("list"), favorites.root() + QStringLiteral("/\x1b[2J")});
    EXPECT_FALSE(missing.err.contains('\x1b'));
    EXPECT_TRUE(missing.err.contains("/\\x1B[2J: no such file or folder")) << missing.err.constData();
}

TEST_F(PrintedText, NoCsvFieldIsTakenForAFormula)
{
    const struct
    {
        QByteArray name;    // the file's name without ".URL": the title
        QByteArray comment; // as stored
        QString title;      // as the CSV field holds them
        QString shownComment;
    } files[] = {
        {"=1+2", "@SUM(A1)", QStringLiteral("'=1+2"), QStringLiteral("'@SUM(A1)")},
        {"+cmd", "-2+3", QStringLiteral("'+cmd"), QStringLiteral("'-2+3")},
        {"\tt", "\"\t=1\"", QStringLiteral("'\tt"), QStringLiteral("'\t=1")},
        {"\rr", "a=b", QStringLiteral("'\rr"), QStringLiteral("a=b")},
        {"plain-name", "x-y", QStringLiteral("plain-name"), QStringLiteral("x-y")},
    };
    for (const auto& f : files)
        favorites.addRawFile(f.name + ".URL",
                             "[InternetShortcut]\r\n[Lintora]\r\nCOMMENT=" + f.comment + "\r\n");

    const QByteArray csv =
        runCli({QStringLiteral("list"), favorites.root(), QStringLiteral("--format"), QStringLiteral("csv")})
            .out;
    EXPECT_TRUE(csv.contains("\n\"'=1+2\",,\"'@SUM(A1)\",")) << csv.constData();
    QMap<QString, QString> commentOf;
    for (const QStringList& row : parseCsv(csv).mid(1))
        commentOf.insert(row.value(0), row.value(2));
    ASSERT_EQ(commentOf.size(), 5);
    for (const auto& f : files)
        EXPECT_EQ(commentOf.value(f.title), f.shownComment) << f.name.constData();

    // The check report: the title is neutralised, the status code (a number) is left alone.
    const QByteArray reported = report(QStringLiteral("report.csv"));
    EXPECT_TRUE(reported.contains(",\"'=1+2\",,-4,")) << reported.constData();
    // JSON has no formulas: its texts stay as they are.
    EXPECT_TRUE(
        recordsByField(report(QStringLiteral("report.json")), QStringLiteral("title")).contains("=1+2"));
}

} // namespace
} // namespace lintora::test
