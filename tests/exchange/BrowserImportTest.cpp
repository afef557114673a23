// The direct import from browser profiles, the toolbar both ways, and the limits of what an import
// writes and an export leaves out.

#include "ExchangeFixtures.h"
#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkExport.h"
#include "exchange/BookmarkImport.h"
#include "exchange/BrowserBookmarks.h"
#include "platform/Cp932.h"
#include "store/BookmarkFile.h"
#include "store/IniFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

// A Firefox profile made from the fixture Firefox wrote (kept compressed), in folder.
void unpackFirefoxProfile(const QString& folder, bool withWal)
{
    // mkpath also creates any missing parent folders, such as the .mozilla/firefox path of a fake
    // home.
    QDir().mkpath(folder);
    for (const char* name : {"places.sqlite", "places.sqlite-wal"}) {
        // Without the write-ahead log, only the main database is written. Per the comment in the
        // first test, the fixture's bookmarks are then missing, which is enough where only profile
        // discovery is tested.
        if (!withWal && QByteArray(name).endsWith("-wal"))
            continue;
        QFile out(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Each fixture is stored qCompress-ed under a ".qz" name and restored here. The
        // ASSERT_TRUE above returns only from this helper, not from the calling test.
        out.write(qUncompress(fixtureBytes((QByteArray("browsers/firefox/") + name + ".qz").constData())));
    }
}

// What both browsers were given (see fixtures/browsers/source.html), as the import lays it out.
const QStringList BrowserTree = {
    QStringLiteral("ホーム.URL"),
    QStringLiteral("リンク/"),
    QStringLiteral("リンク/ツールバーの項目.URL"),
    QStringLiteral("技術/"),
    QStringLiteral("技術/ドキュメント (2).URL"),
    QStringLiteral("技術/ドキュメント.URL"),
    QStringLiteral("技術/深い／フォルダ/"),
    QStringLiteral("技術/深い／フォルダ/a：b＊c.URL"),
};

// Shared by both profile imports and the live-browser test, so every source must produce exactly
// the same layout and addresses.
void expectBrowserBookmarks(const QString& root)
{
    EXPECT_EQ(treeBelow(root), BrowserTree);
    // Checking the URL ties the numbered name to one particular bookmark of the two with the same
    // title.
    EXPECT_EQ(TBMFile(root + QStringLiteral("/技術/ドキュメント (2).URL")).GetURL(),
              QStringLiteral("https://docs.example/b"));
    // The title's forbidden characters became full-width in the file name, while the "&" in the
    // query survives unchanged in the address.
    EXPECT_EQ(TBMFile(root + QStringLiteral("/技術/深い／フォルダ/a：b＊c.URL")).GetURL(),
              QStringLiteral("https://deep.example/?q=1&r=2"));
    EXPECT_EQ(TBMFile(root + QStringLiteral("/リンク/ツールバーの項目.URL")).GetURL(),
              QStringLiteral("https://toolbar.example/"));
}

class BrowserImport : public ::testing::Test
{
protected:
    // Fresh favorites root and scratch folder for each test.
    TempFavorites fav;
};

TEST_F(BrowserImport, FirefoxAndChromiumProfilesAsTheBrowsersWroteThem)
{
    // Firefox's bookmarks of the fixture are still in its write-ahead log only.
    const QString firefox = fav.scratch() + QStringLiteral("/firefox");
    // With the write-ahead log, so an import that read only the main database file would find no
    // bookmarks.
    unpackFirefoxProfile(firefox, true);
    // Saved so that, after the import, the database can be shown to be byte for byte unchanged.
    const QByteArray database = TempFavorites::readBytes(firefox + QStringLiteral("/places.sqlite"));
    const QString intoFirefox = fav.addFolder(QStringLiteral("ff"));
    // The profile is given as the browser kind and its folder, imported into its own subfolder.
    const ImportSummary fromFirefox = importBrowserBookmarks({Browser::Firefox, firefox}, intoFirefox);
    // Three folders (リンク, 技術, 深い／フォルダ) and five bookmarks, the five .URL files of BrowserTree.
    EXPECT_EQ(fromFirefox.folders, 3);
    EXPECT_EQ(fromFirefox.bookmarks, 5);
    expectBrowserBookmarks(intoFirefox);
    // The profile is left as it was: read from a copy, no lock or index file made beside it.
    EXPECT_EQ(TempFavorites::readBytes(firefox + QStringLiteral("/places.sqlite")), database);
    // QDir::Files lists only files, so any helper file the database library created beside the
    // profile would show up here.
    EXPECT_EQ(QDir(firefox).entryList(QDir::Files),
              (QStringList{QStringLiteral("places.sqlite"), QStringLiteral("places.sqlite-wal")}));

    const QString intoChromium = fav.addFolder(QStringLiteral("chr"));
    const ImportSummary fromChromium =
        importBrowserBookmarks({Browser::Chromium, fixturePath("browsers/chromium")}, intoChromium);
    EXPECT_EQ(fromChromium.folders, 3);
    EXPECT_EQ(fromChromium.bookmarks, 5);
    // "ドキュメント (2)", "深い／フォルダ", "a：b＊c"
    EXPECT_EQ(fromChromium.renamedNames, 3);
    expectBrowserBookmarks(intoChromium);
}

TEST_F(BrowserImport, TheProfileInUseIsFound)
{
    // A fake home and config folder in the scratch area, so the user's real profiles are never
    // consulted.
    const QString home = fav.scratch() + QStringLiteral("/home");
    const QString config = home + QStringLiteral("/.config");
    const QString firefoxRoot = home + QStringLiteral("/.mozilla/firefox");
    // With no profile folders yet, nothing is found.
    EXPECT_FALSE(findBrowserProfile(Browser::Firefox, home, config));
    // The installation's profile wins over the one marked Default=1.
    unpackFirefoxProfile(firefoxRoot + QStringLiteral("/old.default"), false);
    unpackFirefoxProfile(firefoxRoot + QStringLiteral("/new.default-esr"), false);
    QFile ini(firefoxRoot + QStringLiteral("/profiles.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The Install section names new.default-esr, while Profile0 carries Default=1; the expected
    // result is the installation's choice.
    ini.write("[Profile1]\nName=default-esr\nIsRelative=1\nPath=new.default-esr\n\n"
              "[Profile0]\nName=default\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
              "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
              "[Install3B6073811A6ABF12]\nDefault=new.default-esr\nLocked=1\n");
    ini.close();
    const std::optional<BrowserProfile> firefox = findBrowserProfile(Browser::Firefox, home, config);
    ASSERT_TRUE(firefox);
    // IsRelative=1, so the profile's Path is resolved against the profiles folder.
    EXPECT_EQ(firefox->folder, firefoxRoot + QStringLiteral("/new.default-esr"));

    // No chromium folder exists yet under config.
    EXPECT_FALSE(findBrowserProfile(Browser::Chromium, home, config));
    // Once a Default profile with a Bookmarks file exists under config/chromium, it is found.
    QDir().mkpath(config + QStringLiteral("/chromium/Default"));
    QFile::copy(fixturePath("browsers/chromium/Bookmarks"),
                config + QStringLiteral("/chromium/Default/Bookmarks"));
    const std::optional<BrowserProfile> chromium = findBrowserProfile(Browser::Chromium, home, config);
    ASSERT_TRUE(chromium);
    EXPECT_EQ(chromium->folder, config + QStringLiteral("/chromium/Default"));
    // Browser::Chrome looks in another folder, so the chromium profile does not count for it.
    EXPECT_FALSE(findBrowserProfile(Browser::Chrome, home, config));
}

// The one test with a live browser: Firefox ESR running on its profile, its database open and
// locked, while the import reads it.
TEST_F(BrowserImport, WhileFirefoxIsRunning)
{
    const QString firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
    // The test depends on an installed binary and is skipped, not failed, without one.
    if (firefox.isEmpty())
        GTEST_SKIP() << "firefox-esr is not installed";
    const QString profile = fav.scratch() + QStringLiteral("/profile");
    QDir().mkpath(profile);
    // The fixture is placed in the profile, and the prefs written below point the browser at that
    // file.
    QFile::copy(fixturePath("browsers/source.html"), profile + QStringLiteral("/bookmarks.html"));
    QFile prefs(profile + QStringLiteral("/user.js"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("user_pref(\"browser.places.importBookmarksHTML\", true);\n"
                "user_pref(\"browser.bookmarks.file\", \"" +
                QFile::encodeName(profile) +
                "/bookmarks.html\");\n"
                "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n");
    prefs.close();
    QProcess process;
    // Firefox's own files (crash reports, pings) stay in the test's folder too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME point into the scratch folder as well.
    environment.insert(QStringLiteral("HOME"), fav.scratch());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), fav.scratch() + QStringLiteral("/config"));
    process.setProcessEnvironment(environment);
    // Error output stays visible in the test log, and normal output is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Headless so it needs no display; --no-remote keeps it from handing over to another running
    // instance.
    process.start(firefox, {QStringLiteral("--headless"), QStringLiteral("--no-remote"),
                            QStringLiteral("--profile"), profile, QStringLiteral("about:blank")});
    // Waits at most 10 s for the process to start.
    ASSERT_TRUE(process.waitForStarted(10000));
    // Until Firefox has imported the file (its last bookmark is in the database).
    ImportSummary summary;
    QString into;
    // Polls up to 60 times at 500 ms, about 30 s in all, and stops once an import yields all 5
    // bookmarks. Each attempt writes into a new folder try<n>, so earlier partial imports cause no
    // numbered clashes, and into ends up as the last attempt's folder. Errors thrown while the
    // database is missing data or busy are swallowed, and the next attempt retries.
    for (int attempt = 0; attempt < 60 && summary.bookmarks < 5; ++attempt) {
        QThread::msleep(500);
        if (!QFile::exists(profile + QStringLiteral("/places.sqlite")))
            continue;
        into = fav.addFolder(QStringLiteral("try%1").arg(attempt));
        try {
            summary = importBrowserBookmarks({Browser::Firefox, profile}, into);
        } catch (const BookmarkExchangeError&) {
        }
    }
    // Read before terminating: it shows the browser was still running, holding its database, while
    // the imports ran.
    const bool stillRunning = process.state() == QProcess::Running;
    process.terminate();
    // Terminate is a request. If the process has not ended within 15 s it is killed, so no browser
    // outlives the test.
    if (!process.waitForFinished(15000))
        process.kill();
    EXPECT_TRUE(stillRunning);
    // ASSERT, so the tree checks never run against a folder from an incomplete attempt.
    ASSERT_EQ(summary.bookmarks, 5);
    expectBrowserBookmarks(into);
}

TEST_F(BrowserImport, TheToolbarGoesIntoTheLinksFolderAndComesBack)
{
    // The Links bar of a Windows favorites folder, named in Shift-JIS bytes, already holding a
    // bookmark of the same title, and a folder named in Shift-JIS beside it.
    fav.addRawFolder(encodeCp932(QStringLiteral("リンク")));
    // The existing 道具 shortcut, also CP932-named, will clash with the toolbar bookmark on import.
    fav.addRawFile(encodeCp932(QStringLiteral("リンク")) + '/' + encodeCp932(QStringLiteral("道具")) + ".URL",
                   "[InternetShortcut]\r\nURL=http://tool.example/\r\n");
    // A second CP932-named folder, not the Links bar.
    fav.addRawFolder(encodeCp932(QStringLiteral("シフト")));
    fav.addRawFile(encodeCp932(QStringLiteral("シフト")) + "/a.URL",
                   "[InternetShortcut]\r\nURL=http://a.example/\r\n");

    const QString html = fav.scratch() + QStringLiteral("/out.html");
    // Exported first, then imported back into the same tree below.
    exportBookmarkHtml(fav.root(), html);
    const QByteArray written = TempFavorites::readBytes(html);
    // Every name in its shown form; the Links bar as the toolbar.
    EXPECT_TRUE(written.contains(" PERSONAL_TOOLBAR_FOLDER=\"true\">リンク</H3>")) << written.constData();
    EXPECT_TRUE(written.contains(">シフト</H3>")) << written.constData();
    EXPECT_FALSE(written.contains("?V?t?g"));
    // Exactly one folder is marked as the toolbar.
    EXPECT_EQ(written.count("PERSONAL_TOOLBAR_FOLDER"), 1);

    // Imported back into the same folder: the toolbar joins the Links bar that is there.
    const ImportSummary summary = importBookmarkHtml(html, fav.root());
    EXPECT_EQ(summary.folders, 1); // シフト (2); リンク was there
    // 道具 from the toolbar and a.URL from シフト.
    EXPECT_EQ(summary.bookmarks, 2);
    // The toolbar's bookmark joins the existing CP932-named リンク. Its name clashes with 道具, so it
    // gets "(2)", and the new file is named in UTF-8 beside the original's CP932 name.
    EXPECT_EQ(TempFavorites::rawNames(fav.bytesOf(encodeCp932(QStringLiteral("リンク")))),
              (QList<QByteArray>{encodeCp932(QStringLiteral("道具")) + ".URL",
                                 QStringLiteral("道具 (2).URL").toUtf8()}));
    // No second, UTF-8-named リンク folder was created.
    EXPECT_FALSE(QFileInfo::exists(fav.root() + QStringLiteral("/リンク")));

    // A browser's file into a folder without one: リンク is made.
    const QString elsewhere = fav.scratch() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    importBookmarkHtml(html, elsewhere);
    // With no Links bar in the target, リンク is created, and 道具 keeps its plain name.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/リンク/道具.URL")));
}

TEST_F(BrowserImport, ExportLeavesOutShortcutsWithoutAddress)
{
    // One shortcut with an address, one with an empty address, and an empty .URL file with no
    // content at all.
    fav.addShortcut(QString(), QStringLiteral("with"), QStringLiteral("http://with.example/"));
    fav.addShortcut(QString(), QStringLiteral("without"), QString());
    fav.addFile(QStringLiteral("empty.URL"), QByteArray());
    const QString html = fav.scratch() + QStringLiteral("/out.html");
    const ExportSummary summary = exportBookmarkHtml(fav.root(), html);
    EXPECT_EQ(summary.bookmarks, 1);
    // The shortcut with an empty address and the empty file both count as without URL.
    EXPECT_EQ(summary.withoutUrl, 2);
    // No empty HREF was written for them either.
    EXPECT_FALSE(TempFavorites::readBytes(html).contains("HREF=\"\""));
    // The second line reports the two that were left out.
    EXPECT_EQ(exportSummaryText(summary),
              QStringLiteral("フォルダ 0 個、ブックマーク 1 個をエクスポートしました。\n"
                             "URL のないブックマーク 2 個はエクスポートしていません。"));
}

TEST_F(BrowserImport, ValuesLongerThanAShortcutReadsBackAreCutAtACharacter)
{
    // A 3 MB address and a long description of two-byte characters.
    const QString longUrl =
        QStringLiteral("https://long.example/?q=") + QString(3 * 1024 * 1024, QLatin1Char('x'));
    const QString longText = QString(1500, QChar(0x3042)); // あ: 3000 bytes in CP932
    // 18 characters of scheme and host plus 2028 make 2046 before the escape. The expected address
    // shows the cut drops the whole "%E3%81%82" rather than leaving part of an escape.
    const QString escaped = QStringLiteral("https://e.example/") + QString(2028, QLatin1Char('a')) +
                            QStringLiteral("%E3%81%82"); // the cut falls inside the escape
    // The DD line gives the first bookmark its long description.
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"" + longUrl.toUtf8() +
                      "\">long</A>\n<DD>" + longText.toUtf8() + "\n<DT><A HREF=\"" + escaped.toUtf8() +
                      "\">escaped</A>\n<DT><A HREF=\"http://short.example/\">short</A>\n</DL><p>\n";
    const QString file = fav.scratch() + QStringLiteral("/long.html");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(html);
    out.close();

    const ImportSummary summary = importBookmarkHtml(file, fav.root());
    EXPECT_EQ(summary.bookmarks, 3);
    // Three values were cut (long's URL and comment, escaped's URL), yet the count is 2, so it
    // counts bookmarks that had anything cut.
    EXPECT_EQ(summary.cutValues, 2);
    EXPECT_TRUE(
        importSummaryText(summary).endsWith(QStringLiteral("\n長すぎて切り詰めた URL またはコメント: 2 個")));

    // What the file holds is exactly what it reads back, and far below the read bound.
    for (const char* name : {"long", "escaped"}) {
        SCOPED_TRACE(name);
        const QString path = fav.root() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".URL");
        const QByteArray content = TempFavorites::readBytes(path);
        // Under 5000 bytes, although the source address was over 3 MiB.
        EXPECT_LT(content.size(), 5000);
        // The raw stored value, looked up without a bound below the file's own size.
        const QByteArray stored =
            ini::lookup(content, "InternetShortcut", "URL", content.size()).value_or("");
        EXPECT_LE(stored.size(), ini::MaxValueBytes);
        const TBMFile record(path);
        // The reader returns exactly what was stored, so nothing is cut a second time on reading.
        EXPECT_EQ(record.GetURL(), QString::fromLatin1(stored));
        const QByteArray comment = ini::lookup(content, "Lintora", "COMMENT", content.size()).value_or("");
        EXPECT_LE(comment.size(), ini::MaxValueBytes);
        // The comment likewise decodes back from its stored CP932 bytes unchanged.
        EXPECT_EQ(record.GetComment(), decodeCp932(comment));
    }
    EXPECT_TRUE(TBMFile(fav.root() + QStringLiteral("/long.URL"))
                    .GetURL()
                    .startsWith(QStringLiteral("https://long.example/?q=xxx")));
    // 1023 あ are 2046 CP932 bytes; a 1024th would make 2048.
    EXPECT_EQ(TBMFile(fav.root() + QStringLiteral("/long.URL")).GetComment(), QString(1023, QChar(0x3042)));
    EXPECT_EQ(TBMFile(fav.root() + QStringLiteral("/escaped.URL")).GetURL(),
              QStringLiteral("https://e.example/") + QString(2028, QLatin1Char('a')));
}

TEST_F(BrowserImport, EqualTitlesTakeTheNextFreeNumberAndCollapsedBlanksCountAsChanged)
{
    // "same (3)" is taken before the import.
    fav.addShortcut(QString(), QStringLiteral("same (3)"), QStringLiteral("http://there.example/"));
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    // Five bookmarks with the same title, followed by one whose title has a double blank.
    for (int i = 0; i < 5; ++i)
        html += "<DT><A HREF=\"http://s.example/" + QByteArray::number(i) + "\">same</A>\n";
    html += "<DT><A HREF=\"http://b.example/\">two  blanks</A>\n</DL><p>\n";
    const QString file = fav.scratch() + QStringLiteral("/same.html");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(html);
    out.close();

    const ImportSummary summary = importBookmarkHtml(file, fav.root());
    // The first "same" takes the bare name, then numbering counts up from 2, skipping the taken 3.
    // The double blank collapsed to one.
    EXPECT_EQ(treeBelow(fav.root()),
              (QStringList{QStringLiteral("same (2).URL"), QStringLiteral("same (3).URL"),
                           QStringLiteral("same (4).URL"), QStringLiteral("same (5).URL"),
                           QStringLiteral("same (6).URL"), QStringLiteral("same.URL"),
                           QStringLiteral("two blanks.URL")}));
    // In source order: 0 → same, 1 → (2), 2 → (4) because (3) is taken, 3 → (5), 4 → (6).
    EXPECT_EQ(TBMFile(fav.root() + QStringLiteral("/same (4).URL")).GetURL(),
              QStringLiteral("http://s.example/2"));
    // Four numbered names and the collapsed blanks.
    EXPECT_EQ(summary.renamedNames, 5);
}

// Both the file and the target are missing, and the error must name the folder, so the target is
// checked first.
TEST_F(BrowserImport, TheTargetFolderIsCheckedBeforeTheFile)
{
    try {
        importBookmarkHtml(fav.scratch() + QStringLiteral("/none.html"),
                           fav.root() + QStringLiteral("/gone"));
        ADD_FAILURE() << "no error";
    } catch (const BookmarkExchangeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("フォルダ %1/gone が見つかりません").arg(fav.root()));
    }
}

} // namespace
} // namespace lintora::test
