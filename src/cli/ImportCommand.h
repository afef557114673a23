#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "import FILE [--into FOLDER]": a bookmark HTML file into a folder (the favorites folder of
// Lintora.ini by default), as the window's インポート does it. arguments start with the
// subcommand's name.
int runImportCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
