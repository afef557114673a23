#include "exchange/BookmarkExport.h"
#include "ExchangeFixtures.h"
#include "exchange/BookmarkExchangeError.h"
#include "exchange/BookmarkImport.h"
#include "platform/Cp932.h"
#include "platform/SafeWrite.h"
#include "store/BookmarkFile.h"
#include "store/FolderScan.h"

#include <QDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lintora::test {
namespace {

void setTime(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Every folder and bookmark below root as the program shows them: the relative folder, the title,
// the address and the comment.
QStringList favoritesAsText(const QString& root)
{
    QStringList folders;
    CollectAllFolders(root, folders);
    QStringList out;
    for (const QString& folder : folders) {
        out << folder.mid(root.size()) + QLatin1Char('/');
        QStringList shortcuts;
        CollectShortcuts({folder}, shortcuts);
        for (const QString& path : shortcuts) {
            const BookmarkRowTexts row = TBMFile::ReadRowOf(path);
            out << folder.mid(root.size()) + QLatin1Char('/') + row.title + QStringLiteral(" <") + row.url +
                       QStringLiteral("> ") + row.comment;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ExportTest : public ::testing::Test
{
protected:
    // Folders and shortcuts in the forms the program meets: BASEURL beside URL, CP932 text, a
    // comment to escape, an empty folder, and what the tree leaves out (a hidden folder, other files).
    void SetUp() override
    {
        fav.addShortcut(QStringLiteral("B folder/Inner"), QStringLiteral("deep"),
                        QStringLiteral("http://deep.example/"));
        fav.addShortcut(QStringLiteral("B folder"), QStringLiteral("x & y"),
                        QStringLiteral("http://x.example/?a=1&b=2"), QStringLiteral("<b> \"quoted\""));
        fav.addFolder(QStringLiteral("a folder"));
        fav.addShortcut(QStringLiteral(".hidden"), QStringLiteral("secret"),
                        QStringLiteral("http://secret.example/"));
        fav.addFile(QStringLiteral("Top.URL"), "[DEFAULT]\r\nBASEURL=http://base.example/\r\n"
                                               "[InternetShortcut]\r\nURL=http://old.example/\r\n");
        fav.addShortcut(QString(), QStringLiteral("日本語 ～①"), QStringLiteral("http://例え.jp/表"),
                        QStringLiteral("コメント"));
        fav.addFile(QStringLiteral("notes.txt"), "not a bookmark");
        qint64 t = 1600000000;
        for (const char* file :
             {"B folder/Inner/deep.URL", "B folder/x & y.URL", "Top.URL", "日本語 ～①.URL"})
            setTime(fav.root() + QLatin1Char('/') + QString::fromUtf8(file), t += 100);
        for (const char* folder : {"B folder/Inner", "B folder", "a folder"})
            setTime(fav.root() + QLatin1Char('/') + QString::fromUtf8(folder), t += 100);
    }

    QString output() const { return fav.scratch() + QStringLiteral("/bookmarks.html"); }

    TempFavorites fav;
};

TEST_F(ExportTest, WritesTheTreeInItsOrderWithDatesAndEscapes)
{
    const ExportSummary summary = exportBookmarkHtml(fav.root(), output());

    EXPECT_EQ(summary.folders, 3);
    EXPECT_EQ(summary.bookmarks, 4);
    EXPECT_EQ(exportSummaryText(summary),
              QStringLiteral("フォルダ 3 個、ブックマーク 4 個をエクスポートしました。"));
    EXPECT_EQ(
        QString::fromUtf8(TempFavorites::readBytes(output())),
        QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                       "<!-- This is an automatically generated file.\n"
                       "     It will be read and overwritten.\n"
                       "     DO NOT EDIT! -->\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n"
                       "<H1>Bookmarks</H1>\n"
                       "<DL><p>\n"
                       "    <DT><H3 ADD_DATE=\"1600000700\" LAST_MODIFIED=\"1600000700\">a folder</H3>\n"
                       "    <DL><p>\n"
                       "    </DL><p>\n"
                       "    <DT><H3 ADD_DATE=\"1600000600\" LAST_MODIFIED=\"1600000600\">B folder</H3>\n"
                       "    <DL><p>\n"
                       "        <DT><H3 ADD_DATE=\"1600000500\" LAST_MODIFIED=\"1600000500\">Inner</H3>\n"
                       "        <DL><p>\n"
                       "            <DT><A HREF=\"http://deep.example/\" ADD_DATE=\"1600000100\" "
                       "LAST_MODIFIED=\"1600000100\">deep</A>\n"
                       "        </DL><p>\n"
                       "        <DT><A HREF=\"http://x.example/?a=1&amp;b=2\" ADD_DATE=\"1600000200\" "
                       "LAST_MODIFIED=\"1600000200\">x &amp; y</A>\n"
                       "        <DD>&lt;b&gt; &quot;quoted&quot;\n"
                       "    </DL><p>\n"
                       "    <DT><A HREF=\"http://base.example/\" ADD_DATE=\"1600000300\" "
                       "LAST_MODIFIED=\"1600000300\">Top</A>\n"
                       "    <DT><A HREF=\"http://例え.jp/表\" ADD_DATE=\"1600000400\" "
                       "LAST_MODIFIED=\"1600000400\">日本語 ～①</A>\n"
                       "    <DD>コメント\n"
                       "</DL><p>\n"));

    // A subfolder alone: its contents at the top of the file.
    exportBookmarkHtml(fav.root() + QStringLiteral("/B folder/Inner"), output());
    EXPECT_TRUE(TempFavorites::readBytes(output()).contains(
        "<DL><p>\n    <DT><A HREF=\"http://deep.example/\" ADD_DATE=\"1600000100\" "
        "LAST_MODIFIED=\"1600000100\">deep</A>\n"
        "</DL><p>\n"));
}

TEST_F(ExportTest, ARoundTripGivesTheSameFoldersTitlesAddressesAndComments)
{
    exportBookmarkHtml(fav.root(), output());
    const QString copy = QDir(fav.scratch()).filePath(QStringLiteral("Copy"));
    QDir().mkpath(copy);
    const ImportSummary summary = importBookmarkHtml(output(), copy);

    EXPECT_EQ(summary.folders, 3);
    EXPECT_EQ(summary.bookmarks, 4);
    EXPECT_EQ(summary.renamedNames, 0);
    EXPECT_EQ(favoritesAsText(copy), favoritesAsText(fav.root()));
    EXPECT_EQ(favoritesAsText(copy).size(), 8);
    // The dates travel too: exporting the copy gives the very same file.
    const QString again = fav.scratch() + QStringLiteral("/again.html");
    exportBookmarkHtml(copy, again);
    EXPECT_EQ(TempFavorites::readBytes(again), TempFavorites::readBytes(output()));
}

TEST_F(ExportTest, TheFileIsWrittenWholeOrNotAtAll)
{
    // A new file gets the usual permission bits; an existing one is replaced, keeping its own.
    exportBookmarkHtml(fav.root(), output());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(output()), 0666 & ~mask);
    ::chmod(QFile::encodeName(output()).constData(), 0640);
    exportBookmarkHtml(fav.root() + QStringLiteral("/a folder"), output());
    EXPECT_EQ(modeOf(output()), 0640u);
    EXPECT_FALSE(TempFavorites::readBytes(output()).contains("deep"));

    // A read-only file is refused (also for root) and stays as it was; so is a file in a folder
    // that is not there. No temporary file is left behind.
    const QByteArray before = TempFavorites::readBytes(output());
    TempFavorites::makeReadOnly(output());
    const QString nowhere = fav.scratch() + QStringLiteral("/missing/bookmarks.html");
    for (const QString& target : {output(), nowhere}) {
        try {
            exportBookmarkHtml(fav.root(), target);
            ADD_FAILURE() << "wrote " << target.toStdString();
        } catch (const WriteError& e) {
            EXPECT_EQ(e.message(), target + QStringLiteral(" に書き込めません"));
        }
    }
    EXPECT_EQ(TempFavorites::readBytes(output()), before);
    EXPECT_EQ(QDir(fav.scratch()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("bookmarks.html")});

    try {
        exportBookmarkHtml(fav.root() + QStringLiteral("/gone"), nowhere);
        ADD_FAILURE() << "exported a missing folder";
    } catch (const BookmarkExchangeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("フォルダ %1/gone が見つかりません").arg(fav.root()));
    }
}

} // namespace
} // namespace lintora::test
