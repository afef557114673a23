/*
 * Lists bookmark rows for the list subcommand. It checks the options, the output format and the
 * paths, then reads the rows in blocks and writes them one by one through a RecordWriter, skipping
 * rows whose status text differs from --status. A bad option, format or path ends the command with
 * a failure before any row is written.
 */
#include "cli/ListCommand.h"

#include "cli/BookmarkPaths.h"
#include "cli/CommandLine.h"
#include "cli/RecordWriter.h"
#include "store/BookmarkRows.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>

namespace lintora {

namespace {

// The subcommand's name, passed to the checks that report a bad format or path.
const QString Name = QStringLiteral("list");

// Rows are read a block at a time, so that a long list never holds all its rows at once.
constexpr qsizetype RowsPerBlock = 4096;

} // namespace

int runListCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption status(QStringLiteral("status"),
                                    QStringLiteral("Lists only the bookmarks whose status text is TEXT "
                                                   "(未調査, 読込可能, 読込不可, 接続不可, 処理不可, ...)."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("text (tab-separated, the default; control characters "
                       "shown as \\xHH, C1 as \\uHHHH), csv (a text that "
                       "begins with = + - @ tab or CR quoted after a ') or json."),
        QStringLiteral("FORMAT"), QStringLiteral("text"));
    parser.addOptions({status, format});
    addPathArguments(parser);
    // A non-negative result is the exit code to end with at once; only a negative one lets the
    // listing go on.
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("list [options] [PATH...]"),
        QStringLiteral("Lists bookmarks with the columns of the window's list: title, URL, comment, status, "
                       "response, check date and shortcut file, in the list's order."),
        io);
    if (parsed >= 0)
        return parsed;

    const std::optional<RecordFormat> recordFormat = listFormatOption(io, Name, parser.value(format));
    if (!recordFormat)
        return ExitCode::Failure;

    const std::optional<QStringList> paths = collectBookmarkPaths(parser.positionalArguments(), Name, io);
    if (!paths)
        return ExitCode::Failure;

    // The filter is on whenever --status is given, so --status with an empty TEXT keeps only the
    // rows whose status is empty.
    const bool filtered = parser.isSet(status);
    const QString wantedStatus = parser.value(status);
    RecordWriter writer(io.out, *recordFormat,
                        {QStringLiteral("title"), QStringLiteral("url"), QStringLiteral("comment"),
                         QStringLiteral("status"), QStringLiteral("response"), QStringLiteral("check_date"),
                         QStringLiteral("path")});
    // With 10000 paths the blocks hold 4096, 4096 and 1808 of them; the min keeps the last block
    // from reaching past the end.
    for (qsizetype first = 0; first < paths->size(); first += RowsPerBlock) {
        const QStringList block = paths->mid(first, std::min(RowsPerBlock, paths->size() - first));
        for (const BookmarkRow& row : readBookmarkRows(block)) {
            if (filtered && row[ListColumn::Status] != wantedStatus)
                continue;
            // Every cell goes in as a string, so in CSV every column, the response included, is
            // checked for a formula start.
            QList<QJsonValue> fields;
            for (const QString& cell : row)
                fields.append(cell);
            writer.write(fields);
        }
    }
    writer.finish();
    return ExitCode::Success;
}

} // namespace lintora
