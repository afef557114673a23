#pragma once

#include "platform/DateTime.h"
#include "platform/FileStatus.h"
#include "store/IniFile.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace lintora {

// The result of a bookmark's last link check, stored as STATUS.
using CheckStatus = std::int32_t;

namespace CheckStatusCode {
constexpr CheckStatus NotChecked = 0;
constexpr CheckStatus Readable = 1;
constexpr CheckStatus Unreadable = -1;
constexpr CheckStatus CannotConnect = -2;
constexpr CheckStatus Checking = -3;
constexpr CheckStatus Unprocessable = -4;
} // namespace CheckStatusCode

// What an export takes of a shortcut file: its title, URL and comment as the getters give them, and
// the file's times.
struct BookmarkExportTexts
{
    QString title;
    QString url;
    QString comment;
    FileTimes times;
};

// The six texts of a bookmark list row, exactly as the six getters would give them at that moment.
struct BookmarkRowTexts
{
    QString title;
    QString url;
    QString comment;
    QString statusText;
    QString responseText;
    QString checkDateText;
};

// What a link check needs to know of a bookmark before it starts: its URL and its last result.
struct BookmarkCheckState
{
    bool present = false; // a file exists at the path
    QString url;
    CheckStatus status = 0;
    TDateTime checkDate = 0; // the null date-time when never checked
};

// One Internet shortcut (.URL) file, opened on a path for one command, list fill or check. Nothing is
// cached: getters read the file anew and setters write through at once. A record opened where no
// file existed stays "missing" for its whole life: getters give empty values, setters write nothing.
//
// favoritesFolder, when the file lies in it, keeps every change inside: a rename or write whose
// folder part below it passes through a symbolic link (a folder replaced by a link since the tree
// was read) is refused. A write goes through a link at the file's own name only when the record was
// opened on that link.
class TBMFile
{
public:
    explicit TBMFile(const QString& path, const QString& favoritesFolder = QString());
    TBMFile(const TBMFile&) = delete;
    TBMFile& operator=(const TBMFile&) = delete;

    const QString& FilePath() const { return m_filePath; }

    // The title as it is shown (a name kept in CP932 bytes decoded), see shownTitleOfPath.
    QString GetTitle() const;
    bool Rename(const QString& newPath);

    // BASEURL, or URL when that is empty; an address never has blanks at its ends, so neither
    // reading nor writing keeps them.
    QString GetURL() const;
    void SetURL(const QString& url);
    QString GetComment() const;
    void SetComment(const QString& text);
    // SetURL and then SetComment as one change of the file (the information dialog's): the file
    // gets both or, when the write is refused, neither.
    void SetURLAndComment(const QString& url, const QString& comment);
    CheckStatus GetStatus() const;
    void SetStatus(CheckStatus code);
    QString GetStatusText() const;
    TDateTime GetCheckDate() const;
    void SetCheckDate(TDateTime when);
    QString GetCheckDateText() const;
    double GetResponse() const;
    void SetResponse(double seconds);
    QString GetResponseText() const;
    // What a link check stores: DATE, STATUS and, when given, RESPONS, the same lines as the three
    // setters in that order would leave, but as one change of the file, so that a file never holds
    // the date of one check with the status of another. Nothing when missing; a refused write throws
    // WriteError and leaves the file as it was.
    void SetCheckResult(TDateTime when, CheckStatus code, std::optional<double> responseSeconds);

    static QString StatusText(CheckStatus code);

    // Hands the bookmark's address to the opener the program installed (installAddressOpener): the
    // window's opens it in the browser or mail program under its rules (nothing that could start a
    // program: see openInBrowser) and says in a message box when it cannot. Without one, as on the
    // command line, nothing is opened.
    void Open() const;
    // True when the text occurs, letter case aside, in the title, the URL or the comment.
    // Reads the file once.
    bool Matches(const QString& searchText) const;

    // Matches on content already read from the file at path; wanted is the search text in capitals.
    // Only the fields tried are decoded, in the order title, URL, comment.
    static bool MatchesContent(const QString& path, const QByteArray& content, const QString& wanted);

    // All six row texts from a single read of the file.
    BookmarkRowTexts ReadRow() const;
    // The same as TBMFile(path).ReadRow(), for filling many rows: the record's existence test and
    // the read are one opening of the file, so a row costs one open and one read.
    static BookmarkRowTexts ReadRowOf(const QString& path);
    // The URL, status and check date of the file at path, from a single read, as the getters of a
    // record opened there would give them.
    static BookmarkCheckState ReadCheckStateOf(const QString& path);
    // What an export takes of the file at path, from one opening of it; false when it is gone.
    static bool ReadExportTextsOf(const QString& path, BookmarkExportTexts& texts);

    // Text forms shared with the list's sort.
    static QString ResponseText(double seconds);  // "" for exactly 0, else "%0.1f"
    static QString CheckDateText(TDateTime when); // "" for the null date-time

    static constexpr const char* PrivateSection = "Lintora";

private:
    bool present() const; // Ini was opened and a file exists at FilePath now
    void openIni();

    std::unique_ptr<IniFile> Ini;
    QString m_filePath;
    WriteScope m_scope;
};

// Title of a shortcut path: the file name without its last extension.
QString titleOfPath(const QString& path);
// The title as the list shows it (displayFileName): a title kept in CP932 bytes shows decoded.
QString shownTitleOfPath(const QString& path);
// The file name part of a path (after its last "/").
QString fileNameOfPath(const QString& path);

} // namespace lintora
