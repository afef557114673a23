#pragma once

#include "app/SettingsFile.h"
#include "cli/CommandOutput.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lintora {

// The settings of Lintora.ini as the program reads them (SettingsFile::defaultPath()), saying
// nothing: a favorites folder the search did not find is said only where one is needed.
LoadedSettings readCliSettings();

// The favorites folder of the settings, for a subcommand given no folder. Says on err why there is
// none (no favorites folder found, or it does not exist), and then gives nothing.
std::optional<QString> favoritesFolderOf(const LoadedSettings& settings, const QString& subcommand,
                                         CommandOutput& io);

// The shortcut files that the PATH arguments name, in the order of the window's "全て表示" for
// each: a folder gives its own shortcuts and those of every folder below it that the folder rule
// takes (breadth first), a .URL file gives itself. Without PATH, the favorites folder of the
// settings. A file named twice is taken once. Says on err what cannot be used, and then gives
// nothing.
std::optional<QStringList> collectBookmarkPaths(const QStringList& pathArguments,
                                                const LoadedSettings& settings, const QString& subcommand,
                                                CommandOutput& io);
// The same, reading the settings only when no PATH is given.
std::optional<QStringList> collectBookmarkPaths(const QStringList& pathArguments, const QString& subcommand,
                                                CommandOutput& io);

} // namespace lintora
