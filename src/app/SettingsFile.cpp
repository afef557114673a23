#include "app/SettingsFile.h"

#include "platform/FileStatus.h"
#include "platform/SafeWrite.h"
#include "platform/UserFolders.h"
#include "store/FolderScan.h"
#include "store/IniFile.h"

#include <QStandardPaths>
#include <iterator>
#include <vector>

namespace lintora {

namespace {

const QString Parm = QStringLiteral("PARM");
const QString Proxy = QStringLiteral("PROXY");
const QString Pos = QStringLiteral("POS");
const QString FileName = QStringLiteral("Lintora.ini");

// A favorites folder may lie deeper than the 2047 bytes that every other value is read to: its path
// is read to 32767 bytes, far beyond the 4095 bytes that one system call takes.
constexpr qsizetype FolderPathMaxBytes = 32767;

QString columnKey(int index)
{
    return QStringLiteral("COL%1").arg(index + 1);
}

// The keys written at the end of a run, in the order they are written: a file written from scratch
// has its sections and keys in this order, and a key added here goes to the end of its section.
struct WrittenKey
{
    const char* section;
    const char* key;
    QString (*value)(const AppSettings& s, const WindowLayout& l);
};

QString number(int value)
{
    return QString::number(value);
}

const WrittenKey WrittenKeys[] = {
    {"PARM", "FAVORITES", [](const AppSettings& s, const WindowLayout&) { return s.FavoritesFolder; }},
    {"PROXY", "USE", [](const AppSettings& s, const WindowLayout&) { return number(s.UseProxy ? 1 : 0); }},
    {"PROXY", "HOST", [](const AppSettings& s, const WindowLayout&) { return s.ProxyHost; }},
    {"PROXY", "PORT", [](const AppSettings& s, const WindowLayout&) { return number(s.ProxyPort); }},
    {"PARM", "DCACTION",
     [](const AppSettings& s, const WindowLayout&) { return number(s.DoubleClickAction); }},
    {"POS", "WIDTH", [](const AppSettings&, const WindowLayout& l) { return number(l.width); }},
    {"POS", "HEIGHT", [](const AppSettings&, const WindowLayout& l) { return number(l.height); }},
    {"POS", "TOP", [](const AppSettings&, const WindowLayout& l) { return number(l.top); }},
    {"POS", "LEFT", [](const AppSettings&, const WindowLayout& l) { return number(l.left); }},
    {"POS", "TWIDTH", [](const AppSettings&, const WindowLayout& l) { return number(l.treeWidth); }},
    {"POS", "COL1", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[0]); }},
    {"POS", "COL2", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[1]); }},
    {"POS", "COL3", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[2]); }},
    {"POS", "COL4", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[3]); }},
    {"POS", "COL5", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[4]); }},
    {"POS", "COL6", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[5]); }},
    {"POS", "COL7", [](const AppSettings&, const WindowLayout& l) { return number(l.columnWidths[6]); }},
    // After the seventeen keys of the design, so that their order stays as it was.
    {"PARM", "FASTCHECK",
     [](const AppSettings& s, const WindowLayout&) { return number(s.FastCheck ? 1 : 0); }},
};

// Booleans are stored as integers: any number but 0 is true, and a word keeps the default.
bool readFlag(const IniFile& ini, const QString& section, const QString& key, bool defaultValue)
{
    return ini.readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace

FavoritesSearchPlaces userSearchPlaces()
{
    return {homeDirectory(), logonName()};
}

std::optional<QString> searchFavoritesFolder(const FavoritesSearchPlaces& places)
{
    const QString own = joinPath(places.home, QStringLiteral("Favorites"));
    if (directoryExists(own))
        return own;
    const QString wine =
        places.home + QStringLiteral("/.wine/drive_c/users/") + places.logon + QStringLiteral("/Favorites");
    if (!places.logon.isEmpty() && directoryExists(wine))
        return wine;
    return std::nullopt;
}

QString noFavoritesFolderText()
{
    return QStringLiteral("お気に入りフォルダを設定して下さい");
}

SettingsFile::SettingsFile(QString path, FavoritesSearchPlaces places)
    : m_path(std::move(path)), m_places(std::move(places))
{
}

QString SettingsFile::defaultPath()
{
    return choosePath(executableFolder(),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString SettingsFile::choosePath(const QString& executableFolder, const QString& configFolder)
{
    const QString beside = joinPath(executableFolder, FileName);
    return fileExists(beside) ? beside : joinPath(configFolder, FileName);
}

LoadedSettings SettingsFile::readSettings() const
{
    const IniFile ini(m_path, WriteMode::CreateOrReplace, IniTextEncoding::Cp932OrUtf8);
    LoadedSettings loaded;
    AppSettings& s = loaded.settings;
    s.FavoritesFolder = ini.readString(Parm, QStringLiteral("FAVORITES"), QString(), FolderPathMaxBytes);
    if (s.FavoritesFolder.isEmpty()) {
        const std::optional<QString> found = searchFavoritesFolder(m_places);
        // Without a favorites folder the home directory serves for the run, and is saved at the end.
        loaded.favoritesFound = found.has_value();
        s.FavoritesFolder = found.value_or(m_places.home);
    }
    s.DoubleClickAction = ini.readInteger(Parm, QStringLiteral("DCACTION"), 1);
    s.UseProxy = readFlag(ini, Proxy, QStringLiteral("USE"), false);
    s.ProxyHost = ini.readString(Proxy, QStringLiteral("HOST"), QString());
    s.ProxyPort = ini.readInteger(Proxy, QStringLiteral("PORT"), 0);
    s.FastCheck = readFlag(ini, Parm, QStringLiteral("FASTCHECK"), false);
    return loaded;
}

WindowLayout SettingsFile::readLayout(const WindowLayout& current) const
{
    const IniFile ini(m_path);
    WindowLayout l;
    l.width = ini.readInteger(Pos, QStringLiteral("WIDTH"), current.width);
    l.height = ini.readInteger(Pos, QStringLiteral("HEIGHT"), current.height);
    l.top = ini.readInteger(Pos, QStringLiteral("TOP"), current.top);
    l.left = ini.readInteger(Pos, QStringLiteral("LEFT"), current.left);
    l.treeWidth = ini.readInteger(Pos, QStringLiteral("TWIDTH"), current.treeWidth);
    for (int i = 0; i < ListColumn::Count; ++i)
        l.columnWidths[i] = ini.readInteger(Pos, columnKey(i), current.columnWidths[i]);
    return l;
}

void SettingsFile::write(const AppSettings& s, const WindowLayout& l) const
{
    // The configuration folder comes into being with its first settings file.
    if (const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/')); slash > 0)
        makeFolders(m_path.left(slash));
    std::vector<IniEntry> entries;
    entries.reserve(std::size(WrittenKeys));
    for (const WrittenKey& k : WrittenKeys)
        entries.push_back({QLatin1String(k.section), QLatin1String(k.key), k.value(s, l)});
    IniFile(m_path, WriteMode::CreateOrReplace, IniTextEncoding::Cp932OrUtf8).write(entries);
}

} // namespace lintora
