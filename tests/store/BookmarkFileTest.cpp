// The shortcut file record: getters, setters, texts, rename, search, open, and the one-read row.

#include "store/BookmarkFile.h"

#include "RecordingMessageService.h"
#include "RecordingUrlOpener.h"
#include "TempFavorites.h"
#include "platform/AddressOpener.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lintora;
using lintora::test::RecordingMessageService;
using lintora::test::RecordingUrlOpener;
using lintora::test::TempFavorites;

namespace {

// Builds a TDateTime from calendar fields with milliseconds at zero; if encodeDateTime refuses the
// fields, EXPECT_TRUE fails the test at the call site and whatever v then holds is returned.
TDateTime dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime v = 0;
    EXPECT_TRUE(encodeDateTime({y, mo, d, h, mi, s, 0}, v));
    return v;
}

// The six texts through the six getters, for comparison with ReadRow.
BookmarkRowTexts rowByGetters(const TBMFile& file)
{
    // The brace list fills BookmarkRowTexts in member order (title, url, comment, statusText,
    // responseText, checkDateText), so it only lines up with ReadRow while that order stays as it
    // is.
    return {file.GetTitle(),      file.GetURL(),          file.GetComment(),
            file.GetStatusText(), file.GetResponseText(), file.GetCheckDateText()};
}

// Compares field by field rather than as a whole, so a failure names the one text that differs,
// tagged with what to tell the cases apart.
void expectSameRow(const BookmarkRowTexts& a, const BookmarkRowTexts& b, const std::string& what)
{
    EXPECT_EQ(a.title, b.title) << what;
    EXPECT_EQ(a.url, b.url) << what;
    EXPECT_EQ(a.comment, b.comment) << what;
    EXPECT_EQ(a.statusText, b.statusText) << what;
    EXPECT_EQ(a.responseText, b.responseText) << what;
    EXPECT_EQ(a.checkDateText, b.checkDateText) << what;
}

// Installs its RecordingUrlOpener as the UrlOpener instance for as long as it lives and clears the
// instance on destruction; it must be created before any record's Open and outlive it, and the
// test then reads opener.opened to see which addresses were handed over.
class RecordingOpener
{
public:
    RecordingOpener() { UrlOpener::setInstance(&opener); }
    ~RecordingOpener() { UrlOpener::setInstance(nullptr); }
    RecordingUrlOpener opener;
};

} // namespace

TEST(Bookmark, AMissingFileGivesEmptyValuesAndIsNeverCreated)
{
    TempFavorites fav;
    const QString path = fav.root() + QStringLiteral("/none.URL");
    RecordingOpener recorder;
    {
        // The record is made while no file exists at path.
        TBMFile file(path);
        // A file that appears after the record was opened changes nothing for this record.
        for (bool appeared : {false, true}) {
            // On the second pass a shortcut with a title, address and comment appears at the same
            // path; every expectation below stays the same, so the record keeps treating the file
            // as absent.
            if (appeared)
                fav.addShortcut(QString(), QStringLiteral("none"), QStringLiteral("http://late/"),
                                QStringLiteral("c"));
            // Snapshot of the bytes on disk, to prove below that none of the setters writes or
            // creates anything.
            const QByteArray onDisk = TempFavorites::readBytes(path);
            EXPECT_EQ(file.GetTitle(), QString());
            EXPECT_EQ(file.GetURL(), QString());
            EXPECT_EQ(file.GetComment(), QString());
            EXPECT_EQ(file.GetStatus(), 0);
            // A missing file still reads as status 0, whose text is the same as StatusText(0).
            EXPECT_EQ(file.GetStatusText(), QStringLiteral("未調査"));
            EXPECT_EQ(file.GetCheckDate(), NullDateTime);
            EXPECT_EQ(file.GetCheckDateText(), QString());
            EXPECT_EQ(file.GetResponse(), 0.0);
            EXPECT_EQ(file.GetResponseText(), QString());
            // Matches finds nothing even in the late file's title or address.
            EXPECT_FALSE(file.Matches(QStringLiteral("none")));
            EXPECT_FALSE(file.Matches(QStringLiteral("late")));
            expectSameRow(file.ReadRow(), rowByGetters(file), "missing");
            // Each setter returns quietly on a missing file instead of throwing WriteError.
            file.SetURL(QStringLiteral("http://x/"));
            file.SetComment(QStringLiteral("x"));
            file.SetStatus(1);
            file.SetCheckDate(dateTime(2026, 1, 1));
            file.SetResponse(1.5);
            EXPECT_EQ(TempFavorites::readBytes(path), onDisk);
            // The file exists only on the pass where the test added it, so the setters never
            // created it.
            EXPECT_EQ(QFileInfo::exists(path), appeared);
            // Open with no address hands nothing to the opener; the empty list is checked after
            // the block, once every record is gone.
            file.Open();
        }
        // Renaming a record whose file never existed fails.
        EXPECT_FALSE(
            TBMFile(fav.root() + QStringLiteral("/other.URL")).Rename(fav.root() + QStringLiteral("/x.URL")));
    }
    EXPECT_TRUE(recorder.opener.opened.isEmpty());
}

TEST(Bookmark, AFileDeletedWhileOpenReadsEmptyAndIsNotBroughtBack)
{
    TempFavorites fav;
    const QString path =
        fav.addShortcut(QString(), QStringLiteral("gone"), QStringLiteral("http://a/"), QStringLiteral("c"));
    TBMFile file(path);
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://a/"));
    // The file goes after the record has read it once; the reads that follow give empty texts, so
    // the test expects each getter to go back to the disk.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(file.GetURL(), QString());
    EXPECT_EQ(file.GetTitle(), QString());
    // Setters on the deleted file neither throw nor bring it back.
    file.SetStatus(1);
    file.SetComment(QStringLiteral("again"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(file.ReadRow().title, QString());
    // A folder of that name is no file either.
    QDir().mkpath(path);
    EXPECT_EQ(file.GetTitle(), QString());
    file.SetStatus(1);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// BASEURL in the DEFAULT section wins only when it holds more than blanks; an empty or blank one
// falls back to URL in the InternetShortcut section, and with neither the address is empty.
TEST(Bookmark, TheUrlComesFromBaseurlElseFromTheShortcutSection)
{
    struct Case
    {
        const char* name;
        QByteArray content;
        const char* url;
    };
    const Case cases[] = {
        {"both", "[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://url/\r\n",
         "http://base/"},
        {"empty BASEURL", "[DEFAULT]\r\nBASEURL=\r\n[InternetShortcut]\r\nURL=http://url/\r\n",
         "http://url/"},
        {"blank BASEURL", "[DEFAULT]\r\nBASEURL=   \r\n[InternetShortcut]\r\nURL=http://url/\r\n",
         "http://url/"},
        {"no BASEURL", "[InternetShortcut]\r\nURL=http://url/\r\n", "http://url/"},
        {"neither", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
        {"empty file", "", ""},
    };
    TempFavorites fav;
    for (const Case& c : cases) {
        // Every case writes the same name u.URL and reads it through a fresh temporary record.
        const QString path = fav.addFile(QStringLiteral("u.URL"), c.content);
        EXPECT_EQ(TBMFile(path).GetURL(), QString::fromUtf8(c.url)) << c.name;
    }
}

// SetURL leaves the shortcut's own URL line alone and appends a DEFAULT section with BASEURL when
// the file has none.
TEST(Bookmark, SetUrlWritesBaseurlOnly)
{
    TempFavorites fav;
    const QByteArray original("[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=0\r\n");
    const QString path = fav.addFile(QStringLiteral("u.URL"), original);
    TBMFile file(path);
    file.SetURL(QStringLiteral("http://new/"));
    EXPECT_EQ(TempFavorites::readBytes(path), original + "[DEFAULT]\r\nBASEURL=http://new/\r\n");
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://new/"));
    // An empty address is still written, as an empty BASEURL, and reading then falls back to the
    // URL line, so the old address shows again.
    file.SetURL(QString());
    EXPECT_EQ(TempFavorites::readBytes(path), original + "[DEFAULT]\r\nBASEURL=\r\n");
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://old/"));
}

TEST(Bookmark, AnAddressNeverKeepsBlanksAtItsEnds)
{
    TempFavorites fav;
    const QString path = fav.addFile(QStringLiteral("u.URL"), "[InternetShortcut]\r\nURL=http://old/\r\n");
    TBMFile file(path);
    // The trailing space is dropped both from what is read back and from the bytes written.
    file.SetURL(QStringLiteral("http://example.org/ "));
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://example.org/"));
    EXPECT_TRUE(TempFavorites::readBytes(path).endsWith("[DEFAULT]\r\nBASEURL=http://example.org/\r\n"));
    // Leading tab and space and the trailing CR LF are all cut.
    file.SetURL(QStringLiteral("\t http://pasted.example/\r\n"));
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://pasted.example/"));

    // Files written before, with the blank kept in quotes, read without it too; a quoted blank alone
    // is no address, so the shortcut's own URL is taken.
    const QString quoted =
        fav.addFile(QStringLiteral("q.URL"), "[DEFAULT]\r\nBASEURL=\"http://example.org/ \"\r\n");
    // A quoted value has its quotes taken off and is then trimmed, by the getter and by ReadRowOf
    // alike.
    EXPECT_EQ(TBMFile(quoted).GetURL(), QStringLiteral("http://example.org/"));
    EXPECT_EQ(TBMFile::ReadRowOf(quoted).url, QStringLiteral("http://example.org/"));
    // A quoted single blank counts as no BASEURL, and the fallback URL loses its leading space as
    // well.
    const QString blank = fav.addFile(QStringLiteral("b.URL"), "[DEFAULT]\r\nBASEURL=\" \"\r\n"
                                                               "[InternetShortcut]\r\nURL= http://a/\r\n");
    EXPECT_EQ(TBMFile(blank).GetURL(), QStringLiteral("http://a/"));

    // The comment is free text: its blanks stay.
    file.SetComment(QStringLiteral(" note "));
    EXPECT_EQ(file.GetComment(), QStringLiteral(" note "));
}

TEST(Bookmark, ARecordOnANameInShiftJisReachesThatFileAndShowsTheDecodedTitle)
{
    TempFavorites fav;
    const QByteArray test932("\x83\x65\x83\x58\x83\x67"); // "テスト" in Shift-JIS
    // addRawFile takes the name as bytes, so the file's name on disk is the Shift-JIS bytes
    // themselves.
    const QString path = fav.addRawFile(test932 + ".URL", "[InternetShortcut]\r\nURL=http://a/\r\n");
    // A name whose bytes do not decode, to see how such a title is shown.
    const QString bad = fav.addRawFile("bad\xFF\xFE.URL", "[InternetShortcut]\r\nURL=http://b/\r\n");
    TBMFile file(path);
    EXPECT_EQ(file.GetTitle(), QString::fromUtf8("テスト"));
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://a/"));
    EXPECT_TRUE(file.Matches(QString::fromUtf8("テス")));
    // Undecodable bytes appear in the title as backslash-x escapes in capitals.
    EXPECT_EQ(TBMFile(bad).GetTitle(), QStringLiteral("bad\\xFF\\xFE"));
    // Matching works on that escaped text and ignores letter case, so the lowercase escape still
    // finds it.
    EXPECT_TRUE(TBMFile(bad).Matches(QStringLiteral("\\xff")));
    expectSameRow(TBMFile::ReadRowOf(path), rowByGetters(file), "Shift-JIS name");

    // The write reaches the file under its raw name; bytesOf gives that raw path for reading it
    // back.
    file.SetComment(QStringLiteral("c"));
    EXPECT_TRUE(TempFavorites::readRawBytes(fav.bytesOf(test932 + ".URL")).endsWith("COMMENT=c\r\n"));
    // Renamed to a typed title, the file's name is UTF-8.
    ASSERT_TRUE(file.Rename(fav.root() + QString::fromUtf8("/テスト2.URL")));
    // After the rename the folder holds the undecodable file and the UTF-8 name only; the
    // Shift-JIS name is gone.
    EXPECT_EQ(TempFavorites::rawNames(fav.rootBytes()),
              (QList<QByteArray>{"bad\xFF\xFE.URL", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"
                                                    "2.URL"}));
    // The comment written before the rename moved with the file.
    EXPECT_EQ(file.GetComment(), QStringLiteral("c"));
}

TEST(Bookmark, WithoutThePrivateSectionEverythingIsUncheckedAndTheFirstSetterAddsIt)
{
    TempFavorites fav;
    const QByteArray original("[InternetShortcut]\r\nURL=http://a/\r\n");
    const QString path = fav.addFile(QStringLiteral("a.URL"), original);
    TBMFile file(path);
    // With no private section the row shows the file name as title, the shortcut's URL, and the
    // unchecked status text, with the other texts empty.
    expectSameRow(file.ReadRow(),
                  {QStringLiteral("a"), QStringLiteral("http://a/"), QString(), QStringLiteral("未調査"),
                   QString(), QString()},
                  "fresh");
    // The first setter appends the private section; later ones add their keys in the order they
    // are set.
    file.SetStatus(CheckStatusCode::Readable);
    file.SetCheckDate(dateTime(2026, 12, 11, 9, 5, 3));
    file.SetResponse(0.351);
    file.SetComment(QStringLiteral("日本語のコメント～"));
    // Keys go as STATUS, DATE, RESPONS (spelled so) and COMMENT; the date has an unpadded hour
    // with two-digit minutes and seconds, and the comment is stored in CP932.
    EXPECT_EQ(TempFavorites::readBytes(path),
              original + "[Lintora]\r\nSTATUS=1\r\nDATE=2026/12/11 9:05:03\r\nRESPONS=0.351\r\nCOMMENT=" +
                  encodeCp932(QStringLiteral("日本語のコメント～")) + "\r\n");
    // The response is stored as 0.351 but shown with one decimal, 0.4.
    expectSameRow(file.ReadRow(),
                  {QStringLiteral("a"), QStringLiteral("http://a/"), QStringLiteral("日本語のコメント～"),
                   QStringLiteral("読込可能"), QStringLiteral("0.4"), QStringLiteral("2026/12/11 9:05:03")},
                  "after setters");
    expectSameRow(rowByGetters(file), file.ReadRow(), "getters");

    // Rewriting keeps every line in place.
    file.SetStatus(CheckStatusCode::CannotConnect);
    EXPECT_EQ(TempFavorites::readBytes(path),
              original + "[Lintora]\r\nSTATUS=-2\r\nDATE=2026/12/11 9:05:03\r\nRESPONS=0.351\r\nCOMMENT=" +
                  encodeCp932(QStringLiteral("日本語のコメント～")) + "\r\n");
}

// Each case is the private section's lines as stored, with the status, response and date texts the
// row should show for them.
TEST(Bookmark, StoredValuesReadAsTheirTexts)
{
    struct Case
    {
        QByteArray lintoraLines;
        const char* statusText;
        const char* responseText;
        const char* dateText;
    };
    // A status outside the known codes shows no text; hex is read as its number; a word reads as
    // 0; a response of 0 shows nothing, while 1E-5 rounds to 0.0; a comma is no decimal point; a
    // date needs year first, may omit seconds, and shows a midnight time as the date alone.
    const Case cases[] = {
        {"STATUS=7\r\n", "", "", ""},
        {"STATUS=0x1\r\n", "読込可能", "", ""},
        {"STATUS=word\r\n", "未調査", "", ""},
        {"STATUS=-1\r\n", "読込不可", "", ""},
        {"STATUS=-3\r\n", "調査中...", "", ""},
        {"STATUS=-4\r\n", "処理不可", "", ""},
        {"RESPONS=0\r\n", "未調査", "", ""},
        {"RESPONS=0.04\r\n", "未調査", "0.0", ""},
        {"RESPONS=2.345\r\n", "未調査", "2.3", ""},
        {"RESPONS=12\r\n", "未調査", "12.0", ""},
        {"RESPONS=-0.25\r\n", "未調査", "-0.2", ""},
        {"RESPONS=1E-5\r\n", "未調査", "0.0", ""},
        {"RESPONS=1,5\r\n", "未調査", "", ""},
        {"DATE=2026/12/11\r\n", "未調査", "", "2026/12/11"},
        {"DATE=2026/12/11 0:00:00\r\n", "未調査", "", "2026/12/11"},
        {"DATE=2026/1/2 9:05\r\n", "未調査", "", "2026/01/02 9:05:00"},
        {"DATE=12/11/2026\r\n", "未調査", "", ""},
        {"DATE=\r\n", "未調査", "", ""},
    };
    TempFavorites fav;
    for (const Case& c : cases) {
        const QString path = fav.addShortcut(QString(), QStringLiteral("t"), QStringLiteral("http://t/"),
                                             QString(), c.lintoraLines);
        // A const record is enough for every getter and for ReadRow.
        const TBMFile file(path);
        const BookmarkRowTexts row = file.ReadRow();
        EXPECT_EQ(row.statusText, QString::fromUtf8(c.statusText)) << c.lintoraLines.constData();
        EXPECT_EQ(row.responseText, QString::fromUtf8(c.responseText)) << c.lintoraLines.constData();
        EXPECT_EQ(row.checkDateText, QString::fromUtf8(c.dateText)) << c.lintoraLines.constData();
        // Whatever the stored form, ReadRow agrees with the six getters.
        expectSameRow(row, rowByGetters(file), c.lintoraLines.toStdString());
    }
}

TEST(Bookmark, ACheckAtMidnightStoresTheDateAloneAndReadsBackAsMidnight)
{
    TempFavorites fav;
    const QString path = fav.addShortcut(QString(), QStringLiteral("m"), QStringLiteral("http://m/"));
    TBMFile file(path);
    // TDateTime counts in days, so 0.4 / 86400 is 0.4 of a second; stored to whole seconds the
    // time becomes midnight and only the date is written.
    file.SetCheckDate(dateTime(2026, 12, 11) + 0.4 / 86400.0); // 0.4 s past midnight
    EXPECT_TRUE(TempFavorites::readBytes(path).endsWith("[Lintora]\r\nDATE=2026/12/11\r\n"));
    // The fraction of a second is not kept: the date reads back as exact midnight.
    EXPECT_EQ(file.GetCheckDate(), dateTime(2026, 12, 11));
    EXPECT_EQ(file.GetCheckDateText(), QStringLiteral("2026/12/11"));
}

TEST(Bookmark, StatusTextsAndResponseTexts)
{
    // Codes 1 to -4 and 0 have texts; 2 and -5 lie outside and give empty strings.
    EXPECT_EQ(TBMFile::StatusText(0), QStringLiteral("未調査"));
    EXPECT_EQ(TBMFile::StatusText(1), QStringLiteral("読込可能"));
    EXPECT_EQ(TBMFile::StatusText(-1), QStringLiteral("読込不可"));
    EXPECT_EQ(TBMFile::StatusText(-2), QStringLiteral("接続不可"));
    EXPECT_EQ(TBMFile::StatusText(-3), QStringLiteral("調査中..."));
    EXPECT_EQ(TBMFile::StatusText(-4), QStringLiteral("処理不可"));
    EXPECT_EQ(TBMFile::StatusText(2), QString());
    EXPECT_EQ(TBMFile::StatusText(-5), QString());
    // Responses show one decimal; 1e20 is printed in full with no exponent.
    EXPECT_EQ(TBMFile::ResponseText(0.05), QStringLiteral("0.1"));
    EXPECT_EQ(TBMFile::ResponseText(0.25), QStringLiteral("0.2")); // exact binary half: to even, as printf
    EXPECT_EQ(TBMFile::ResponseText(30.0), QStringLiteral("30.0"));
    EXPECT_EQ(TBMFile::ResponseText(1e20), QStringLiteral("100000000000000000000.0"));
    EXPECT_EQ(TBMFile::CheckDateText(NullDateTime), QString());
}

TEST(Bookmark, TheTitleIsTheFileNameWithoutItsLastExtension)
{
    TempFavorites fav;
    // Only the last extension goes, in any letter case; a name that is only an extension gives an
    // empty title, and a name with no dot stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"a.b.URL", "a.b"}, {"x.url", "x"}, {".URL", ""}, {"日本語.URL", "日本語"}, {"noext", "noext"}};
    for (const auto& [name, title] : cases) {
        const QString path = fav.addFile(QString::fromUtf8(name), "[InternetShortcut]\r\nURL=http://t/\r\n");
        EXPECT_EQ(TBMFile(path).GetTitle(), QString::fromUtf8(title)) << name;
        EXPECT_EQ(TBMFile(path).ReadRow().title, QString::fromUtf8(title)) << name;
        // titleOfPath gives the same title from the path alone, without a record.
        EXPECT_EQ(titleOfPath(path), QString::fromUtf8(title)) << name;
    }
    // fileNameOfPath takes the last component, however many dots the folders above it hold.
    EXPECT_EQ(fileNameOfPath(QStringLiteral("/a/b.c/d.URL")), QStringLiteral("d.URL"));
}

TEST(Bookmark, RenameMovesTheFileButNeverOntoAnother)
{
    TempFavorites fav;
    const QString a = fav.addShortcut(QString(), QStringLiteral("a"), QStringLiteral("http://a/"));
    const QString b = fav.addShortcut(QString(), QStringLiteral("b"), QStringLiteral("http://b/"));
    const QByteArray aBytes = TempFavorites::readBytes(a);
    const QByteArray bBytes = TempFavorites::readBytes(b);
    TBMFile file(a);
    // Renaming onto an existing file fails, and the record still points at its own path with both
    // files' bytes untouched.
    EXPECT_FALSE(file.Rename(b));
    EXPECT_EQ(file.FilePath(), a);
    EXPECT_EQ(TempFavorites::readBytes(a), aBytes);
    EXPECT_EQ(TempFavorites::readBytes(b), bBytes);
    // A target in a folder that does not exist fails too, and the record still reads its file.
    EXPECT_FALSE(file.Rename(fav.root() + QStringLiteral("/nofolder/c.URL")));
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://a/"));

    const QString c = fav.root() + QStringLiteral("/新しい名前.URL");
    // A free name succeeds: FilePath, the title and later writes all follow the file to its new
    // name.
    EXPECT_TRUE(file.Rename(c));
    EXPECT_EQ(file.FilePath(), c);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(file.GetTitle(), QStringLiteral("新しい名前"));
    file.SetComment(QStringLiteral("moved"));
    EXPECT_EQ(TBMFile(c).GetComment(), QStringLiteral("moved"));

    // Renaming a record whose file is gone fails.
    TBMFile gone(b);
    QFile::remove(b);
    EXPECT_FALSE(gone.Rename(fav.root() + QStringLiteral("/d.URL")));
}

TEST(Bookmark, MatchesLooksInTitleUrlAndCommentLetterCaseAside)
{
    TempFavorites fav;
    const QString path =
        fav.addShortcut(QString(), QStringLiteral("Ｔｉｔｌｅ日本"), QStringLiteral("http://example.com/ABC"),
                        QStringLiteral("a Comment in ελληνικα"));
    const TBMFile file(path);
    // Matching ignores letter case in full-width Latin and Greek as well as ASCII, over title,
    // address and comment.
    for (const char* hit : {"abc", "ABC", "ｔｉｔｌｅ", "日本", "comment", "EXAMPLE.COM/", "ΕΛΛΗΝΙΚΑ", "Ελλ"})
        EXPECT_TRUE(file.Matches(QString::fromUtf8(hit))) << hit;
    // An empty text matches nothing; ASCII letters do not match their full-width forms; characters
    // must be next to each other in the order given.
    for (const char* miss : {"", "xyz", "title", "本日"})
        EXPECT_FALSE(file.Matches(QString::fromUtf8(miss))) << miss;
    // A trail byte that looks like an ASCII letter is no letter: "ｂ" (82 82) must not match "B".
    const QString sjis =
        fav.addShortcut(QString(), QStringLiteral("t"), QStringLiteral("http://x/"), QStringLiteral("ｂ"));
    EXPECT_FALSE(TBMFile(sjis).Matches(QStringLiteral("B")));
}

TEST(Bookmark, ALongCommentReadsAsItsFirst2047Bytes)
{
    TempFavorites fav;
    const QString path = fav.addShortcut(QString(), QStringLiteral("l"), QStringLiteral("http://l/"));
    TBMFile file(path);
    const QString comment(3000, QLatin1Char('c'));
    // The whole comment is written; only reading stops at 2047 bytes, which here are 2047
    // characters as each is one byte.
    file.SetComment(comment);
    EXPECT_EQ(file.GetComment(), comment.left(2047));
    EXPECT_TRUE(TempFavorites::readBytes(path).contains(comment.toLatin1()));
}

TEST(Bookmark, AReadOnlyShortcutRefusesWritesWithTheMessage)
{
    TempFavorites fav;
    const QString path =
        fav.addShortcut(QString(), QStringLiteral("ro"), QStringLiteral("http://ro/"), QStringLiteral("old"));
    const QByteArray original = TempFavorites::readBytes(path);
    // The record is opened after the file was made read-only.
    TempFavorites::makeReadOnly(path);
    TBMFile file(path);
    // Each setter is wrapped so the loop can check that every one of them throws on its own.
    const std::function<void()> setters[] = {
        [&] { file.SetURL(QStringLiteral("http://new/")); },
        [&] { file.SetComment(QStringLiteral("new")); },
        [&] { file.SetStatus(1); },
        [&] { file.SetCheckDate(dateTime(2026, 1, 1)); },
        [&] { file.SetResponse(1.0); },
    };
    for (const auto& set : setters) {
        try {
            set();
            ADD_FAILURE() << "a write to a read-only file went through";
        } catch (const WriteError& e) {
            // The message is the full path followed by the fixed suffix.
            EXPECT_EQ(e.message(), path + QStringLiteral(" に書き込めません"));
        }
    }
    // No setter changed the file, and the record still reads the old comment.
    EXPECT_EQ(TempFavorites::readBytes(path), original);
    EXPECT_EQ(file.GetComment(), QStringLiteral("old"));
}

TEST(Bookmark, TwoRecordsOnOneFileSeeEachOthersWrites)
{
    TempFavorites fav;
    const QString path = fav.addShortcut(QString(), QStringLiteral("s"), QStringLiteral("http://s/"));
    TBMFile first(path);
    TBMFile second(path);
    // A write through one record is seen at once by another record on the same file, so neither
    // holds a stale copy of what it read.
    first.SetComment(QStringLiteral("from first"));
    EXPECT_EQ(second.GetComment(), QStringLiteral("from first"));
    second.SetStatus(-1);
    EXPECT_EQ(first.GetStatusText(), QStringLiteral("読込不可"));
}

TEST(Bookmark, ALinkedShortcutStaysALink)
{
    TempFavorites fav;
    const QString target =
        fav.addShortcut(QStringLiteral("store"), QStringLiteral("t"), QStringLiteral("http://t/"));
    const QString link = fav.root() + QStringLiteral("/l.URL");
    ASSERT_TRUE(QFile::link(target, link));
    TBMFile file(link);
    // The write goes to the target through the link, and the link stays a link.
    file.SetComment(QStringLiteral("via link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TBMFile(target).GetComment(), QStringLiteral("via link"));
    // The title comes from the link's own name, not the target's.
    EXPECT_EQ(file.GetTitle(), QStringLiteral("l"));
}

TEST(Bookmark, OpenHandsTheUrlToTheBrowserAndSaysWhenItCannot)
{
    TempFavorites fav;
    RecordingOpener recorder;
    RecordingMessageService messages;
    // Messages are recorded from here on and the service is cleared before the checks, once every
    // Open has run.
    MessageService::setInstance(&messages);
    TBMFile(fav.addShortcut(QString(), QStringLiteral("w"), QStringLiteral("https://example.com/a?b=c")))
        .Open();
    TBMFile(fav.addShortcut(QString(), QStringLiteral("m"), QStringLiteral("mailto:taro@example.jp"))).Open();
    // A shortcut with no address opens nothing and says nothing.
    TBMFile(fav.addFile(QStringLiteral("e.URL"), "[InternetShortcut]\r\n")).Open(); // no URL: nothing
    EXPECT_TRUE(messages.entries.isEmpty());
    // This address is not handed to the opener; instead one message naming it is recorded.
    TBMFile(fav.addShortcut(QString(), QStringLiteral("j"), QStringLiteral("javascript:alert(1)"))).Open();
    MessageService::setInstance(nullptr);
    EXPECT_EQ(recorder.opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a?b=c")),
                                                   QUrl(QStringLiteral("mailto:taro@example.jp"))}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("javascript:alert(1) を開けません")});
}

TEST(Bookmark, OpenOpensNothingWhereNoOpenerIsInstalled)
{
    // As on the command line, which links no desktop.
    TempFavorites fav;
    RecordingOpener recorder;
    RecordingMessageService messages;
    MessageService::setInstance(&messages);
    // installAddressOpener returns the opener in place, which is put back below; an empty one
    // leaves nothing to open with.
    const AddressOpener program = installAddressOpener({});
    TBMFile(fav.addShortcut(QString(), QStringLiteral("w"), QStringLiteral("https://example.com/"))).Open();
    // With no opener the refused address brings no message either.
    TBMFile(fav.addShortcut(QString(), QStringLiteral("j"), QStringLiteral("javascript:alert(1)"))).Open();
    installAddressOpener(program);
    MessageService::setInstance(nullptr);
    EXPECT_TRUE(recorder.opener.opened.isEmpty());
    EXPECT_TRUE(messages.entries.isEmpty());

    // Whatever is installed gets the address as the file holds it.
    QStringList handed;
    // An installed function is given the address string as stored, even with a scheme the default
    // opener does not take.
    installAddressOpener([&handed](const QString& address) { handed.append(address); });
    TBMFile(fav.addShortcut(QString(), QStringLiteral("x"), QStringLiteral("x-unknown:raw text"))).Open();
    installAddressOpener(program);
    EXPECT_EQ(handed, QStringList{QStringLiteral("x-unknown:raw text")});
}

TEST(Bookmark, ReadRowGivesWhatTheGettersGiveEvenForOddFiles)
{
    const QByteArray files[] = {
        QByteArray("\x00\x01\x02[Lintora]\x00\r\nCOMMENT=\x81\r\n", 26),
        "\xEF\xBB\xBF[DEFAULT]\r\nBASEURL=\"http://q/\"\r\n[Lintora]\r\nSTATUS= 0x01 \r\nRESPONS= 3.25\r\n",
        "[lintora]\nstatus=1\ncomment='x'\ndate=2026/12/11 23:59:59\n[Lintora]\nSTATUS=-1\n",
        "[InternetShortcut]\r\nURL=" + QByteArray(5000, 'u') + "\r\n",
        "no sections at all",
        "",
    };
    TempFavorites fav;
    int n = 0;
    for (const QByteArray& content : files) {
        // n goes up after arg, so each file's tag below is one more than its number: odd0 is
        // tagged 1.
        const QString path = fav.addFile(QStringLiteral("odd%1.URL").arg(n++), content);
        const TBMFile file(path);
        expectSameRow(file.ReadRow(), rowByGetters(file), std::to_string(n));
        expectSameRow(TBMFile::ReadRowOf(path), rowByGetters(file), std::to_string(n));
    }
    // A missing path read through ReadRowOf shows only the unchecked status text.
    expectSameRow(TBMFile::ReadRowOf(fav.root() + QStringLiteral("/none.URL")),
                  {QString(), QString(), QString(), QStringLiteral("未調査"), QString(), QString()},
                  "missing");
    // odd1 is the second content: its quotes go, its hex status is 1, and 3.25 shows as 3.2.
    const TBMFile quoted(fav.root() + QStringLiteral("/odd1.URL"));
    EXPECT_EQ(quoted.GetURL(), QStringLiteral("http://q/"));
    EXPECT_EQ(quoted.GetStatusText(), QStringLiteral("読込可能"));
    EXPECT_EQ(quoted.GetResponseText(), QStringLiteral("3.2"));
    // odd2: the lowercase section is read, its first status 1 wins over the later STATUS=-1, and
    // the single quotes come off the comment.
    const TBMFile lowercase(fav.root() + QStringLiteral("/odd2.URL"));
    EXPECT_EQ(lowercase.GetStatusText(), QStringLiteral("読込可能"));
    EXPECT_EQ(lowercase.GetComment(), QStringLiteral("x"));
}

// A shortcut file far beyond the read bound (a sparse one of 2 GiB) reads as its first part, and a
// write to it is refused rather than cutting the file down to what was read.
TEST(Bookmark, AHugeFileReadsAsItsFirstPartAndRefusesWrites)
{
    TempFavorites fav;
    const QString path = fav.addFile(
        QStringLiteral("huge.URL"), "[InternetShortcut]\r\nURL=http://huge/\r\n[Lintora]\r\nCOMMENT=big\r\n");
    // The shift is done in off_t because 2 << 30 in a 32-bit int would overflow; the file is
    // extended to 2147483648 bytes without data written after the short content.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(2) << 30), 0);
    TBMFile file(path);
    EXPECT_EQ(file.GetURL(), QStringLiteral("http://huge/"));
    EXPECT_EQ(file.GetComment(), QStringLiteral("big"));
    EXPECT_TRUE(file.Matches(QStringLiteral("HUGE")));
    // ReadRowOf reads the same first part the record reads.
    expectSameRow(TBMFile::ReadRowOf(path), rowByGetters(file), "huge");

    const std::function<void()> setters[] = {
        [&] { file.SetURL(QStringLiteral("http://new/")); },
        [&] { file.SetComment(QStringLiteral("new")); },
        [&] { file.SetStatus(1); },
        [&] { file.SetCheckResult(dateTime(2026, 1, 1), 1, 0.5); },
    };
    for (const auto& set : setters) {
        try {
            set();
            ADD_FAILURE() << "a write to a file beyond the read bound went through";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.message(), path + QStringLiteral(" に書き込めません"));
        }
    }
    // The size, again shifted as qint64, shows no write cut the file down.
    EXPECT_EQ(QFileInfo(path).size(), qint64(2) << 30);
    EXPECT_EQ(file.GetComment(), QStringLiteral("big"));
}
