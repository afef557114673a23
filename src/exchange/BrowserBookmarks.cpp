/*
 * Finds a browser's bookmark profile and reads it into the entry list that BookmarkImporter takes.
 * Firefox's places.sqlite is copied with its -wal file into a temporary folder and queried there;
 * Chromium's and Chrome's Bookmarks file is parsed as JSON. Both readers build entries through
 * EntryList, which numbers them in the order they are pushed, so every parent index points to an
 * earlier folder entry, as the importer requires. importBrowserBookmarks builds the importer
 * first, so an unusable target folder throws before the profile is read. It then reads the whole
 * list and feeds it entry by entry until add reports a cancel.
 */
#include "exchange/BrowserBookmarks.h"

#include "exchange/BookmarkExchangeError.h"
#include "platform/BoundedRead.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/UserFolders.h"
#include "store/FolderScan.h"
#include "store/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace lintora {

namespace {

const QString FirefoxDatabase = QStringLiteral("places.sqlite");
const QString ChromiumBookmarks = QStringLiteral("Bookmarks");

// The browsers' own roots that hold bookmarks, under the names a Japanese Firefox or Chrome shows.
const QString OtherBookmarksTitle = QStringLiteral("他のブックマーク");
const QString MobileBookmarksTitle = QStringLiteral("モバイルのブックマーク");

[[noreturn]] void throwUnreadable(const QString& path)
{
    throw BookmarkExchangeError(QStringLiteral("%1 を読み込めません").arg(path));
}

// Gives 0 when the path cannot be stat'ed, so a missing -wal file never outweighs the database's
// own time.
qint64 modifiedTime(const QString& path)
{
    const std::optional<struct stat> st = statPath(path, FollowLinks::Yes);
    return st ? qint64(st->st_mtime) : 0;
}

// ---- Finding profiles --------------------------------------------------------------------------------

QString absoluteEnvironmentFolder(const char* name)
{
    // Only an absolute value counts; an unset, empty or relative one gives an empty string, which
    // the caller replaces with its fallback.
    const QString value = qEnvironmentVariable(name);
    return value.startsWith(QLatin1Char('/')) ? value : QString();
}

// The section names of an INI text, in order.
QList<QByteArray> sectionsOf(const QByteArray& content)
{
    // A line is a section header only when, once trimmed, it starts with [ and ends with ];
    // repeated names are kept, in file order.
    QList<QByteArray> sections;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            sections << line.mid(1, line.size() - 2).trimmed();
    }
    return sections;
}

// The Firefox profile in use under root (a folder holding profiles.ini), with its database.
QString firefoxProfileUnder(const QString& root)
{
    QByteArray ini;
    // No readable profiles.ini means no profile under this root, and the caller moves on to the
    // next root.
    if (!readWholeFile(joinPath(root, QStringLiteral("profiles.ini")), ini))
        return QString();
    // A missing key reads as an empty array, so every test below treats a missing key and an empty
    // one alike.
    const auto value = [&](const QByteArray& section, const char* key) {
        return ini::lookup(ini, section, key).value_or(QByteArray());
    };
    // A path is joined to root only when it is marked relative and does not start with "/".
    const auto folderOf = [&](const QByteArray& path, bool relative) {
        const QString p = decodeFileName(path);
        return relative && !p.startsWith(QLatin1Char('/')) ? joinPath(root, p) : p;
    };
    // Candidates are tried in this order: the profiles that [Install...] sections name, then those
    // marked Default=1, then the rest, each group in file order. The first candidate holding
    // places.sqlite wins, so a named profile without a database falls back to the next one.
    QStringList candidates;
    const QList<QByteArray> sections = sectionsOf(ini);
    // The profile that an installation of Firefox uses; Default=1 only marks what older versions used.
    for (const QByteArray& section : sections) {
        if (section.startsWith("Install") && !value(section, "Default").isEmpty())
            candidates << folderOf(value(section, "Default"), true);
    }
    QStringList marked;
    QStringList others;
    for (const QByteArray& section : sections) {
        if (!section.startsWith("Profile") || value(section, "Path").isEmpty())
            continue;
        // IsRelative counts as set unless it is exactly "0", so a profile without the key is taken
        // as relative to root.
        const QString folder = folderOf(value(section, "Path"), value(section, "IsRelative") != "0");
        (value(section, "Default") == "1" ? marked : others) << folder;
    }
    candidates << marked << others;
    for (const QString& folder : std::as_const(candidates)) {
        if (fileExists(joinPath(folder, FirefoxDatabase)))
            return folder;
    }
    return QString();
}

// ---- Reading Firefox ---------------------------------------------------------------------------------

struct Sqlite3Close
{
    // Deleters for unique_ptr, so that every throwUnreadable below still finalizes the statement
    // and closes the database.
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Sqlite3Finalize
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

QString columnText(sqlite3_stmt* statement, int column)
{
    // A NULL column gives a null QString, as for a folder's url from the LEFT JOIN. The byte count
    // is read after the text, so it describes that UTF-8 text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// One row of moz_bookmarks with its place's address, its times already converted to seconds.
struct PlacesItem
{
    qint64 id = 0;
    int type = 0; // 1 bookmark, 2 folder, 3 separator
    QString title;
    QString url;
    QString guid;
    qint64 added = 0;
    qint64 modified = 0;
};

// Entries in the order of a bookmark HTML file, numbered as the importer numbers them.
class EntryList
{
public:
    std::vector<BookmarkHtmlEntry> entries;

    // Returns the new entry's position in entries, which is the index its children then pass as
    // their parent.
    int folder(int parent, const QString& title, qint64 added, qint64 modified, bool toolbar = false)
    {
        BookmarkHtmlEntry entry;
        entry.kind = BookmarkHtmlEntry::Kind::Folder;
        entry.parent = parent;
        entry.title = title;
        entry.addDate = added;
        entry.lastModified = modified;
        entry.toolbar = toolbar;
        entries.push_back(std::move(entry));
        return int(entries.size()) - 1;
    }

    void bookmark(int parent, const QString& title, const QString& url, qint64 added, qint64 modified)
    {
        BookmarkHtmlEntry entry;
        entry.parent = parent;
        entry.title = title;
        entry.url = url;
        entry.addDate = added;
        entry.lastModified = modified;
        entries.push_back(std::move(entry));
    }

    // A folder made only when something goes into it.
    int lazyFolder(std::optional<int>& made, const QString& title)
    {
        // made keeps the index across calls: the first call adds the folder at the top with no
        // dates, and later calls reuse it.
        if (!made)
            made = folder(-1, title, 0, 0);
        return *made;
    }
};

std::vector<BookmarkHtmlEntry> readFirefox(const QString& profileFolder)
{
    const QString database = joinPath(profileFolder, FirefoxDatabase);
    // Checked before a temporary folder is made, so a missing database fails at once with the
    // unreadable error.
    if (!fileExists(database))
        throwUnreadable(database);
    // A copy, with the write-ahead log that may hold the latest changes: Firefox keeps its database
    // open and locked while it runs, and nothing here may disturb it.
    QTemporaryDir copyFolder;
    if (!copyFolder.isValid())
        throwUnreadable(database);
    const QString copy = copyFolder.filePath(FirefoxDatabase);
    if (!QFile::copy(database, copy))
        throwUnreadable(database);
    // A missing -wal file is no error. When it exists it is copied next to the copy under the name
    // SQLite looks for, the database name plus "-wal".
    const QString wal = database + QStringLiteral("-wal");
    if (fileExists(wal) && !QFile::copy(wal, copy + QStringLiteral("-wal")))
        throwUnreadable(wal);

    sqlite3* raw = nullptr;
    // Only the copy is opened, never the profile's own file.
    const int opened =
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Wrapped before the result is checked, because sqlite3_open_v2 can hand back a handle even
    // when it fails, and that handle must still be closed.
    std::unique_ptr<sqlite3, Sqlite3Close> db(raw);
    if (opened != SQLITE_OK)
        throwUnreadable(database);
    sqlite3_stmt* rawStatement = nullptr;
    // Ordering by parent, then position, gives each folder's children in the order Firefox shows
    // them, with b.id breaking ties. The LEFT JOIN keeps folders and separators, which have no
    // place.
    const char* query = "SELECT b.id, b.type, b.parent, b.title, p.url, b.guid, b.dateAdded, b.lastModified "
                        "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
                        "ORDER BY b.parent, b.position, b.id";
    if (sqlite3_prepare_v2(db.get(), query, -1, &rawStatement, nullptr) != SQLITE_OK)
        throwUnreadable(database);
    std::unique_ptr<sqlite3_stmt, Sqlite3Finalize> statement(rawStatement);
    QHash<qint64, std::vector<PlacesItem>> children;
    QHash<QString, qint64> roots; // guid -> id
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        PlacesItem item;
        item.id = sqlite3_column_int64(statement.get(), 0);
        item.type = sqlite3_column_int(statement.get(), 1);
        const qint64 parent = sqlite3_column_int64(statement.get(), 2);
        item.title = columnText(statement.get(), 3);
        item.url = columnText(statement.get(), 4);
        item.guid = columnText(statement.get(), 5);
        // Microseconds since 1970.
        item.added = sqlite3_column_int64(statement.get(), 6) / 1'000'000;
        item.modified = sqlite3_column_int64(statement.get(), 7) / 1'000'000;
        // The root folders' guids end in "_" (toolbar_____, menu________, unfiled_____,
        // mobile______), and they are looked up by guid below.
        if (item.guid.endsWith(QLatin1Char('_')))
            roots.insert(item.guid, item.id);
        // Rows arrive sorted, so each folder's vector ends up in position order.
        children[parent].push_back(std::move(item));
    }
    // Any end other than SQLITE_DONE means the read failed partway, and nothing half-read is
    // returned.
    if (step != SQLITE_DONE)
        throwUnreadable(database);

    EntryList list;
    // Depth-first: a folder's entry is pushed before its children are visited, so every parent
    // index already exists when a child names it. Separators (type 3) and any other types are
    // skipped.
    std::function<void(qint64, int)> addChildren = [&](qint64 folderId, int parent) {
        for (const PlacesItem& item : children.value(folderId)) {
            if (item.type == 2) {
                addChildren(item.id, list.folder(parent, item.title, item.added, item.modified));
            } else if (item.type == 1 && !item.url.startsWith(QLatin1String("place:"))) {
                // "place:" addresses are Firefox's saved searches of its history, no web address.
                list.bookmark(parent, item.title, item.url, item.added, item.modified);
            }
        }
    };
    // As Firefox exports them: the menu's bookmarks at the top, the toolbar as the toolbar folder,
    // the other and mobile bookmarks in folders of their own.
    if (roots.contains(QStringLiteral("toolbar_____")) &&
        !children.value(roots.value(QStringLiteral("toolbar_____"))).empty())
        addChildren(roots.value(QStringLiteral("toolbar_____")),
                    list.folder(-1, QStringLiteral("ブックマークツールバー"), 0, 0, true));
    // The menu's children get parent -1, so they land directly in the imported folder, after the
    // toolbar folder.
    if (roots.contains(QStringLiteral("menu________")))
        addChildren(roots.value(QStringLiteral("menu________")), -1);
    for (const auto& [guid, title] : {std::pair{QStringLiteral("unfiled_____"), OtherBookmarksTitle},
                                      std::pair{QStringLiteral("mobile______"), MobileBookmarksTitle}}) {
        // Each of these roots gets a folder with the Japanese title only when it holds something,
        // so an empty root adds no empty folder.
        if (roots.contains(guid) && !children.value(roots.value(guid)).empty())
            addChildren(roots.value(guid), list.folder(-1, title, 0, 0));
    }
    return std::move(list.entries);
}

// ---- Reading Chromium and Chrome ---------------------------------------------------------------------

// Chromium's times are microseconds since 1601 (as Windows counts), in a string.
qint64 chromiumSeconds(const QJsonValue& value)
{
    // A value that is not a number, or a time no later than 1970, gives 0. For example,
    // "13300000000000000" is 13,300,000,000 seconds after 1601; minus 11,644,473,600 that is
    // 1,655,526,400 seconds since 1970.
    bool ok = false;
    const qint64 micro = value.toString().toLongLong(&ok);
    const qint64 seconds = micro / 1'000'000 - 11'644'473'600LL;
    return ok && seconds > 0 ? seconds : 0;
}

void addChromiumChildren(EntryList& list, const QJsonObject& folder, int parent)
{
    // A node without a children array yields nothing, and nodes of any type other than folder or
    // url are skipped.
    for (const QJsonValue& value : folder.value(QStringLiteral("children")).toArray()) {
        const QJsonObject node = value.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        const qint64 added = chromiumSeconds(node.value(QStringLiteral("date_added")));
        if (type == QLatin1String("folder")) {
            const int index = list.folder(parent, name, added,
                                          chromiumSeconds(node.value(QStringLiteral("date_modified"))));
            addChromiumChildren(list, node, index);
        } else if (type == QLatin1String("url")) {
            // Only date_added is read for a bookmark, so its last-change time is 0.
            list.bookmark(parent, name, node.value(QStringLiteral("url")).toString(), added, 0);
        }
    }
}

std::vector<BookmarkHtmlEntry> readChromium(const QString& profileFolder)
{
    const QString file = joinPath(profileFolder, ChromiumBookmarks);
    QByteArray bytes;
    bool truncated = false;
    // qsizetype(256) << 20 caps the read at 268,435,456 bytes. A file cut short by that cap counts
    // as unreadable instead of being parsed in part.
    if (!readWholeFile(file, bytes, &truncated, qsizetype(256) << 20) || truncated)
        throwUnreadable(file);
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // With broken JSON, roots comes out empty; a parse error or a missing or empty roots object
    // throws the same error.
    const QJsonObject roots = json.object().value(QStringLiteral("roots")).toObject();
    if (error.error != QJsonParseError::NoError || roots.isEmpty())
        throwUnreadable(file);
    EntryList list;
    // As Chromium exports them: the bookmarks bar as the toolbar folder, the other bookmarks at the
    // top, the mobile ones in a folder of their own.
    const QJsonObject bar = roots.value(QStringLiteral("bookmark_bar")).toObject();
    // The bar becomes the toolbar folder under the name and dates the browser stored for it, and
    // only when it has children.
    if (!bar.value(QStringLiteral("children")).toArray().isEmpty())
        addChromiumChildren(list, bar,
                            list.folder(-1, bar.value(QStringLiteral("name")).toString(),
                                        chromiumSeconds(bar.value(QStringLiteral("date_added"))),
                                        chromiumSeconds(bar.value(QStringLiteral("date_modified"))), true));
    // The other bookmarks get no folder of their own: they go straight into the imported folder.
    addChromiumChildren(list, roots.value(QStringLiteral("other")).toObject(), -1);
    const QJsonObject synced = roots.value(QStringLiteral("synced")).toObject();
    if (!synced.value(QStringLiteral("children")).toArray().isEmpty())
        addChromiumChildren(list, synced, list.folder(-1, MobileBookmarksTitle, 0, 0));
    return std::move(list.entries);
}

} // namespace

std::optional<Browser> browserNamed(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("firefox"))
        return Browser::Firefox;
    if (n == QLatin1String("chromium"))
        return Browser::Chromium;
    if (n == QLatin1String("chrome"))
        return Browser::Chrome;
    return std::nullopt;
}

QString browserTitle(Browser browser)
{
    switch (browser) {
    case Browser::Firefox:
        return QStringLiteral("Firefox");
    case Browser::Chromium:
        return QStringLiteral("Chromium");
    case Browser::Chrome:
        return QStringLiteral("Google Chrome");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

std::optional<BrowserProfile> findBrowserProfile(Browser browser, const QString& home,
                                                 const QString& configHome)
{
    if (browser == Browser::Firefox) {
        QString best;
        // Starts below 0 so that a found profile wins even when neither of its files could be
        // stat'ed (time 0).
        qint64 bestTime = -1;
        // configHome's folder is tried first. Only a strictly later time replaces best, so when
        // both roots have equal times the configHome profile is kept.
        for (const QString& root : {joinPath(configHome, QStringLiteral("mozilla/firefox")),
                                    joinPath(home, QStringLiteral(".mozilla/firefox"))}) {
            const QString profile = firefoxProfileUnder(root);
            if (profile.isEmpty())
                continue;
            const QString database = joinPath(profile, FirefoxDatabase);
            // The later of the database's and its -wal file's times, so a profile whose log
            // changed last counts as the one used last.
            const qint64 time =
                std::max(modifiedTime(database), modifiedTime(database + QStringLiteral("-wal")));
            if (time > bestTime) {
                best = profile;
                bestTime = time;
            }
        }
        if (best.isEmpty())
            return std::nullopt;
        return BrowserProfile{browser, best};
    }
    // Chromium and Chrome: only the Default profile is looked at, and only when it has a Bookmarks
    // file.
    const QString folder =
        joinPath(configHome, browser == Browser::Chromium ? QStringLiteral("chromium/Default")
                                                          : QStringLiteral("google-chrome/Default"));
    if (!fileExists(joinPath(folder, ChromiumBookmarks)))
        return std::nullopt;
    return BrowserProfile{browser, folder};
}

std::optional<BrowserProfile> findBrowserProfile(Browser browser)
{
    QString home = absoluteEnvironmentFolder("HOME");
    if (home.isEmpty())
        home = homeDirectory();
    QString configHome = absoluteEnvironmentFolder("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = joinPath(home, QStringLiteral(".config"));
    return findBrowserProfile(browser, home, configHome);
}

std::vector<BrowserProfile> foundBrowserProfiles()
{
    std::vector<BrowserProfile> found;
    // The order of this list is the order of the result.
    for (const Browser browser : {Browser::Firefox, Browser::Chromium, Browser::Chrome}) {
        if (const std::optional<BrowserProfile> profile = findBrowserProfile(browser))
            found.push_back(*profile);
    }
    return found;
}

ImportSummary importBrowserBookmarks(const BrowserProfile& profile, const QString& intoFolder,
                                     ExchangeControl* control)
{
    // Built before reading, so a missing or unwritable intoFolder throws before the profile is
    // touched. The whole profile is read before any entry is made, so an unreadable profile
    // creates nothing.
    BookmarkImporter importer(intoFolder, control);
    const std::vector<BookmarkHtmlEntry> entries =
        profile.browser == Browser::Firefox ? readFirefox(profile.folder) : readChromium(profile.folder);
    for (const BookmarkHtmlEntry& entry : entries) {
        // add returns false once a cancel is asked for. finish still runs, setting the dates of
        // the folders made so far and giving the counts.
        if (!importer.add(entry))
            break;
    }
    return importer.finish();
}

} // namespace lintora
