#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace lintora {

// Reads the program's arguments before the application object exists, so that it needs no display.
// The program opens no files from its command line: -h/--help and -v/--version print to out and end
// the program with 0; any other argument is named on err, which ends the program with 2. Qt's own
// window-system options (-platform, -style, -session, ...) are let through for the application object.
// Returns the exit code when the program is to end, nothing when it is to start.
std::optional<int> handleProgramOptions(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace lintora
