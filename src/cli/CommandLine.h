#pragma once

#include "cli/CommandOutput.h"
#include "cli/RecordWriter.h"

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace lintora {

// The program name that every usage line and message of the command line starts with.
extern const char* const CliProgramName;

// Runs "lintoradesk-cli <subcommand> [arguments]": arguments are the whole command line, the
// program's own name first. Returns the exit code.
int runCommandLine(const QStringList& arguments, CommandOutput& io);

// Parses a subcommand's arguments (its name first) with the options already added to parser, and
// answers --help. Returns -1 when the subcommand should go on, else the exit code to end with
// (0 after the help, 2 after a usage error, which has been said on err).
int parseSubcommand(QCommandLineParser& parser, const QStringList& arguments, const QString& usage,
                    const QString& description, CommandOutput& io);

// Says a usage error of a subcommand on err; returns ExitCode::Failure.
int usageError(CommandOutput& io, const QString& subcommand, const QString& message);

// Says "lintoradesk-cli <subcommand>: <message>" on err.
void sayError(CommandOutput& io, const QString& subcommand, const QString& message);

// The record format the --format option names (text, csv or json); nothing, after saying so as a usage
// error, for any other.
std::optional<RecordFormat> listFormatOption(CommandOutput& io, const QString& subcommand,
                                             const QString& value);

// The positional PATH... of the subcommands that take folders and shortcut files (what
// collectBookmarkPaths reads).
void addPathArguments(QCommandLineParser& parser);

} // namespace lintora
