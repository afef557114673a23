/*
 * Turns the PATH arguments of a subcommand into the list of shortcut files it works on; with no
 * argument, the favorites folder of the settings is used. collectBookmarkPaths validates every
 * argument before it scans anything, then expands folders and, when several arguments were given,
 * drops repeated paths. favoritesFolderOf reports why the settings give no usable folder. Every
 * refusal is written through io.say and results in nullopt.
 */
#include "cli/BookmarkPaths.h"

#include "app/SettingsFile.h"
#include "cli/CommandLine.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "store/FolderScan.h"

#include <QSet>

namespace lintora {

namespace {

bool isShortcutName(const QString& path)
{
    // The suffix test ignores case, so "Site.url" counts as a shortcut as well as "Site.URL".
    return path.endsWith(QLatin1String(".URL"), Qt::CaseInsensitive);
}

void appendShortcutsBelow(const QString& folder, QStringList& paths)
{
    // The folder tree is gathered first; the shortcuts of all those folders are then appended in
    // that folder order.
    QStringList folders;
    CollectAllFolders(folder, folders);
    CollectShortcuts(folders, paths);
}

} // namespace

LoadedSettings readCliSettings()
{
    return SettingsFile(SettingsFile::defaultPath()).readSettings();
}

std::optional<QString> favoritesFolderOf(const LoadedSettings& settings, const QString& subcommand,
                                         CommandOutput& io)
{
    // The window's fallback to the home folder is no favorites folder for a command: it would
    // check or export the whole home folder.
    if (!settings.favoritesFound) {
        io.say(QStringLiteral("%1 %2: %3\nNo favorites folder: name a folder or set FAVORITES in %4.\n")
                   .arg(QLatin1String(CliProgramName), subcommand, noFavoritesFolderText(),
                        SettingsFile::defaultPath()));
        return std::nullopt;
    }
    // A favorites folder that the settings name but that is missing on disk is refused as well, so
    // no scan starts from a path that is not there.
    if (!directoryExists(settings.settings.FavoritesFolder)) {
        io.say(QStringLiteral("%1 %2: the favorites folder %3 does not exist\n")
                   .arg(QLatin1String(CliProgramName), subcommand,
                        displayFileName(settings.settings.FavoritesFolder)));
        return std::nullopt;
    }
    return settings.settings.FavoritesFolder;
}

std::optional<QStringList> collectBookmarkPaths(const QStringList& pathArguments,
                                                const LoadedSettings& settings, const QString& subcommand,
                                                CommandOutput& io)
{
    QStringList paths;
    if (pathArguments.isEmpty()) {
        const std::optional<QString> favorites = favoritesFolderOf(settings, subcommand, io);
        if (!favorites)
            return std::nullopt;
        appendShortcutsBelow(*favorites, paths);
        return paths;
    }

    // Every argument is checked before anything is collected, so that a mistyped one costs no scan.
    QStringList absolute;
    for (const QString& argument : pathArguments) {
        // The tests and the collection use the converted path, while the messages show the
        // argument as the user typed it.
        const QString path = absoluteCleanPath(argument);
        if (directoryExists(path)) {
            absolute.append(path);
        } else if (fileExists(path) && isShortcutName(path)) {
            absolute.append(path);
        } else if (fileExists(path)) {
            io.say(QStringLiteral("%1 %2: %3 is not a shortcut file (.URL)\n")
                       .arg(QLatin1String(CliProgramName), subcommand, displayFileName(argument)));
            return std::nullopt;
        } else {
            io.say(QStringLiteral("%1 %2: %3: no such file or folder\n")
                       .arg(QLatin1String(CliProgramName), subcommand, displayFileName(argument)));
            return std::nullopt;
        }
    }
    for (const QString& path : absolute) {
        if (directoryExists(path))
            appendShortcutsBelow(path, paths);
        else
            paths.append(path);
    }
    if (absolute.size() > 1) {
        // Overlapping arguments would check a file twice, two writes racing on it.
        QSet<QString> seen;
        QStringList unique;
        // Only the first occurrence of a path is kept, so the order stays the order of first
        // appearance. For example, with a folder A and A/x.URL as arguments, x.URL is listed once,
        // at its place in A's scan.
        for (const QString& path : paths) {
            if (!seen.contains(path)) {
                seen.insert(path);
                unique.append(path);
            }
        }
        paths = unique;
    }
    return paths;
}

std::optional<QStringList> collectBookmarkPaths(const QStringList& pathArguments, const QString& subcommand,
                                                CommandOutput& io)
{
    // When PATH arguments are given, the settings are never consulted, so an empty LoadedSettings
    // is passed and the settings file is not read.
    const LoadedSettings settings = pathArguments.isEmpty() ? readCliSettings() : LoadedSettings();
    return collectBookmarkPaths(pathArguments, settings, subcommand, io);
}

} // namespace lintora
