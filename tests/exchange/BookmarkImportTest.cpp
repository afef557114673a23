/*
 * Checks importBookmarkHtml end to end: each test imports a fixture or a file it writes into the
 * scratch folder, then compares the favorites tree, the exact bytes of each shortcut written, file
 * times and the ImportSummary counters. ImportTest gives every test a fresh TempFavorites and two
 * helpers that turn a path relative to its root into an absolute path or into that file's bytes.
 * The expected shortcut bytes are built by shortcut(), so any change to the written layout shows
 * in every comparison at once. The naming and address rules behind the imported names are also
 * checked directly, through BookmarkNames and cp932SafeUrl.
 */
#include "exchange/BookmarkImport.h"
#include "ExchangeFixtures.h"
#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkNames.h"
#include "platform/BoundedRead.h"
#include "platform/Cp932.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lintora::test {
namespace {

// Builds the exact bytes an imported shortcut must hold: CRLF line ends, the InternetShortcut
// section with its URL, and a Lintora section with COMMENT only when a comment is given. An empty
// comment therefore means no second section at all. Both arguments are raw bytes, already CP932
// where that matters.
QByteArray shortcut(const QByteArray& url, const QByteArray& cp932Comment = QByteArray())
{
    QByteArray bytes = "[InternetShortcut]\r\nURL=" + url + "\r\n";
    if (!cp932Comment.isEmpty())
        bytes += "[Lintora]\r\nCOMMENT=" + cp932Comment + "\r\n";
    return bytes;
}

// Modification time in whole seconds via POSIX stat. The struct is value-initialised, so its
// fields start at zero.
qint64 modifiedSeconds(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtime;
}

class ImportTest : public ::testing::Test
{
protected:
    // Joined with a slash, so relative may hold subfolders such as "リンク/Say hi.URL".
    QString into(const QString& relative) const { return fav.root() + QLatin1Char('/') + relative; }
    QByteArray bytesOf(const QString& relative) const { return TempFavorites::readBytes(into(relative)); }

    // A fresh favorites tree per test: root() is the import target, and scratch() holds input
    // files that must not show up in the tree.
    TempFavorites fav;
};

TEST_F(ImportTest, FirefoxExportWithToolbarIconsAndDescriptions)
{
    const ImportSummary summary = importBookmarkHtml(fixturePath("firefox.html"), fav.root());

    // Folders are listed with a trailing "/". Characters Windows forbids in titles reappear in
    // their full-width forms (： ｜ ？), and the second bookmark with the same title takes " (2)".
    EXPECT_EQ(treeBelow(fav.root()), (QStringList{
                                         QStringLiteral("CON_.URL"),
                                         QStringLiteral("Recent Tags.URL"),
                                         QStringLiteral("ニュース/"),
                                         QStringLiteral("ニュース/news.example.jp.URL"),
                                         QStringLiteral("ニュース/東京： 天気 ｜ 今日？ (2).URL"),
                                         QStringLiteral("ニュース/東京： 天気 ｜ 今日？.URL"),
                                         // The toolbar is the Links bar.
                                         QStringLiteral("リンク/"),
                                         QStringLiteral("リンク/Example & Co.URL"),
                                         QStringLiteral("リンク/Say hi.URL"),
                                     }));
    // The description becomes the COMMENT, its angle brackets kept as plain characters.
    EXPECT_EQ(bytesOf(QStringLiteral("リンク/Example & Co.URL")),
              shortcut("https://www.example.org/", "An example site <test>"));
    // A javascript: address is already pure ASCII, so it is stored unchanged, quotes and
    // parentheses included.
    EXPECT_EQ(bytesOf(QStringLiteral("リンク/Say hi.URL")),
              shortcut("javascript:(function(){alert(\"hi\")})()"));
    EXPECT_EQ(bytesOf(QStringLiteral("Recent Tags.URL")), shortcut("place:sort=8&maxResults=10"));
    // The host in its ASCII form, the rest percent-encoded: pure CP932, the same address.
    EXPECT_EQ(bytesOf(QStringLiteral("CON_.URL")),
              shortcut("https://xn--bcher-kva.example/stra%C3%9Fe?q=%C3%BC"));
    // The description's line break is a blank, as the browser shows it; the emoji has no CP932 form.
    EXPECT_EQ(bytesOf(QStringLiteral("ニュース/東京： 天気 ｜ 今日？.URL")),
              shortcut("https://news.example.jp/tokyo", encodeCp932(QStringLiteral("毎朝 読む ?"))));
    EXPECT_EQ(bytesOf(QStringLiteral("ニュース/東京： 天気 ｜ 今日？ (2).URL")),
              shortcut("https://news.example.jp/tokyo"));
    EXPECT_EQ(bytesOf(QStringLiteral("ニュース/news.example.jp.URL")),
              shortcut("https://news.example.jp/empty"));

    // The two folders are ニュース and リンク.
    EXPECT_EQ(summary.folders, 2);
    // Seven, one for each .URL file in the tree above.
    EXPECT_EQ(summary.bookmarks, 7);
    // "Example & Co." lost its dot, both Tokyo titles their forbidden characters, the untitled one
    // took its host, CON was altered.
    EXPECT_EQ(summary.renamedNames, 5);
    // Only the Tokyo comment lost a character, the emoji replaced by "?".
    EXPECT_EQ(summary.changedComments, 1);
    // The text repeats the same three counts: 2 and 7 on the first line, then 5 and 1.
    EXPECT_EQ(importSummaryText(summary),
              QStringLiteral("フォルダ 2 個、ブックマーク 7 個をインポートしました。\n"
                             "名前を変えたもの: 5 個\n"
                             "Shift-JIS にない文字を「?」にしたコメント: 1 個"));

    // The program reads back what the browser had.
    const TBMFile first(into(QStringLiteral("ニュース/東京： 天気 ｜ 今日？.URL")));
    // Reading the shortcut back decodes the CP932 comment to the text that was written, with "?"
    // where the emoji was.
    EXPECT_EQ(first.GetURL(), QStringLiteral("https://news.example.jp/tokyo"));
    EXPECT_EQ(first.GetComment(), QStringLiteral("毎朝 読む ?"));
    // Dates: LAST_MODIFIED where given, else ADD_DATE.
    EXPECT_EQ(modifiedSeconds(into(QStringLiteral("リンク/Example & Co.URL"))), 1700000200);
    // This link's time comes from its ADD_DATE.
    EXPECT_EQ(modifiedSeconds(into(QStringLiteral("リンク/Say hi.URL"))), 1700000300);
    // The folder carries a date too. Creating files in a folder changes its time, so the import
    // has to set it after the folder's contents are written.
    EXPECT_EQ(modifiedSeconds(into(QStringLiteral("リンク"))), 1700000500);
}

TEST_F(ImportTest, ShiftJisExportWithoutCharsetAndFoldedFolders)
{
    // This fixture declares no charset, so the import has to recognise the Shift-JIS bytes on its
    // own.
    const ImportSummary summary = importBookmarkHtml(fixturePath("ie-sjis.html"), fav.root());

    // ソ and 表 end in the byte of "\", ① and 髙 exist only in the Windows code page, ～ is its tilde.
    EXPECT_EQ(treeBelow(fav.root()), (QStringList{
                                         QStringLiteral("ソフト.URL"),
                                         QStringLiteral("リンク/"),
                                         QStringLiteral("リンク/①番～まとめ.URL"),
                                         QStringLiteral("旅行/"),
                                         QStringLiteral("旅行/髙橋の地図.URL"),
                                         QStringLiteral("旅行/．隠し/"),
                                         QStringLiteral("旅行/．隠し/予約 ＆ 宿.URL"),
                                     }));
    // The folder title's leading dot became a full-width "．", the same rule bookmarkName applies
    // to ".profile", so no name starts with a dot.
    EXPECT_EQ(bytesOf(QStringLiteral("旅行/．隠し/予約 ＆ 宿.URL")),
              shortcut("http://travel.example.jp/?a=1&b=2"));
    // A path character CP932 can hold stays in the address as raw CP932 bytes rather than as a
    // percent escape.
    EXPECT_EQ(bytesOf(QStringLiteral("旅行/髙橋の地図.URL")), shortcut("http://www.example.jp/\x95\x5C"));
    EXPECT_EQ(summary.folders, 3);
    EXPECT_EQ(summary.bookmarks, 4);
    EXPECT_EQ(summary.renamedNames, 1);
    EXPECT_EQ(summary.changedComments, 0);
    // The fixture's date for this link lands on the file as well.
    EXPECT_EQ(modifiedSeconds(into(QStringLiteral("リンク/①番～まとめ.URL"))), 1262476800);
}

TEST_F(ImportTest, MinimalExportWithOnlyUnclosedTags)
{
    // Only unclosed tags, so the reader must infer where each folder ends.
    const ImportSummary summary = importBookmarkHtml(fixturePath("minimal.html"), fav.root());

    // The empty folder is still created, and Gamma lands at the top level, after Work's list has
    // closed.
    EXPECT_EQ(treeBelow(fav.root()), (QStringList{
                                         QStringLiteral("Empty/"),
                                         QStringLiteral("Gamma.URL"),
                                         QStringLiteral("Later/"),
                                         QStringLiteral("Later/Delta.URL"),
                                         QStringLiteral("Work/"),
                                         QStringLiteral("Work/Alpha.URL"),
                                         QStringLiteral("Work/Beta.URL"),
                                     }));
    EXPECT_EQ(bytesOf(QStringLiteral("Later/Delta.URL")), shortcut("https://d.example/"));
    EXPECT_EQ(summary.folders, 3);
    EXPECT_EQ(summary.bookmarks, 4);
    // Every title is already a valid name, so nothing counts as renamed.
    EXPECT_EQ(summary.renamedNames, 0);
}

TEST_F(ImportTest, ClashesAreNumberedAndNothingExistingIsReplaced)
{
    // A file and a folder already there, one of them differing only in letter case.
    const QByteArray mine = "[InternetShortcut]\r\nURL=http://mine.example/\r\n";
    // "gamma" differs from the fixture's "Gamma" only in letter case. The import into Sub must
    // treat it as taken and number its own file rather than overwrite this one.
    fav.addFile(QStringLiteral("Sub/gamma.URL"), mine);
    // "work" versus the fixture's "Work": the import does not merge into a differently cased
    // folder that already exists. It makes "Work (2)", as the checks below show.
    fav.addFile(QStringLiteral("work/keep.txt"), "mine");
    importBookmarkHtml(fixturePath("minimal.html"), fav.root());
    importBookmarkHtml(fixturePath("minimal.html"), into(QStringLiteral("Sub")));

    // The existing file keeps its bytes, with no URL replaced.
    EXPECT_EQ(TempFavorites::readBytes(into(QStringLiteral("Sub/gamma.URL"))), mine);
    EXPECT_EQ(TempFavorites::readBytes(into(QStringLiteral("work/keep.txt"))), "mine");
    const QStringList tree = treeBelow(fav.root());
    // On failure the whole listing is printed, one path per line.
    EXPECT_TRUE(tree.contains(QStringLiteral("Work (2)/Alpha.URL"))) << tree.join(u'\n').toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("Sub/Gamma (2).URL"))) << tree.join(u'\n').toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("work/Alpha.URL")));
    EXPECT_FALSE(tree.contains(QStringLiteral("Sub/Gamma.URL")));

    // A second import of the same file: every name of the top level is taken.
    const ImportSummary again = importBookmarkHtml(fixturePath("minimal.html"), fav.root());
    // Empty, Gamma, Later and Work are all taken at the top level, so four names get numbers. The
    // files inside the new folders keep their names, since those folders start out empty.
    EXPECT_EQ(again.renamedNames, 4);
    const QStringList after = treeBelow(fav.root());
    // Work is taken twice by now ("work" and "Work (2)"), so it gets "(3)"; each of the others
    // gets "(2)".
    for (const char* name : {"Empty (2)/", "Gamma (2).URL", "Later (2)/Delta.URL", "Work (3)/Beta.URL"})
        EXPECT_TRUE(after.contains(QString::fromUtf8(name))) << name;
}

TEST_F(ImportTest, FilesThatAreNoBookmarkFilesCreateNothing)
{
    // Placed one level above the root, so the final check that the tree is empty is not disturbed
    // by the inputs themselves.
    const QString page = fav.addFile(QStringLiteral("../page.html"),
                                     "<html><head><title>x</title></head><body><p><a href=\"http://a/\">a</a>"
                                     "</p></body></html>");
    // The size 11 is given because the literal holds NUL bytes, which would end a plain C-string
    // constructor early.
    const QString image =
        fav.addFile(QStringLiteral("../image.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    const QString empty = fav.addFile(QStringLiteral("../empty.html"), QByteArray());
    // Content that is not bookmark HTML (an ordinary page, binary data, an empty file) gets one
    // message. A path that cannot be read as a file (missing, or a folder) gets another.
    struct Case
    {
        QString file;
        QString message;
    } cases[] = {
        {page, page + QStringLiteral(" はブックマークの HTML ファイルではありません")},
        {image, image + QStringLiteral(" はブックマークの HTML ファイルではありません")},
        {empty, empty + QStringLiteral(" はブックマークの HTML ファイルではありません")},
        {fav.scratch() + QStringLiteral("/missing.html"),
         fav.scratch() + QStringLiteral("/missing.html を読み込めません")},
        {fav.root(), fav.root() + QStringLiteral(" を読み込めません")},
    };
    // ADD_FAILURE is reached only when the import returned instead of throwing.
    for (const Case& c : cases) {
        try {
            importBookmarkHtml(c.file, fav.root());
            ADD_FAILURE() << "imported " << c.file.toStdString();
        } catch (const BookmarkExchangeError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // No failed import leaves anything behind in the target.
    EXPECT_TRUE(treeBelow(fav.root()).isEmpty());

    try {
        // A missing target folder has its own message, naming the folder.
        importBookmarkHtml(fixturePath("minimal.html"), into(QStringLiteral("gone")));
        ADD_FAILURE() << "imported into a missing folder";
    } catch (const BookmarkExchangeError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("フォルダ %1 が見つかりません").arg(into(QStringLiteral("gone"))));
    }
}

TEST_F(ImportTest, AFolderThatRefusesNewFilesIsReportedAsAWriteError)
{
    const QString locked = fav.addFolder(QStringLiteral("locked"));
    // With the folder read-only, writing the first shortcut fails. The import must raise a
    // WriteError that names the folder, not a generic exchange error.
    TempFavorites::makeReadOnly(locked);
    try {
        importBookmarkHtml(fixturePath("minimal.html"), locked);
        ADD_FAILURE() << "imported into a read-only folder";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.message(), locked + QStringLiteral(" に書き込めません"));
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The failed import left no partial files in the folder.
    EXPECT_TRUE(treeBelow(locked).isEmpty());
}

// ---- Names and addresses ---------------------------------------------------------------------------

TEST(BookmarkNames, TitlesBecomeNamesWindowsAccepts)
{
    // 300 ASCII letters are cut to 120. For comparison, the 66 あ kept are 198 UTF-8 bytes (a 67th
    // would make 201), and the 50 emoji kept are 200 bytes.
    const QString longAscii(300, QLatin1Char('a'));
    const QString longJapanese = QString(100, QChar(0x3042)); // あ: 3 bytes each in UTF-8
    // The rules checked here: forbidden ASCII characters turn full-width; a tab or control
    // character becomes a blank; trailing dots and blanks are cut, while full-width blanks stay. A
    // leading dot turns full-width. Reserved device names get "_" after the stem in any letter
    // case, but CONSOLE and COM0 are not reserved. Emoji are cut only at whole characters. A title
    // that is empty after trimming (" ... ") falls back to the URL's host without user or port. A
    // hostless URL is used whole, with its colon made full-width, and with neither title nor URL
    // the name is 無題.
    struct Case
    {
        QString title;
        QString url;
        QString name;
    } cases[] = {
        {QStringLiteral("Plain title"), {}, QStringLiteral("Plain title")},
        {QStringLiteral(R"(a\b/c:d*e?f"g<h>i|j)"), {}, QStringLiteral("a＼b／c：d＊e？f＂g＜h＞i｜j")},
        {QStringLiteral("tab\tand\x01"
                        "control"),
         {},
         QStringLiteral("tab and control")},
        {QStringLiteral("ends with dots... "), {}, QStringLiteral("ends with dots")},
        {QStringLiteral("　全角の空白は残る　"), {}, QStringLiteral("　全角の空白は残る　")},
        {QStringLiteral(".profile"), {}, QStringLiteral("．profile")},
        {QStringLiteral("../../etc/passwd"), {}, QStringLiteral("．.／..／etc／passwd")},
        {QStringLiteral("CON"), {}, QStringLiteral("CON_")},
        {QStringLiteral("nul.txt"), {}, QStringLiteral("nul_.txt")},
        {QStringLiteral("Com1"), {}, QStringLiteral("Com1_")},
        {QStringLiteral("LPT9.x.y"), {}, QStringLiteral("LPT9_.x.y")},
        {QStringLiteral("CONSOLE"), {}, QStringLiteral("CONSOLE")},
        {QStringLiteral("COM0"), {}, QStringLiteral("COM0")},
        {longAscii, {}, QString(120, QLatin1Char('a'))},
        {longJapanese, {}, QString(66, QChar(0x3042))},
        {QStringLiteral("😀").repeated(60), {}, QStringLiteral("😀").repeated(50)},
        {QString(), QStringLiteral("https://www.example.com/page"), QStringLiteral("www.example.com")},
        {QStringLiteral(" ... "), QStringLiteral("http://user@host.example:8080/"),
         QStringLiteral("host.example")},
        {QString(), QStringLiteral("javascript:void(0)"), QStringLiteral("javascript：void(0)")},
        {QString(), QString(), QStringLiteral("無題")},
    };
    // The title is streamed so a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(BookmarkNames::bookmarkName(c.title, c.url), c.name) << c.title.toStdString();
    // Cutting trailing dots leaves ".." empty, so it falls back to 無題, the same as a missing
    // title.
    EXPECT_EQ(BookmarkNames::folderName(QStringLiteral("..")), QStringLiteral("無題"));
    EXPECT_EQ(BookmarkNames::folderName(QStringLiteral("A/B")), QStringLiteral("A／B"));
    // Number 1 gives the bare name; 3 inserts " (3)" before the suffix.
    EXPECT_EQ(BookmarkNames::numbered(QStringLiteral("x"), 1, QStringLiteral(".URL")),
              QStringLiteral("x.URL"));
    EXPECT_EQ(BookmarkNames::numbered(QStringLiteral("x"), 3, QStringLiteral(".URL")),
              QStringLiteral("x (3).URL"));
}

TEST(BookmarkNames, AddressesAreStoredAsPureCp932)
{
    // An address keeps ASCII, spaces included, and any character CP932 can hold. Surrounding
    // blanks are trimmed and tabs, CR and LF inside are dropped. Other characters become UTF-8
    // percent escapes, and a non-ASCII host becomes its ASCII (punycode) form, keeping user info
    // and port. Schemes without a host are handled the same way.
    struct Case
    {
        QString given;
        QString stored;
    } cases[] = {
        {QStringLiteral("http://www.example.com/a b?c=d#e"),
         QStringLiteral("http://www.example.com/a b?c=d#e")},
        {QStringLiteral("  http://example.com/\t\r\nx "), QStringLiteral("http://example.com/x")},
        {QStringLiteral("http://ja.example/東京"), QStringLiteral("http://ja.example/東京")},
        {QStringLiteral("http://example.com/ü"), QStringLiteral("http://example.com/%C3%BC")},
        {QStringLiteral("http://u:p@bücher.example:81/ü"),
         QStringLiteral("http://u:p@xn--bcher-kva.example:81/%C3%BC")},
        {QStringLiteral("javascript:alert('😀')"), QStringLiteral("javascript:alert('%F0%9F%98%80')")},
        {QStringLiteral("place:folder=TOOLBAR"), QStringLiteral("place:folder=TOOLBAR")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932SafeUrl(c.given), c.stored) << c.given.toStdString();
        // Whatever the input, the stored form must encode to CP932 without loss.
        EXPECT_TRUE(canEncodeCp932(cp932SafeUrl(c.given)));
    }
}

// A browser's bookmark file is often far larger than a shortcut (icons inline): it is read whole,
// not cut at the bound that shortcut files are read to.
TEST_F(ImportTest, ABookmarkFileOfSeveralMegabytesIsReadWhole)
{
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    // 48 icons of 64 KiB are 3 MiB of icon data alone. The ASSERT_GT confirms the file exceeds
    // three times MaxReadBytes, so a bounded read would lose most of the bookmarks.
    const QByteArray icon(64 * 1024, 'A');
    for (int i = 0; i < 48; ++i)
        html += "<DT><A HREF=\"https://site.example/" + QByteArray::number(i) +
                "\" ICON=\"data:image/png;base64," + icon + "\">Site " + QByteArray::number(i) + "</A>\n";
    html += "</DL>\n";
    ASSERT_GT(html.size(), 3 * MaxReadBytes);
    const QString file = fav.scratch() + QStringLiteral("/big.html");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(html);
    out.close();
    const ImportSummary summary = importBookmarkHtml(file, fav.root());
    EXPECT_EQ(summary.bookmarks, 48);
    // The last bookmark, at the very end of the file, arrived with its exact bytes.
    EXPECT_EQ(bytesOf(QStringLiteral("Site 47.URL")), shortcut("https://site.example/47"));
}

} // namespace
} // namespace lintora::test
