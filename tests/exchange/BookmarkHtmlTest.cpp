#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "platform/Cp932.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

using Kind = BookmarkHtmlEntry::Kind;

// One entry as text, for comparing whole documents at a glance.
std::string describe(const BookmarkHtmlEntry& e)
{
    QString text = (e.kind == Kind::Folder ? QStringLiteral("folder ") : QStringLiteral("bookmark ")) +
                   QString::number(e.parent) + QLatin1Char(' ') + e.title;
    if (e.kind == Kind::Bookmark)
        text += QStringLiteral(" <") + e.url + QStringLiteral("> ") + e.description;
    if (e.addDate || e.lastModified)
        text += QStringLiteral(" @%1/%2").arg(e.addDate).arg(e.lastModified);
    return text.toStdString();
}

std::vector<std::string> describe(const BookmarkHtmlDocument& document)
{
    std::vector<std::string> out;
    for (const BookmarkHtmlEntry& e : document.entries)
        out.push_back(describe(e));
    return out;
}

TEST(BookmarkHtmlReader, TheEncodingComesFromTheMarkTheCharsetOrTheBytes)
{
    const QString title = QStringLiteral("表示～①髙");
    const auto file = [](const QByteArray& meta, const QByteArray& titleBytes) {
        QByteArray bytes = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n";
        if (!meta.isEmpty())
            bytes += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + meta + "\">\n";
        return bytes + "<DL><p>\n<DT><A HREF=\"http://a.example/\">" + titleBytes + "</A>\n</DL><p>\n";
    };
    const QByteArray utf8 = title.toUtf8();
    const QByteArray sjis = encodeCp932(title);
    QStringEncoder toEucJp("EUC-JP");
    const QByteArray eucJp = toEucJp(QStringLiteral("表示")); // ～①髙 have no EUC-JP form of their own
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString title;
    } cases[] = {
        {"UTF-8 without charset", file({}, utf8), title},
        {"UTF-8 declared", file("UTF-8", utf8), title},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + file("Shift_JIS", utf8), title},
        {"Shift-JIS without charset", file({}, sjis), title},
        {"Shift-JIS declared", file("Shift_JIS", sjis), title},
        {"Shift-JIS declared as windows-31j", file("windows-31j", sjis), title},
        {"Shift-JIS declared as x-sjis", file("x-sjis", sjis), title},
        {"Shift-JIS labelled UTF-8", file("UTF-8", sjis), title},
        {"EUC-JP declared", file("EUC-JP", eucJp), QStringLiteral("表示")},
    };
    for (const Case& c : cases) {
        const BookmarkHtmlDocument document = BookmarkHtmlReader::read(c.bytes);
        ASSERT_EQ(document.entries.size(), 1u) << c.what;
        EXPECT_EQ(document.entries[0].title, c.title) << c.what;
        EXPECT_TRUE(document.isBookmarkFile) << c.what;
    }
}

TEST(BookmarkHtmlReader, TagSoupStillGivesFoldersAndBookmarks)
{
    // A folder with a description of its own, an anchor without address, a list without heading,
    // a separator, dates in milliseconds and microseconds, entities and line breaks in titles.
    const QByteArray soup =
        "<!doctype netscape-bookmark-file-1>\n"
        "<dl><p>\n"
        "<dt><h3 add_date=\"1600000000000\">Folder\n  one</h3>\n"
        "<dd>About the folder\n"
        "<dl><p>\n"
        "<dt><a name=\"anchor\">not a bookmark</a>\n"
        "<dt><a href=\"http://a.example/?x=1&amp;y=2\" last_modified=\"1600000000000000\">A &lt;1&gt;</a>\n"
        "<dd>first<br>line\n"
        "<dl><dt><a href=\"http://b.example/\">B</a></dl>\n"
        "<hr>\n"
        "</dl><p>\n"
        "<dt><h3>No list</h3>\n"
        "<dt><a href=\"\">  </a>\n"
        "</dl>\n";
    EXPECT_EQ(describe(BookmarkHtmlReader::read(soup)),
              (std::vector<std::string>{
                  "folder -1 Folder one @1600000000/0",
                  "bookmark 0 A <1> <http://a.example/?x=1&y=2> first line @0/1600000000",
                  "bookmark 0 B <http://b.example/> ",
                  "folder -1 No list",
                  "bookmark -1  <> ",
              }));
}

TEST(BookmarkHtmlReader, IconDataLongerThanAReadingPieceIsPassedOver)
{
    const QByteArray icon = "data:image/png;base64," + QByteArray(700 * 1024, 'A');
    const QByteArray file = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                            "<DT><A HREF=\"http://a.example/\" ICON=\"" +
                            icon + "\">A</A>\n<DT><A HREF=\"http://b.example/\">B</A>\n</DL><p>\n";
    EXPECT_EQ(describe(BookmarkHtmlReader::read(file)), (std::vector<std::string>{
                                                            "bookmark -1 A <http://a.example/> ",
                                                            "bookmark -1 B <http://b.example/> ",
                                                        }));
}

TEST(BookmarkHtmlReader, PagesWithoutBookmarkListsAreNoBookmarkFiles)
{
    EXPECT_FALSE(BookmarkHtmlReader::read("<html><body><a href=\"http://a/\">a</a><h3>x</h3></body></html>")
                     .isBookmarkFile);
    EXPECT_FALSE(BookmarkHtmlReader::read(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)).isBookmarkFile);
    EXPECT_FALSE(BookmarkHtmlReader::read(QByteArray()).isBookmarkFile);
    // The declaration alone makes an (empty) bookmark file; so does a list of bookmarks without it.
    EXPECT_TRUE(
        BookmarkHtmlReader::read("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n</DL>").isBookmarkFile);
    EXPECT_TRUE(BookmarkHtmlReader::read("<DL><DT><A HREF=\"http://a/\">a</A></DL>").isBookmarkFile);
}

TEST(BookmarkHtmlWriter, WritesTheStandardFormWithEverythingEscaped)
{
    BookmarkHtmlDocument document;
    document.entries = {
        {Kind::Folder, -1, QStringLiteral("Tools & <Things>"), {}, {}, 1600000000, 1600000500},
        {Kind::Bookmark, 0, QStringLiteral("Say \"hi\""), QStringLiteral("javascript:alert(\"<&>\")"),
         QStringLiteral("quoted \"text\""), 1600000100, 0},
        {Kind::Folder, 0, QStringLiteral("Empty"), {}, {}, 0, 0},
        {Kind::Bookmark, -1, QStringLiteral("日本語"), QStringLiteral("http://例え.jp/"), {}, 0, 0},
    };
    EXPECT_EQ(QString::fromUtf8(BookmarkHtmlWriter::write(document)),
              QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                             "<!-- This is an automatically generated file.\n"
                             "     It will be read and overwritten.\n"
                             "     DO NOT EDIT! -->\n"
                             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                             "<TITLE>Bookmarks</TITLE>\n"
                             "<H1>Bookmarks</H1>\n"
                             "<DL><p>\n"
                             "    <DT><H3 ADD_DATE=\"1600000000\" LAST_MODIFIED=\"1600000500\">Tools &amp; "
                             "&lt;Things&gt;</H3>\n"
                             "    <DL><p>\n"
                             "        <DT><A HREF=\"javascript:alert(&quot;&lt;&amp;&gt;&quot;)\" "
                             "ADD_DATE=\"1600000100\">Say &quot;hi&quot;</A>\n"
                             "        <DD>quoted &quot;text&quot;\n"
                             "        <DT><H3>Empty</H3>\n"
                             "        <DL><p>\n"
                             "        </DL><p>\n"
                             "    </DL><p>\n"
                             "    <DT><A HREF=\"http://例え.jp/\">日本語</A>\n"
                             "</DL><p>\n"));
}

TEST(BookmarkHtmlWriter, ALargeDocumentReadsBackAsItWasWritten)
{
    // Well over the reader's pieces of 256 KB, with multi-byte text and long attributes everywhere,
    // so that pieces end inside characters, names and values.
    BookmarkHtmlDocument document;
    document.isBookmarkFile = true;
    int folder = -1;
    for (int i = 0; i < 6000; ++i) {
        if (i % 100 == 0) {
            document.entries.push_back({Kind::Folder,
                                        -1,
                                        QStringLiteral("フォルダ %1 ～①").arg(i),
                                        {},
                                        {},
                                        1500000000 + i,
                                        1500000001 + i});
            folder = int(document.entries.size()) - 1;
        }
        document.entries.push_back({Kind::Bookmark, folder, QStringLiteral("髙橋の地図 & 天気 %1").arg(i),
                                    QStringLiteral("https://www.example.jp/検索?q=%1&lang=ja#%2")
                                        .arg(i)
                                        .arg(QString(i % 97, QLatin1Char('x'))),
                                    i % 3 ? QString() : QStringLiteral("説明 <%1> \"引用\"").arg(i),
                                    1500000000 + i, 0});
    }
    const QByteArray bytes = BookmarkHtmlWriter::write(document);
    ASSERT_GT(bytes.size(), 4 * 256 * 1024);
    const BookmarkHtmlDocument back = BookmarkHtmlReader::read(bytes);
    EXPECT_TRUE(back.isBookmarkFile);
    EXPECT_EQ(describe(back), describe(document));
}

} // namespace
} // namespace lintora::test
