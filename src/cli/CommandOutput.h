#pragma once

#include <QIODevice>
#include <QString>

namespace lintora {

// Where a subcommand writes: its results on out, progress and messages on err.
struct CommandOutput
{
    QIODevice& out;
    QIODevice& err;
    bool errIsTerminal = false; // progress may redraw one line in place
    // SIGINT and SIGTERM interrupt a check run (the program itself; tests interrupt otherwise).
    bool watchSignals = false;

    void print(const QString& text) { out.write(text.toUtf8()); }
    void say(const QString& text) { err.write(text.toUtf8()); }
};

// The exit codes of every subcommand.
namespace ExitCode {
constexpr int Success = 0;       // every checked bookmark is readable (or: done)
constexpr int NotReadable = 1;   // some checked bookmark is not readable
constexpr int Failure = 2;       // a usage error, or a file that could not be read or written
constexpr int Interrupted = 130; // SIGINT or SIGTERM ended the run early
} // namespace ExitCode

} // namespace lintora
