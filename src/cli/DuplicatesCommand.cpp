/*
 * Lists the bookmarks whose URLs coincide after normalization, numbering each group. The rows are
 * read for the collected paths, and their URLs go, index for index, to duplicateUrlOrder. That
 * call returns row indices in output order. Group numbers come from watching the normalized key
 * change between consecutive rows. Every row is written through a RecordWriter in the chosen
 * format.
 */
#include "cli/DuplicatesCommand.h"

#include "cli/BookmarkPaths.h"
#include "cli/CommandLine.h"
#include "cli/RecordWriter.h"
#include "store/BookmarkRows.h"
#include "store/DuplicateUrls.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lintora {

namespace {

const QString Name = QStringLiteral("duplicates");

} // namespace

int runDuplicatesCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("text (tab-separated, the default), csv or json."),
                                    QStringLiteral("FORMAT"), QStringLiteral("text"));
    parser.addOption(format);
    addPathArguments(parser);
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("duplicates [PATH...] [--format text|csv|json]"),
        QStringLiteral("Lists the bookmarks whose URL another bookmark shares, compared as browsers compare "
                       "addresses (scheme and host in small letters, a default port left out, an empty path "
                       "as \"/\", percent escapes in capitals; the fragment counts). Each group stands "
                       "together, numbered from 1 in the order of its first bookmark."),
        io);
    // 0 after --help, or the failure code after a usage error that has already been said.
    if (parsed >= 0)
        return parsed;
    const std::optional<RecordFormat> recordFormat = listFormatOption(io, Name, parser.value(format));
    if (!recordFormat)
        return ExitCode::Failure;

    const std::optional<QStringList> paths = collectBookmarkPaths(parser.positionalArguments(), Name, io);
    if (!paths)
        return ExitCode::Failure;

    const std::vector<BookmarkRow> rows = readBookmarkRows(*paths);
    QStringList urls;
    // urls keeps the order of rows, so the indices from duplicateUrlOrder can be used directly on
    // rows.
    urls.reserve(static_cast<qsizetype>(rows.size()));
    for (const BookmarkRow& row : rows)
        urls.append(row[ListColumn::Url]);
    RecordWriter writer(io.out, *recordFormat,
                        {QStringLiteral("group"), QStringLiteral("normalized_url"), QStringLiteral("title"),
                         QStringLiteral("url"), QStringLiteral("path")});
    int group = 0;
    QString previous;
    // Group numbers rely on each group's rows arriving together: keys A, A, B, B become groups 1,
    // 1, 2, 2.
    for (const qsizetype i : duplicateUrlOrder(urls)) {
        const BookmarkRow& row = rows[static_cast<std::size_t>(i)];
        const QString key = normalizedUrl(row[ListColumn::Url]);
        // The group == 0 test starts group 1 even when the first key is empty and so equals the
        // initial previous.
        if (group == 0 || key != previous)
            ++group;
        previous = key;
        writer.write({group, key, row[ListColumn::Title], row[ListColumn::Url], row[ListColumn::Path]});
    }
    // Called once after all rows. With no duplicates the writer receives no rows at all.
    writer.finish();
    // Succeeds whether or not any duplicate was found.
    return ExitCode::Success;
}

} // namespace lintora
