#pragma once

#include "app/Settings.h"

#include <QString>
#include <optional>

namespace lintora {

// Where the favorites search looks: the stand-ins for the Windows directory and the logon name.
struct FavoritesSearchPlaces
{
    QString home;  // the user's home directory
    QString logon; // the user's logon name
};

// The home directory and logon name of the user running the program (homeDirectory, logonName).
FavoritesSearchPlaces userSearchPlaces();

// Looks for the favorites folder: <home>/Favorites, then the Wine prefix's
// <home>/.wine/drive_c/users/<logon>/Favorites. Nothing when neither is a directory.
std::optional<QString> searchFavoritesFolder(const FavoritesSearchPlaces& places);

// What the program says when the search finds no favorites folder.
QString noFavoritesFolderText();

// The settings as read from Lintora.ini. When the file names no favorites folder and the search
// finds none, the home directory stands in for it and favoritesFound is false: whoever reads the
// settings says so (the window in a message box, the command line on standard error).
struct LoadedSettings
{
    AppSettings settings;
    bool favoritesFound = true;
};

// The settings file Lintora.ini: [PARM] and [PROXY] are read when the main window is made, [POS]
// when it is first shown, and all seventeen keys are written when it goes.
class SettingsFile
{
public:
    explicit SettingsFile(QString path, FavoritesSearchPlaces places = userSearchPlaces());

    // The program's Lintora.ini: beside the running executable when one is there (a portable copy),
    // otherwise in the user's configuration folder for the application name, "LintoraDesk"
    // (QStandardPaths::AppConfigLocation: ~/.config/LintoraDesk/Lintora.ini), which the first write
    // creates. An installed program thus never writes beside itself. Needs only the application
    // name to be set, no widgets.
    static QString defaultPath();
    // The same choice between the two folders given.
    static QString choosePath(const QString& executableFolder, const QString& configFolder);

    const QString& path() const { return m_path; }

    // FAVORITES (searching when it is missing or empty), DCACTION, USE, HOST, PORT, in this order.
    LoadedSettings readSettings() const;

    // WIDTH, HEIGHT, TOP, LEFT, TWIDTH, COL1..COL7, each defaulting to the value in current.
    WindowLayout readLayout(const WindowLayout& current) const;

    // Writes FAVORITES, USE, HOST, PORT, DCACTION, then the layout keys, in this order, as one safe
    // write of the whole file (every other line kept), creating the file's folder when it is
    // missing: the file always holds one window's complete settings, however many windows end at
    // once. A write the file system refuses throws WriteError and writes none of them.
    void write(const AppSettings& settings, const WindowLayout& layout) const;

private:
    QString m_path;
    FavoritesSearchPlaces m_places;
};

} // namespace lintora
