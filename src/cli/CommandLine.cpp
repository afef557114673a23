/*
 * Dispatches the command line to one entry of a fixed subcommand table, and provides the parsing
 * and error helpers that the subcommands share. runCommandLine handles --version, --help, "help
 * <command>" and an empty command itself. Any other command gets the arguments after the program's
 * name, its own name first. A subcommand calls parseSubcommand, which answers --help or a usage
 * error and returns -1 when the subcommand should go on. Exchange and write errors thrown out of a
 * run are caught here and end it with ExitCode::Failure after a message on err.
 */
#include "cli/CommandLine.h"

#include "cli/AddCommand.h"
#include "cli/CheckCommand.h"
#include "cli/DuplicatesCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/ListCommand.h"

#include "app/ProgramInfo.h"
#include "exchange/BookmarkExchangeError.h"
#include "platform/SafeWrite.h"

#include <QCommandLineOption>

namespace lintora {

const char* const CliProgramName = "lintoradesk-cli";

namespace {

struct Subcommand
{
    const char* name;
    const char* summary;
    int (*run)(const QStringList& arguments, CommandOutput& io);
};

// Every subcommand: its name, one line for the program's help, and the function that runs it with
// its own arguments (its name first).
const Subcommand Subcommands[] = {
    {"check", "Checks the links of bookmarks and stores the results in their shortcut files.",
     &runCheckCommand},
    {"list", "Lists bookmarks as the window's list shows them.", &runListCommand},
    {"import", "Imports a bookmark HTML file (as browsers export them) into a folder.", &runImportCommand},
    {"export", "Exports a folder's bookmarks to a bookmark HTML file for the browsers.", &runExportCommand},
    {"add", "Makes a bookmark (a shortcut file) in a folder.", &runAddCommand},
    {"duplicates", "Lists the bookmarks that share their URL with another one.", &runDuplicatesCommand},
};

// Linear search by exact, case-sensitive name. Returns nullptr when nothing matches, including for
// an empty name.
const Subcommand* findSubcommand(const QString& name)
{
    for (const Subcommand& s : Subcommands) {
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

QString programHelp()
{
    QString text = QStringLiteral("Usage: %1 <command> [options] [PATH...]\n\n"
                                  "The command-line companion of LintoraDesk: works on the bookmarks of a "
                                  "favorites folder\n(Internet shortcut files, .URL) with the same rules as "
                                  "the program's window.\nWithout PATH, the favorites folder of the settings "
                                  "file Lintora.ini is used.\n\nCommands:\n")
                       .arg(QLatin1String(CliProgramName));
    // Names are padded to 10 columns so the summaries line up. "duplicates" fills all 10 and keeps
    // only the two-space gap.
    for (const Subcommand& s : Subcommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(s.name).leftJustified(10), QLatin1String(s.summary));
    text += QStringLiteral("\nOptions:\n  -h, --help  Shows this help.\n  --version   Shows the version.\n\n"
                           "'%1 <command> --help' describes a command.\n")
                .arg(QLatin1String(CliProgramName));
    return text;
}

} // namespace

int usageError(CommandOutput& io, const QString& subcommand, const QString& message)
{
    // %1 is used twice, giving for example "lintoradesk-cli list: <message>" followed by "Try
    // 'lintoradesk-cli list --help'.".
    io.say(QStringLiteral("%1 %2: %3\nTry '%1 %2 --help'.\n")
               .arg(QLatin1String(CliProgramName), subcommand, message));
    return ExitCode::Failure;
}

std::optional<RecordFormat> listFormatOption(CommandOutput& io, const QString& subcommand,
                                             const QString& value)
{
    // On an unknown value the usage error is said here, so callers only need to return
    // ExitCode::Failure.
    const std::optional<RecordFormat> format = recordFormatNamed(value);
    if (!format)
        usageError(io, subcommand, QStringLiteral("unknown format '%1' (text, csv or json)").arg(value));
    return format;
}

void sayError(CommandOutput& io, const QString& subcommand, const QString& message)
{
    io.say(QStringLiteral("%1 %2: %3\n").arg(QLatin1String(CliProgramName), subcommand, message));
}

void addPathArguments(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("A folder (with every folder below it) or a .URL file. "
                                                "Default: the favorites folder of Lintora.ini."),
                                 QStringLiteral("[PATH...]"));
}

int parseSubcommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage,
                    const QString& description, CommandOutput& io)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.setApplicationDescription(description);
    // value(0) gives an empty string when arguments is empty, so messages then name no subcommand.
    const QString subcommand = arguments.value(0);
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QLatin1String(CliProgramName)} + arguments.mid(1)))
        return usageError(io, subcommand, parser.errorText());
    if (parser.isSet(help)) {
        // helpText starts with Qt's usage line. mid from the first newline keeps everything after
        // it, newline included.
        QString text = parser.helpText();
        // Qt's usage line names the program only; ours names the subcommand and its arguments.
        text = QStringLiteral("Usage: %1 %2\n").arg(QLatin1String(CliProgramName), usage) +
               text.mid(text.indexOf(QLatin1Char('\n')));
        io.print(text);
        return ExitCode::Success;
    }
    // -1 can never be an exit code here, which is why callers test for a result of 0 or more.
    return -1;
}

int runCommandLine(const QStringList& arguments, CommandOutput& io)
{
    // value(1) is empty when only the program's name was given. That case falls through to the
    // empty-command branch below.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        io.print(QStringLiteral("%1 %2\n").arg(QLatin1String(CliProgramName), QLatin1String(programVersion)));
        return ExitCode::Success;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        io.print(programHelp());
        return ExitCode::Success;
    }
    if (first == QLatin1String("help")) {
        const Subcommand* s = findSubcommand(arguments.value(2));
        if (!s) {
            io.print(programHelp());
            // Plain "help" prints the help and succeeds. "help" followed by an unknown name prints
            // the same help but fails, since arguments then holds more than two entries.
            return arguments.size() > 2 ? ExitCode::Failure : ExitCode::Success;
        }
        // The subcommand gets a made-up argument list so that its own parseSubcommand prints its
        // help.
        return s->run({QLatin1String(s->name), QStringLiteral("--help")}, io);
    }
    if (first.isEmpty()) {
        // No command at all counts as a usage error: the help goes to err and the run fails.
        io.say(programHelp());
        return ExitCode::Failure;
    }
    const Subcommand* s = findSubcommand(first);
    if (!s) {
        io.say(QStringLiteral("%1: unknown command '%2'\nTry '%1 --help'.\n")
                   .arg(QLatin1String(CliProgramName), first));
        return ExitCode::Failure;
    }
    // A file that cannot be read or written ends any subcommand the same way; what was written
    // before stays, as in the window.
    const QString name = QLatin1String(s->name);
    try {
        // mid(1) drops the program's name, so the subcommand sees its own name first, as
        // parseSubcommand expects.
        return s->run(arguments.mid(1), io);
    } catch (const BookmarkExchangeError& e) {
        sayError(io, name, e.message());
    } catch (const WriteError& e) {
        sayError(io, name, e.message());
    }
    // Reached only after one of the two caught errors has been said.
    return ExitCode::Failure;
}

} // namespace lintora
