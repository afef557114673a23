/*
 * Exports a folder tree to a bookmark HTML file or to standard output. It requires -o, accepts at
 * most one FOLDER, and resolves the folder through targetFolder. A file target goes to
 * exportBookmarkHtml. For "-" the document is built with favoritesDocument and written to out. The
 * counts from the ExportSummary are reported on err for "-" so that out holds only HTML, and on
 * out otherwise.
 */
#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/TargetFolder.h"
#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkExport.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "platform/SafeWrite.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lintora {

namespace {

const QString Name = QStringLiteral("export");

// Zero takes the plural: "0 bookmarks", "1 bookmark".
QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The counts of an export, and the bookmarks left out for want of an address.
QString exportedText(const ExportSummary& summary)
{
    // Ends without a period so each caller can append its own ending.
    QString text = QStringLiteral("Exported %1 and %2")
                       .arg(counted(summary.folders, "folder", "folders"))
                       .arg(counted(summary.bookmarks, "bookmark", "bookmarks"));
    return text;
}

QString leftOutText(const ExportSummary& summary)
{
    // Empty when nothing was left out, so callers can append it unconditionally.
    return summary.withoutUrl > 0 ? QStringLiteral("%1 without URL left out.\n")
                                        .arg(counted(summary.withoutUrl, "bookmark", "bookmarks"))
                                  : QString();
}

} // namespace

int runExportCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The bookmark HTML file to write (replaced as a whole when it "
                       "exists); - for standard output."),
        QStringLiteral("FILE"));
    parser.addOption(output);
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QStringLiteral("The folder to export, with every folder below it. Default: the "
                       "favorites folder of Lintora.ini."),
        QStringLiteral("[FOLDER]"));
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("export [FOLDER] -o FILE"),
        QStringLiteral("Exports bookmarks to a bookmark HTML file that every browser can import: folders and "
                       "bookmarks in the tree's order, with their dates and comments."),
        io);
    if (parsed >= 0)
        return parsed;
    // -o is required, and an empty value is rejected as well.
    if (!parser.isSet(output) || parser.value(output).isEmpty())
        return usageError(io, Name, QStringLiteral("give the file to write with -o FILE"));
    if (parser.positionalArguments().size() > 1)
        return usageError(io, Name, QStringLiteral("give at most one FOLDER"));

    const QStringList folderArguments = parser.positionalArguments();
    // With no FOLDER, nullopt lets targetFolder choose the default. A nullopt result means it has
    // already said why, so the run just fails.
    const std::optional<QString> folder = targetFolder(
        folderArguments.isEmpty() ? std::nullopt : std::optional(folderArguments.first()), Name, io);
    if (!folder)
        return ExitCode::Failure;
    const QString target = parser.value(output);
    ExportSummary summary;
    if (target == QLatin1String("-")) {
        // Checked before building the document. The throw is caught in runCommandLine, which says
        // the message and fails the run.
        if (!directoryExists(*folder))
            throw BookmarkExchangeError(
                QStringLiteral("フォルダ %1 が見つかりません").arg(displayFileName(*folder)));
        // The summary is filled in through the pointer while the document is built, before the
        // counts are reported.
        io.out.write(BookmarkHtmlWriter::write(favoritesDocument(*folder, &summary)));
        // The report goes to err so that standard output carries only the HTML.
        io.say(exportedText(summary) + QStringLiteral(".\n") + leftOutText(summary));
    } else {
        // The file is given as an absolute, cleaned path, which is also the name the message
        // shows.
        const QString file = absoluteCleanPath(target);
        summary = exportBookmarkHtml(*folder, file);
        io.print(exportedText(summary) + QStringLiteral(" to %1.\n").arg(displayFileName(file)) +
                 leftOutText(summary));
    }
    // Succeeds even when bookmarks without a URL were left out.
    return ExitCode::Success;
}

} // namespace lintora
