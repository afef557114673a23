/*
 * Picks the folder a subcommand works on: the folder given, made absolute and clean, else the
 * favorites folder from the caller's settings or from settings read here.
 */
#include "cli/TargetFolder.h"

#include "platform/PathNames.h"

namespace lintora {

std::optional<QString> targetFolder(const std::optional<QString>& given, const QString& subcommand,
                                    CommandOutput& io, const LoadedSettings* settings)
{
    if (given)
        return absoluteCleanPath(*given);
    if (settings)
        return favoritesFolderOf(*settings, subcommand, io);
    return favoritesFolderOf(readCliSettings(), subcommand, io);
}

} // namespace lintora
