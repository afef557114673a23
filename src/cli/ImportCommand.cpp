#include "cli/ImportCommand.h"

#include "cli/CommandLine.h"
#include "cli/TargetFolder.h"
#include "exchange/BookmarkImport.h"
#include "platform/FileName.h"
#include "platform/PathNames.h"
#include "platform/SafeWrite.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace lintora {

namespace {

const QString Name = QStringLiteral("import");

} // namespace

int runImportCommand(const QStringList& arguments, CommandOutput& io)
{
    QCommandLineParser parser;
    const QCommandLineOption into(QStringLiteral("into"),
                                  QStringLiteral("The folder to import into. Default: the favorites folder "
                                                 "of Lintora.ini."),
                                  QStringLiteral("FOLDER"));
    parser.addOption(into);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A bookmark HTML file, as browsers export them (UTF-8 or "
                                                "Shift-JIS)."));
    const int parsed = parseSubcommand(
        parser, arguments, QStringLiteral("import FILE [--into FOLDER]"),
        QStringLiteral(
            "Imports a bookmark HTML file: its folders become folders, its bookmarks shortcut files "
            "(.URL) as Windows writes them, a description the comment. Names are made valid for "
            "Windows; an existing file is never replaced, a clash becomes \"name (2)\"."),
        io);
    if (parsed >= 0)
        return parsed;
    if (parser.positionalArguments().size() != 1)
        return usageError(io, Name, QStringLiteral("give exactly one FILE"));

    const std::optional<QString> folder =
        targetFolder(parser.isSet(into) ? std::optional(parser.value(into)) : std::nullopt, Name, io);
    if (!folder)
        return ExitCode::Failure;
    const ImportSummary summary =
        importBookmarkHtml(absoluteCleanPath(parser.positionalArguments().first()), *folder);
    QString text = QStringLiteral("Imported %1 folders and %2 bookmarks into %3.\n%4 names changed.\n")
                       .arg(summary.folders)
                       .arg(summary.bookmarks)
                       .arg(displayFileName(*folder))
                       .arg(summary.renamedNames);
    if (summary.changedComments > 0)
        text += QStringLiteral("%1 comments lost characters that Shift-JIS cannot hold (now \"?\").\n")
                    .arg(summary.changedComments);
    io.print(text);
    return ExitCode::Success;
}

} // namespace lintora
