#pragma once

#include "cli/BookmarkPaths.h"
#include "cli/CommandOutput.h"

#include <QString>
#include <optional>

namespace lintora {

// The one folder a subcommand works on: the folder given on its command line, made absolute, else
// the favorites folder of Lintora.ini (from settings when the caller has read them already, else
// read here, only then). Without a folder given and with no favorites folder, says on err why, and
// then gives nothing.
std::optional<QString> targetFolder(const std::optional<QString>& given, const QString& subcommand,
                                    CommandOutput& io, const LoadedSettings* settings = nullptr);

} // namespace lintora
