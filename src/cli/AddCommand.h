#pragma once

#include "cli/CommandOutput.h"

#include <QStringList>

namespace lintora {

// "add URL [--title T] [--comment C] [--into FOLDER]": makes one bookmark, named as the import
// names them, never in place of an existing file (a clash becomes "name (2)").
int runAddCommand(const QStringList& arguments, CommandOutput& io);

} // namespace lintora
