// The favorites folder of the settings, for a subcommand given no folder: used when it is there,
// otherwise the reason said on standard error.

#include "cli/BookmarkPaths.h"
#include "TempFavorites.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

TEST(CliFavoritesFolder, IsUsedWhenThereElseTheReasonIsSaidOnStandardError)
{
    TempFavorites favorites;
    const QString missing = favorites.scratch() + QStringLiteral("/gone");
    struct Case
    {
        const char* name;
        QString folder;
        bool found;
        QString said; // empty: the folder is used
    };
    const Case cases[] = {
        {"found", favorites.root(), true, QString()},
        // The search found none: the home folder that stands in for the window is not taken.
        {"not found", favorites.root(), false,
         QStringLiteral(
             "lintoradesk-cli list: お気に入りフォルダを設定して下さい\nNo favorites folder: name a "
             "folder or set FAVORITES in %1.\n")
             .arg(SettingsFile::defaultPath())},
        {"named but missing", missing, true,
         QStringLiteral("lintoradesk-cli list: the favorites folder %1 does not exist\n").arg(missing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedSettings settings;
        settings.settings.FavoritesFolder = c.folder;
        settings.favoritesFound = c.found;
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        CommandOutput io{out, err};
        const std::optional<QString> folder = favoritesFolderOf(settings, QStringLiteral("list"), io);
        EXPECT_EQ(folder, c.said.isEmpty() ? std::optional<QString>(c.folder) : std::nullopt);
        EXPECT_EQ(QString::fromUtf8(err.data()).toStdString(), c.said.toStdString());
        EXPECT_TRUE(out.data().isEmpty());
    }
}

} // namespace
} // namespace lintora::test
