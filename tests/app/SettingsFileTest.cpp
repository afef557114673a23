// The settings file Lintora.ini: reading rules, the favorites search and the bytes written at the end.

#include "app/SettingsFile.h"
#include "TempFavorites.h"
#include "platform/BoundedRead.h"
#include "platform/FileName.h"
#include "platform/SafeWrite.h"
#include "platform/UserFolders.h"
#include "store/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lintora;
using lintora::test::TempFavorites;

namespace {

// Each test gets a new TempFavorites, whose scratch folder holds Lintora.ini and the Favorites
// folder that fav.root() names, so the search finds that folder.
class SettingsFileTest : public ::testing::Test
{
protected:
    QString iniPath() const { return fav.scratch() + QStringLiteral("/Lintora.ini"); }
    // The search looks in the temporary directory, which holds "Favorites".
    SettingsFile settingsFile() const
    {
        // The search places are a home folder and a user name, the same pair the search test below
        // builds.
        return SettingsFile(iniPath(), {fav.scratch(), QStringLiteral("taro")});
    }
    // Replaces the file with exactly these bytes, since WriteOnly truncates; a failed ASSERT here
    // only leaves this helper, not the calling test.
    void writeIni(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TempFavorites fav;
};

TEST_F(SettingsFileTest, ReadsEachKeyByItsRules)
{
    struct Case
    {
        const char* name;
        QByteArray ini;
        QString favorites; // "<found>" for the folder found by the search
        int doubleClick;
        bool useProxy;
        QString host;
        int port;
    };
    const QString found = QStringLiteral("<found>");
    // Defaults are DCACTION 1, USE false, HOST empty and PORT 0. 0x1F90 and 0X1f90 are both 4096 +
    // 15*256 + 9*16 = 8080; a word leaves the default; USE counts 2 as true; a DCACTION of 0 is
    // kept, not taken as absent; an empty FAVORITES counts as absent, so the search runs.
    const Case cases[] = {
        {"no keys: defaults and the search", "", found, 1, false, "", 0},
        {"plain values",
         "[PARM]\r\nFAVORITES=/srv/"
         "fav\r\nDCACTION=2\r\n[PROXY]\r\nUSE=1\r\nHOST=proxy.local\r\nPORT=3128\r\n",
         "/srv/fav", 2, true, "proxy.local", 3128},
        {"hexadecimal port", "[PROXY]\r\nPORT=0x1F90\r\n", found, 1, false, "", 8080},
        {"capital X", "[PROXY]\r\nPORT=0X1f90\r\n", found, 1, false, "", 8080},
        {"USE of 2 is true", "[PROXY]\r\nUSE=2\r\n", found, 1, true, "", 0},
        {"a word keeps the defaults", "[PARM]\r\nDCACTION=often\r\n[PROXY]\r\nUSE=yes\r\nPORT=eighty\r\n",
         found, 1, false, "", 0},
        {"DCACTION of 0 stays 0", "[PARM]\r\nDCACTION=0\r\n", found, 0, false, "", 0},
        {"an empty FAVORITES searches", "[PARM]\r\nFAVORITES=\r\n", found, 1, false, "", 0},
        {"names match in any letter case", "[parm]\r\nfavorites=/srv/x\r\n[Proxy]\r\nHost=h\r\n", "/srv/x", 1,
         false, "h", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole file, so no key of an earlier case is left over.
        writeIni(c.ini);
        const LoadedSettings loaded = settingsFile().readSettings();
        const AppSettings& s = loaded.settings;
        // Found in every case: either the file names a folder or the search finds the scratch
        // Favorites.
        EXPECT_TRUE(loaded.favoritesFound);
        EXPECT_EQ(s.FavoritesFolder, c.favorites == found ? fav.root() : c.favorites);
        EXPECT_EQ(s.DoubleClickAction, c.doubleClick);
        EXPECT_EQ(s.UseProxy, c.useProxy);
        EXPECT_EQ(s.ProxyHost, c.host);
        EXPECT_EQ(s.ProxyPort, c.port);
    }
}

TEST_F(SettingsFileTest, LayoutKeysDefaultToTheCurrentValues)
{
    // WIDTH 0x320 reads as 800, TOP keeps its minus sign, COL3 is no number, and HEIGHT is absent,
    // so it keeps the 500 passed in.
    writeIni("[POS]\r\nWIDTH=0x320\r\nTOP=-40\r\nCOL3=wide\r\nCOL7=200\r\n");
    WindowLayout current;
    current.height = 500;
    const WindowLayout l = settingsFile().readLayout(current);
    EXPECT_EQ(l.width, 800);
    EXPECT_EQ(l.height, 500);
    EXPECT_EQ(l.top, -40);
    // Keys absent from the file keep the values of the WindowLayout passed in, here its defaults:
    // LEFT 191 and TWIDTH 150.
    EXPECT_EQ(l.left, 191);
    EXPECT_EQ(l.treeWidth, 150);
    // COLn sets column n-1: COL3 would set index 2, which stays at its 90, and COL7 sets index 6
    // to 200.
    EXPECT_EQ(l.columnWidths, (std::array<int, 7>{91, 90, 90, 50, 50, 90, 200}));
}

TEST_F(SettingsFileTest, AFreshFileHasTheSectionsAndKeysInTheirOrder)
{
    AppSettings s;
    s.FavoritesFolder = QStringLiteral("/home/taro/お気に入り");
    s.DoubleClickAction = 2;
    s.UseProxy = true;
    s.ProxyHost = QStringLiteral("proxy.local");
    s.ProxyPort = 8080;
    s.FastCheck = true;
    WindowLayout l;
    l.left = -1200;
    settingsFile().write(s, l);
    // A file that does not exist yet gets PARM, PROXY and POS in that order; the Japanese folder
    // name has a CP932 form, so it is written in CP932 with no byte-order mark, and the sizes
    // other than LEFT are the WindowLayout defaults.
    EXPECT_EQ(
        TempFavorites::readBytes(iniPath()),
        QByteArray("[PARM]\r\nFAVORITES=/home/taro/\x82\xa8\x8b\x43\x82\xc9\x93\xfc\x82\xe8\r\nDCACTION=2\r\n"
                   "FASTCHECK=1\r\n[PROXY]\r\nUSE=1\r\nHOST=proxy.local\r\nPORT=8080\r\n"
                   "[POS]\r\nWIDTH=600\r\nHEIGHT=440\r\nTOP=133\r\nLEFT=-1200\r\nTWIDTH=150\r\n"
                   "COL1=91\r\nCOL2=90\r\nCOL3=90\r\nCOL4=50\r\nCOL5=50\r\nCOL6=90\r\nCOL7=90\r\n"));
    // FASTCHECK=1 reads back as true.
    EXPECT_TRUE(settingsFile().readSettings().settings.FastCheck);
}

TEST_F(SettingsFileTest, RewritingKeepsTheFileOrderAndNormalisesValues)
{
    // A comment line, PROXY before PARM, a hexadecimal PORT, a USE of 2 and a key the program does
    // not know.
    writeIni("; mine\r\n[PROXY]\r\nPORT=0x1F90\r\nUSE=2\r\n[PARM]\r\nDCACTION=0\r\nOTHER=kept\r\n");
    const AppSettings s = settingsFile().readSettings().settings;
    settingsFile().write(s, WindowLayout{});
    // Keys already present are rewritten in place with normalised values (0x1F90 becomes 8080,
    // USE=2 becomes 1); HOST is added at the end of PROXY, FAVORITES and FASTCHECK after OTHER at
    // the end of PARM, and POS as a new section at the end. FAVORITES is the searched folder,
    // since the file named none.
    EXPECT_EQ(
        TempFavorites::readBytes(iniPath()),
        "; "
        "mine\r\n[PROXY]\r\nPORT=8080\r\nUSE=1\r\nHOST=\r\n[PARM]\r\nDCACTION=0\r\nOTHER=kept\r\nFAVORITES=" +
            fav.root().toUtf8() +
            "\r\nFASTCHECK=0\r\n[POS]\r\nWIDTH=600\r\nHEIGHT=440\r\nTOP=133\r\nLEFT=191\r\nTWIDTH=150\r\n"
            "COL1=91\r\nCOL2=90\r\nCOL3=90\r\nCOL4=50\r\nCOL5=50\r\nCOL6=90\r\nCOL7=90\r\n");
}

TEST_F(SettingsFileTest, ARefusedWriteWritesNoKey)
{
    const QByteArray before = "[PARM]\r\nFAVORITES=/old\r\n";
    writeIni(before);
    // The write then throws, and the file keeps every byte, so neither FAVORITES nor any other key
    // got in.
    TempFavorites::makeReadOnly(iniPath());
    AppSettings s;
    s.FavoritesFolder = QStringLiteral("/new");
    try {
        settingsFile().write(s, WindowLayout{});
        FAIL() << "the write went through";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.message(), iniPath() + QStringLiteral(" に書き込めません"));
    }
    EXPECT_EQ(TempFavorites::readBytes(iniPath()), before);
}

// A settings file far beyond the read bound (2 GiB, sparse): read from its first part, and never cut
// down to it by the write at the end of the run.
TEST_F(SettingsFileTest, AHugeFileIsReadInPartAndNeverRewritten)
{
    writeIni("[PARM]\r\nFAVORITES=/far\r\n[POS]\r\nWIDTH=640\r\n");
    // Grows the file to 2 GiB without writing data, so the keys stay in its first bytes.
    ASSERT_EQ(::truncate(QFile::encodeName(iniPath()).constData(), off_t(2) << 30), 0);
    // Reads take only the file's first part, which holds both keys, so both come back.
    EXPECT_EQ(settingsFile().readSettings().settings.FavoritesFolder, QStringLiteral("/far"));
    EXPECT_EQ(settingsFile().readLayout(WindowLayout{}).width, 640);
    // The write is refused because the file is larger than the read bound; a write built from the
    // part that was read would cut the file down to that part.
    try {
        settingsFile().write(AppSettings{}, WindowLayout{});
        FAIL() << "the write went through";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.message(), iniPath() + QStringLiteral(" に書き込めません"));
    }
    EXPECT_EQ(QFileInfo(iniPath()).size(), qint64(2) << 30);
}

TEST_F(SettingsFileTest, TheSearchTriesHomeThenTheWinePrefixThenGivesUp)
{
    QTemporaryDir home;
    const QString wine = home.path() + QStringLiteral("/.wine/drive_c/users/taro/Favorites");
    const FavoritesSearchPlaces places{home.path(), QStringLiteral("taro")};

    // An empty home folder: neither place exists, so the search finds nothing.
    EXPECT_EQ(searchFavoritesFolder(places), std::nullopt);
    // The settings then fall back to the home folder and say that none was found, for the reader to
    // tell the user.
    const LoadedSettings loaded = SettingsFile(iniPath(), places).readSettings();
    EXPECT_FALSE(loaded.favoritesFound);
    EXPECT_EQ(loaded.settings.FavoritesFolder, home.path());

    // With only the Wine prefix's folder for this user name the search gives that folder; once
    // home/Favorites exists too, the home folder's wins.
    QDir().mkpath(wine);
    EXPECT_EQ(searchFavoritesFolder(places), wine);
    QDir().mkpath(home.path() + QStringLiteral("/Favorites"));
    EXPECT_EQ(searchFavoritesFolder(places), home.path() + QStringLiteral("/Favorites"));
}

TEST_F(SettingsFileTest, AFolderNamedInTheFileIsTakenUnchecked)
{
    // The named folder does not exist yet is taken and reported as found; only the search looks at
    // the disk.
    writeIni("[PARM]\r\nFAVORITES=/no/such/folder\r\n");
    const LoadedSettings loaded = settingsFile().readSettings();
    EXPECT_EQ(loaded.settings.FavoritesFolder, QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(loaded.favoritesFound);
}

TEST_F(SettingsFileTest, AFileBesideTheExecutableIsUsedElseTheUsersConfigurationFolder)
{
    const QString program = fav.scratch() + QStringLiteral("/bin");
    const QString config = fav.scratch() + QStringLiteral("/config/LintoraDesk");
    ASSERT_TRUE(QDir().mkpath(program));
    // No Lintora.ini beside the program: the configuration folder's path, though that folder does
    // not exist yet.
    EXPECT_EQ(SettingsFile::choosePath(program, config), config + QStringLiteral("/Lintora.ini"));
    // A folder of that name is not a settings file.
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Lintora.ini")));
    EXPECT_EQ(SettingsFile::choosePath(program, config), config + QStringLiteral("/Lintora.ini"));
    ASSERT_TRUE(QDir(program).rmdir(QStringLiteral("Lintora.ini")));
    // An empty regular file is enough to make the program folder's path win.
    QFile beside(program + QStringLiteral("/Lintora.ini"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(SettingsFile::choosePath(program, config), program + QStringLiteral("/Lintora.ini"));
}

TEST_F(SettingsFileTest, TheProgramsFileIsInTheConfigurationFolderNamedAfterTheApplication)
{
    // The tests' folder holds no Lintora.ini, as an installed program's folder does not.
    ASSERT_FALSE(QFile::exists(executableFolder() + QStringLiteral("/Lintora.ini")));
    EXPECT_EQ(SettingsFile::defaultPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/LintoraDesk/Lintora.ini"));
}

TEST_F(SettingsFileTest, TheFirstWriteCreatesTheFilesFolder)
{
    const QString folder = fav.scratch() + QStringLiteral("/config/LintoraDesk");
    // Neither configuration folder exists; the write creates both levels before writing the file.
    SettingsFile(folder + QStringLiteral("/Lintora.ini"), {fav.scratch(), QStringLiteral("taro")})
        .write(AppSettings{}, WindowLayout{});
    QByteArray bytes;
    ASSERT_TRUE(readWholeFile(folder + QStringLiteral("/Lintora.ini"), bytes));
    EXPECT_TRUE(bytes.startsWith("[PARM]\r\n"));
}

} // namespace

TEST_F(SettingsFileTest, FolderPathsOutsideCp932MakeTheFileUtf8AndReadBackExactly)
{
    // "/home/josé/" is 11 characters but 12 bytes, é taking two, so with 2188 more the path is
    // 2200 bytes, above MaxValueBytes (2047); reading it back whole shows the folder is not cut at
    // that bound.
    const QString longPath = QStringLiteral("/home/josé/") + QString(2188, QLatin1Char('d'));
    const QString paths[] = {
        QStringLiteral("/home/josé/Favorites"),
        QStringLiteral("/home/müller/Favorites"),
        QString::fromUtf8("/home/taro/😀 Favorites"),
        // A folder whose name kept its Shift-JIS bytes: written as those bytes.
        decodeFileName(QByteArray("/home/taro/\x82\xa8\x8b\x43\x82\xc9\x93\xfc\x82\xe8")),
        longPath,
    };
    ASSERT_EQ(encodeFileName(longPath).size(), 2200);
    for (const QString& path : paths) {
        // Each path starts from no file, since a file once turned UTF-8 stays so and would hide
        // what this path does.
        QFile::remove(iniPath());
        AppSettings s;
        s.FavoritesFolder = path;
        s.ProxyHost = QStringLiteral("ü.example");
        settingsFile().write(s, WindowLayout{});
        const QByteArray written = TempFavorites::readBytes(iniPath());
        // The file starts with the byte-order mark, and FAVORITES holds exactly encodeFileName's
        // bytes for the path, so the kept Shift-JIS bytes go out unchanged while HOST is written
        // in UTF-8.
        EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF[PARM]\r\nFAVORITES=" + encodeFileName(path) + "\r\n"))
            << written.left(80).toHex().constData();
        EXPECT_TRUE(written.contains("\r\nHOST=\xC3\xBC.example\r\n"));
        const AppSettings back = settingsFile().readSettings().settings;
        EXPECT_EQ(back.FavoritesFolder, path);
        EXPECT_EQ(back.ProxyHost, s.ProxyHost);
        // Written again as read: not a byte changes.
        settingsFile().write(back, WindowLayout{});
        EXPECT_EQ(TempFavorites::readBytes(iniPath()), written);
    }
}

TEST_F(SettingsFileTest, OlderCp932FilesReadAsBeforeAndStayCp932UntilAValueNeedsMore)
{
    // "お気に入り" and a comment "メモ" in Shift-JIS, as earlier versions and Windows wrote them.
    const QByteArray older =
        "; \x83\x81\x83\x82\r\n[PARM]\r\nFAVORITES=/home/taro/\x82\xa8\x8b\x43\x82\xc9\x93\xfc\x82\xe8\r\n";
    // The older file has no byte-order mark, so it is read as CP932 and the folder comes back in
    // Unicode.
    writeIni(older);
    AppSettings s = settingsFile().readSettings().settings;
    EXPECT_EQ(s.FavoritesFolder, QStringLiteral("/home/taro/お気に入り"));
    settingsFile().write(s, WindowLayout{});
    // The write keeps every older byte and only adds the missing DCACTION after FAVORITES, still
    // in CP932.
    EXPECT_TRUE(TempFavorites::readBytes(iniPath()).startsWith(older + "DCACTION=1\r\n"));

    // A long folder path in plain characters keeps the file as it was too, and is read whole.
    s.FavoritesFolder = QStringLiteral("/home/taro/") + QString(2189, QLatin1Char('x'));
    settingsFile().write(s, WindowLayout{});
    EXPECT_FALSE(TempFavorites::readBytes(iniPath()).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(settingsFile().readSettings().settings.FavoritesFolder, s.FavoritesFolder);

    // The first value without a CP932 form turns the whole file into UTF-8, the rest unchanged.
    s.FavoritesFolder = QStringLiteral("/home/josé/お気に入り");
    settingsFile().write(s, WindowLayout{});
    // The byte-order mark comes first, and the older comment line is re-encoded from CP932 into
    // UTF-8 along with the new folder.
    EXPECT_TRUE(TempFavorites::readBytes(iniPath()).startsWith(
        "\xEF\xBB\xBF; \xE3\x83\xA1\xE3\x83\xA2\r\n[PARM]\r\n"
        "FAVORITES=/home/jos\xC3\xA9/"
        "\xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A\r\nDCACTION=1\r\n"));
    EXPECT_EQ(settingsFile().readSettings().settings.FavoritesFolder, s.FavoritesFolder);
}

namespace {

// Settings in which every one of the seventeen values tells which of two windows wrote it.
std::pair<AppSettings, WindowLayout> windowSettings(int w)
{
    // Window 0 and window 1 differ in every value: folder and host carry the number, the action is
    // 1 or 2, the proxy off or on, the port 8000 or 8001, and each size is one more for window 1.
    AppSettings s;
    s.FavoritesFolder = QStringLiteral("/fav/%1").arg(w);
    s.DoubleClickAction = 1 + w;
    s.UseProxy = w == 1;
    s.ProxyHost = QStringLiteral("host-%1").arg(w);
    s.ProxyPort = 8000 + w;
    WindowLayout l;
    l.width = 600 + w;
    l.height = 440 + w;
    l.top = 133 + w;
    l.left = 191 + w;
    l.treeWidth = 150 + w;
    // Column i is 50+i wide for window 0 and 60+i for window 1, so no width of one window equals
    // any width of the other.
    for (int i = 0; i < ListColumn::Count; ++i)
        l.columnWidths[i] = 50 + i + 10 * w;
    return {s, l};
}

// Which window's complete settings the bytes hold: 0 or 1, or -1 when they hold a mix or miss a key.
int writerOf(const QByteArray& bytes)
{
    // A missing key reads as "<missing>", which no expected value equals, so a file that lacks a
    // key matches neither window.
    const auto value = [&](const char* section, const char* key) {
        return ini::lookup(bytes, section, key).value_or("<missing>");
    };
    for (int w = 0; w < 2; ++w) {
        const auto [s, l] = windowSettings(w);
        // The ten single values as the file holds them in text, UseProxy as 1 or 0.
        QList<QByteArray> expected = {s.FavoritesFolder.toLatin1(),
                                      QByteArray::number(s.DoubleClickAction),
                                      QByteArray::number(s.UseProxy ? 1 : 0),
                                      s.ProxyHost.toLatin1(),
                                      QByteArray::number(s.ProxyPort),
                                      QByteArray::number(l.width),
                                      QByteArray::number(l.height),
                                      QByteArray::number(l.top),
                                      QByteArray::number(l.left),
                                      QByteArray::number(l.treeWidth)};
        QList<QByteArray> found = {value("PARM", "FAVORITES"), value("PARM", "DCACTION"),
                                   value("PROXY", "USE"),      value("PROXY", "HOST"),
                                   value("PROXY", "PORT"),     value("POS", "WIDTH"),
                                   value("POS", "HEIGHT"),     value("POS", "TOP"),
                                   value("POS", "LEFT"),       value("POS", "TWIDTH")};
        // COL1 to COL7 hold the widths of columns 0 to 6.
        for (int i = 0; i < ListColumn::Count; ++i) {
            expected.append(QByteArray::number(l.columnWidths[i]));
            found.append(value("POS", QByteArray("COL" + QByteArray::number(i + 1)).constData()));
        }
        // Only a match of all seventeen values names a writer.
        if (found == expected)
            return w;
    }
    return -1;
}

} // namespace

// Two windows ending at once, over and over, as at logout: at every moment the file holds one
// window's complete settings, and the lines that are no setting stay.
TEST_F(SettingsFileTest, TwoWindowsEndingAtOnceLeaveOneWindowsCompleteSettings)
{
    // A comment and a key unknown to the program, which every write must keep in place.
    writeIni("; mine\r\n[PARM]\r\nOTHER=kept\r\n");
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        // Two child processes stand for the two windows; each writes its own settings 150 times
        // and ends with status 1 if any write threw.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, _exit skips atexit handlers and static destructors, so the test
        // framework's end-of-run work happens only in the parent.
        if (child == 0) {
            const auto [s, l] = windowSettings(w);
            int failed = 0;
            for (int round = 0; round < 150; ++round) {
                try {
                    settingsFile().write(s, l);
                } catch (const WriteError&) {
                    failed = 1;
                }
            }
            ::_exit(failed);
        }
        children.push_back(child);
    }
    int reads = 0;
    int mixed = 0;
    // The parent reads the file again and again while a child runs. A read with FAVORITES counts
    // as mixed when it is no single window's complete set, lost the leading comment and section
    // line, or lost OTHER; a read before the first write has no FAVORITES and is not counted.
    for (int running = int(children.size()); running > 0;) {
        const QByteArray bytes = TempFavorites::readBytes(iniPath());
        ++reads;
        if (bytes.contains("FAVORITES") &&
            (writerOf(bytes) < 0 || !bytes.startsWith("; mine\r\n[PARM]\r\n") ||
             ini::lookup(bytes, "PARM", "OTHER") != "kept"))
            ++mixed;
        // waitpid with WNOHANG gives 0 while a child runs; once a child has been reaped, later
        // calls give -1, so it no longer counts as running.
        running = 0;
        for (const pid_t child : children)
            running += ::waitpid(child, nullptr, WNOHANG) == 0 ? 1 : 0;
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0);
    // After both children have ended, the file holds one window's complete settings and still
    // OTHER=kept.
    const QByteArray last = TempFavorites::readBytes(iniPath());
    EXPECT_GE(writerOf(last), 0);
    EXPECT_EQ(ini::lookup(last, "PARM", "OTHER"), "kept");
}

// The home folder is $HOME when it is set and absolute, for the favorites search as for the
// fallback; else the password database's.
TEST_F(SettingsFileTest, HomeDecidesTheFavoritesSearch)
{
    struct HomeRestore
    {
        // HOME is put back as it was, or unset again, when the test ends, even after a failed
        // ASSERT has returned early.
        QByteArray saved = qgetenv("HOME");
        bool wasSet = qEnvironmentVariableIsSet("HOME");
        ~HomeRestore()
        {
            if (wasSet)
                qputenv("HOME", saved);
            else
                qunsetenv("HOME");
        }
    } restore;
    // The password database's home for this user is what homeDirectory must fall back to.
    passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString database = decodeFileName(QByteArray(entry->pw_dir));

    // With HOME at the scratch folder, a SettingsFile made without search places searches from
    // HOME and finds the scratch Favorites.
    qputenv("HOME", QFile::encodeName(fav.scratch()));
    EXPECT_EQ(homeDirectory(), fav.scratch());
    const LoadedSettings found = SettingsFile(iniPath()).readSettings();
    EXPECT_TRUE(found.favoritesFound);
    EXPECT_EQ(found.settings.FavoritesFolder, fav.root());

    QTemporaryDir empty;
    // An empty home: nothing is found, and the folder falls back to HOME itself.
    qputenv("HOME", QFile::encodeName(empty.path()));
    const LoadedSettings fallback = SettingsFile(iniPath()).readSettings();
    EXPECT_FALSE(fallback.favoritesFound);
    EXPECT_EQ(fallback.settings.FavoritesFolder, empty.path());

    // An empty, relative or tilde HOME is not absolute, so the database's home is used, as it is
    // when HOME is unset.
    for (const char* notAbsolute : {"", "relative/home", "~"}) {
        qputenv("HOME", notAbsolute);
        EXPECT_EQ(homeDirectory(), database) << notAbsolute;
    }
    qunsetenv("HOME");
    EXPECT_EQ(homeDirectory(), database);
}
