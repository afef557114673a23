/*
 * Imports bookmarks into a folder, either from one bookmark HTML file or from a browser's profile.
 * The code first checks which combinations of FILE, --from and --profile were given and settles on
 * a browser profile, if any. Only then does it resolve the target folder. It runs
 * importBrowserBookmarks or importBookmarkHtml and prints the ImportSummary counts. Lines for
 * changed comments and cut values are added only when those counts are nonzero.
 */
#include "cli/ImportCommand.h"

#include "cli/CommandLine.h"
#include "cli/TargetFolder.h"
#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkImport.h"
#include "exchange/BrowserBookmarks.h"
#include "platform/FileName.h"
#include "platform/PathNames.h"
#include "platform/SafeWrite.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lintora {

namespace {

const QString Name = QStringLiteral("import");

// "1 folder", "2 folders".
QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

int runImportCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption into(QStringLiteral("into"),
                                  QStringLiteral("The folder to import into. Default: the favorites folder "
                                                 "of Lintora.ini."),
                                  QStringLiteral("FOLDER"));
    parser.addOption(into);
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("Read the bookmarks of a browser instead of a file: firefox, "
                       "chromium or chrome (the profile in use)."),
        QStringLiteral("BROWSER"));
    parser.addOption(from);
    const QCommandLineOption profileOption(
        QStringLiteral("profile"), QStringLiteral("With --from: the browser's profile folder to read."),
        QStringLiteral("PATH"));
    parser.addOption(profileOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A bookmark HTML file, as browsers export them (UTF-8 or "
                                                "Shift-JIS)."));
    const int parsed = parseSubcommand(
        parser, arguments,
        QStringLiteral("import FILE [--into FOLDER]\n"
                       "       import --from firefox|chromium|chrome [--profile PATH] [--into FOLDER]"),
        QStringLiteral(
            "Imports a bookmark HTML file, or the bookmarks of a browser: its folders become folders, its "
            "bookmarks shortcut files (.URL) as Windows writes them, a description the comment, the "
            "toolbar the リンク folder. Names are made valid for Windows; an existing file is never "
            "replaced, a clash becomes \"name (2)\"."),
        io);
    if (parsed >= 0)
        return parsed;
    std::optional<BrowserProfile> profile;
    if (parser.isSet(from)) {
        // With --from, no FILE is allowed.
        if (!parser.positionalArguments().isEmpty())
            return usageError(io, Name, QStringLiteral("give either FILE or --from, not both"));
        // Any name other than those browserNamed knows gives nothing and ends the run as a usage
        // error.
        const std::optional<Browser> browser = browserNamed(parser.value(from));
        if (!browser)
            return usageError(io, Name, QStringLiteral("--from takes firefox, chromium or chrome"));
        if (parser.isSet(profileOption)) {
            // A given profile folder is made absolute and used as it is, without a search.
            profile = BrowserProfile{*browser, absoluteCleanPath(parser.value(profileOption))};
        } else {
            // When no profile is found, the throw is caught in runCommandLine, which says the
            // message and fails the run.
            profile = findBrowserProfile(*browser);
            if (!profile)
                throw BookmarkExchangeError(
                    QStringLiteral("%1 のブックマークが見つかりません").arg(browserTitle(*browser)));
        }
    } else {
        // Without --from, --profile is rejected and exactly one FILE is required.
        if (parser.isSet(profileOption))
            return usageError(io, Name, QStringLiteral("--profile goes with --from"));
        if (parser.positionalArguments().size() != 1)
            return usageError(io, Name, QStringLiteral("give exactly one FILE"));
    }

    // Resolved only after the profile, so a missing browser profile ends the run before any folder
    // is handled.
    const std::optional<QString> folder =
        targetFolder(parser.isSet(into) ? std::optional(parser.value(into)) : std::nullopt, Name, io);
    if (!folder)
        return ExitCode::Failure;
    // profile is empty only in the FILE branch, where exactly one positional argument has been
    // checked for.
    const ImportSummary summary =
        profile ? importBrowserBookmarks(*profile, *folder)
                : importBookmarkHtml(absoluteCleanPath(parser.positionalArguments().first()), *folder);
    // The renamed count is always printed. One folder with three bookmarks gives "Imported 1
    // folder and 3 bookmarks into <folder>." followed by "0 names changed.".
    QString text = QStringLiteral("Imported %1 and %2 into %3.\n%4 changed.\n")
                       .arg(counted(summary.folders, "folder", "folders"))
                       .arg(counted(summary.bookmarks, "bookmark", "bookmarks"))
                       .arg(displayFileName(*folder))
                       .arg(counted(summary.renamedNames, "name", "names"));
    // Added only when at least one comment lost characters.
    if (summary.changedComments > 0)
        text += QStringLiteral("%1 lost characters that Shift-JIS cannot hold (now \"?\").\n")
                    .arg(counted(summary.changedComments, "comment", "comments"));
    // Added only when some address or comment was cut.
    if (summary.cutValues > 0)
        text += QStringLiteral("%1 cut to the 2047 bytes that a shortcut file reads back.\n")
                    .arg(counted(summary.cutValues, "address or comment", "addresses or comments"));
    io.print(text);
    // Succeeds even when names were changed or values cut.
    return ExitCode::Success;
}

} // namespace lintora
