/*
 * Reads and writes one bookmark shortcut file, an INI file of CP932 text whose address, comment
 * and check results sit in fixed sections and keys. A TBMFile holds an IniFile only when its file
 * existed at construction; every getter reads the whole content again and every setter is a no-op
 * unless the file still exists. Writes use ReplaceExisting mode, so a shortcut deleted meanwhile
 * is never re-created. The static ReadRowOf, ReadExportTextsOf and ReadCheckStateOf work on a path
 * with no TBMFile, reading the file once and fetching all their keys in one lookupMany pass.
 */
#include "store/BookmarkFile.h"

#include "platform/AddressOpener.h"
#include "platform/BoundedRead.h"
#include "platform/Cp932.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RenameNoReplace.h"
#include "platform/SafeWrite.h"

#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

namespace {

// Sections and keys of a shortcut file. The private section's key really is "RESPONS".
const QByteArray DefaultSection = QByteArrayLiteral("DEFAULT");
const QByteArray BaseUrlKey = QByteArrayLiteral("BASEURL");
const QByteArray ShortcutSection = QByteArrayLiteral("InternetShortcut");
const QByteArray UrlKey = QByteArrayLiteral("URL");
const QByteArray LintoraSection = QByteArrayLiteral("Lintora");
const QByteArray CommentKey = QByteArrayLiteral("COMMENT");
const QByteArray StatusKey = QByteArrayLiteral("STATUS");
const QByteArray DateKey = QByteArrayLiteral("DATE");
const QByteArray ResponseKey = QByteArrayLiteral("RESPONS");

// What the stored values read as; shared by the getters and ReadRow so that both give the same.
using Value = std::optional<QByteArray>;

// An address never ends in a blank: one stored with blanks at its ends (quoted, so that the INI read
// rule kept them) reads without them, and SetURL stores none.
QString addressFrom(const QByteArray& value)
{
    return decodeCp932(value).trimmed();
}

QString urlFrom(const Value& base, const Value& url)
{
    if (base) {
        QString address = addressFrom(*base);
        if (!address.isEmpty())
            return address;
    }
    return url ? addressFrom(*url) : QString();
}

QString textFrom(const Value& value)
{
    return value ? decodeCp932(*value) : QString();
}

CheckStatus statusFrom(const Value& value)
{
    // A missing or unparsable STATUS reads as 0.
    return value ? ini::parseInteger(*value).value_or(0) : 0;
}

TDateTime checkDateFrom(const Value& value)
{
    // The date text is taken as Latin-1; a missing or unparsable one gives NullDateTime, which
    // CheckDateText shows as empty.
    TDateTime result = NullDateTime;
    if (!value || !parseDateTime(QString::fromLatin1(*value), result))
        return NullDateTime;
    return result;
}

double responseFrom(const Value& value)
{
    return value ? ini::parseFloat(*value).value_or(0.0) : 0.0;
}

// Same result as urlFrom, but the URL key is looked up only when BASEURL is missing or blank.
QString urlIn(const QByteArray& content)
{
    const Value base = ini::lookup(content, DefaultSection, BaseUrlKey);
    if (base) {
        QString address = addressFrom(*base);
        if (!address.isEmpty())
            return address;
    }
    return urlFrom(std::nullopt, ini::lookup(content, ShortcutSection, UrlKey));
}

QString commentIn(const QByteArray& content)
{
    return textFrom(ini::lookup(content, LintoraSection, CommentKey));
}

CheckStatus statusIn(const QByteArray& content)
{
    return statusFrom(ini::lookup(content, LintoraSection, StatusKey));
}

TDateTime checkDateIn(const QByteArray& content)
{
    return checkDateFrom(ini::lookup(content, LintoraSection, DateKey));
}

double responseIn(const QByteArray& content)
{
    return responseFrom(ini::lookup(content, LintoraSection, ResponseKey));
}

} // namespace

QString fileNameOfPath(const QString& path)
{
    // With no slash lastIndexOf gives -1, so the whole path is returned: "a/b.url" gives "b.url",
    // "b.url" stays "b.url".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString titleOfPath(const QString& path)
{
    const QString name = fileNameOfPath(path);
    // Only the last extension goes: "x.tar.url" gives "x.tar"; ".url" gives an empty title; a name
    // without a dot is kept whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString shownTitleOfPath(const QString& path)
{
    return displayFileName(titleOfPath(path));
}

TBMFile::TBMFile(const QString& path, const QString& favoritesFolder) : m_filePath(path)
{
    m_scope.root = favoritesFolder;
    // Recorded once, when opened: a shortcut opened as a link is written through it; for a plain
    // file, a link put at the name later refuses the write.
    m_scope.throughLink = isSymbolicLink(path);
    // With no Ini, present() stays false for good and every setter does nothing, even if the file
    // appears later.
    if (fileExists(path))
        openIni();
}

void TBMFile::openIni()
{
    Ini = std::make_unique<IniFile>(m_filePath, WriteMode::ReplaceExisting);
    Ini->setWriteScope(m_scope);
}

bool TBMFile::present() const
{
    // A file deleted after opening reads as empty texts and zero values rather than failing.
    return Ini && fileExists(m_filePath);
}

QString TBMFile::GetTitle() const
{
    return present() ? shownTitleOfPath(m_filePath) : QString();
}

bool TBMFile::Rename(const QString& newPath)
{
    if (!fileExists(m_filePath))
        return false;
    // On failure the record keeps its old path and IniFile; the favorites root bounds where the
    // new name may go.
    if (!renameNoReplace(m_filePath, newPath, m_scope.root))
        return false;
    // A rename moves a link as a link: the record stays opened on what it was opened on.
    m_filePath = newPath;
    // A new IniFile is needed because the old one is bound to the old path; the scope, including
    // throughLink, carries over.
    openIni();
    return true;
}

QString TBMFile::GetURL() const
{
    return present() ? urlIn(Ini->readContent()) : QString();
}

void TBMFile::SetURL(const QString& url)
{
    // Blanks typed or pasted at the ends are dropped: the list, the browser and the check get the
    // address itself.
    if (present())
        Ini->writeString(QString::fromLatin1(DefaultSection), QString::fromLatin1(BaseUrlKey), url.trimmed());
}

QString TBMFile::GetComment() const
{
    return present() ? commentIn(Ini->readContent()) : QString();
}

void TBMFile::SetComment(const QString& text)
{
    if (present())
        Ini->writeString(QString::fromLatin1(LintoraSection), QString::fromLatin1(CommentKey), text);
}

void TBMFile::SetURLAndComment(const QString& url, const QString& comment)
{
    // Both keys go in one write call rather than two setter calls.
    if (present())
        Ini->write({{QString::fromLatin1(DefaultSection), QString::fromLatin1(BaseUrlKey), url.trimmed()},
                    {QString::fromLatin1(LintoraSection), QString::fromLatin1(CommentKey), comment}});
}

CheckStatus TBMFile::GetStatus() const
{
    return present() ? statusIn(Ini->readContent()) : 0;
}

void TBMFile::SetStatus(CheckStatus code)
{
    if (present())
        Ini->writeInteger(QString::fromLatin1(LintoraSection), QString::fromLatin1(StatusKey), code);
}

QString TBMFile::GetStatusText() const
{
    return StatusText(GetStatus());
}

TDateTime TBMFile::GetCheckDate() const
{
    return present() ? checkDateIn(Ini->readContent()) : NullDateTime;
}

void TBMFile::SetCheckDate(TDateTime when)
{
    if (present())
        Ini->writeDateTime(QString::fromLatin1(LintoraSection), QString::fromLatin1(DateKey), when);
}

QString TBMFile::GetCheckDateText() const
{
    return CheckDateText(GetCheckDate());
}

double TBMFile::GetResponse() const
{
    return present() ? responseIn(Ini->readContent()) : 0.0;
}

void TBMFile::SetResponse(double seconds)
{
    if (present())
        Ini->writeFloat(QString::fromLatin1(LintoraSection), QString::fromLatin1(ResponseKey), seconds);
}

void TBMFile::SetCheckResult(TDateTime when, CheckStatus code, std::optional<double> responseSeconds)
{
    if (!present())
        return;
    const QString section = QString::fromLatin1(LintoraSection);
    // Date and status are written together; when responseSeconds is empty the stored RESPONS value
    // is left as it was.
    std::vector<IniEntry> entries{{section, QString::fromLatin1(DateKey), formatDateTime(when)},
                                  {section, QString::fromLatin1(StatusKey), QString::number(code)}};
    if (responseSeconds)
        entries.push_back({section, QString::fromLatin1(ResponseKey),
                           QString::fromLatin1(ini::formatFloat(*responseSeconds))});
    Ini->write(entries);
}

QString TBMFile::GetResponseText() const
{
    return ResponseText(GetResponse());
}

QString TBMFile::StatusText(CheckStatus code)
{
    switch (code) {
    case CheckStatusCode::NotChecked:
        return QStringLiteral("未調査");
    case CheckStatusCode::Readable:
        return QStringLiteral("読込可能");
    case CheckStatusCode::Unreadable:
        return QStringLiteral("読込不可");
    case CheckStatusCode::CannotConnect:
        return QStringLiteral("接続不可");
    case CheckStatusCode::Checking:
        return QStringLiteral("調査中...");
    case CheckStatusCode::Unprocessable:
        return QStringLiteral("処理不可");
    default:
        // Any code not listed gives an empty text.
        return QString();
    }
}

QString TBMFile::ResponseText(double seconds)
{
    // 0 means no response time was stored, shown as empty.
    if (seconds == 0)
        return QString();
    // "%0.1f", but with "." whatever the C locale says.
    char buffer[400];
    // One digit after the point in fixed notation: 0.347 gives "0.3". The 400-byte buffer holds
    // any finite double in this form, since the largest runs to about 310 digits.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 1);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buffer, end - buffer);
}

QString TBMFile::CheckDateText(TDateTime when)
{
    return when == NullDateTime ? QString() : formatDateTime(when);
}

void TBMFile::Open() const
{
    // The browser gets the bookmark's address itself, through whatever the program installed; an
    // empty one opens nothing.
    openAddress(GetURL());
}

bool TBMFile::Matches(const QString& searchText) const
{
    // Search text and each compared text are uppercased, so the match ignores letter case as far
    // as toUpper does; an empty search matches nothing.
    const QString wanted = searchText.toUpper();
    if (wanted.isEmpty() || !present())
        return false;
    return MatchesContent(m_filePath, Ini->readContent(), wanted);
}

// wanted must already be uppercased by the caller; title, address and comment are tried in that
// order, stopping at the first hit.
bool TBMFile::MatchesContent(const QString& path, const QByteArray& content, const QString& wanted)
{
    if (wanted.isEmpty())
        return false;
    if (shownTitleOfPath(path).toUpper().contains(wanted))
        return true;
    const std::vector<Value> values = ini::lookupMany(
        content, {{"DEFAULT", "BASEURL"}, {"InternetShortcut", "URL"}, {"Lintora", "COMMENT"}});
    if (urlFrom(values[0], values[1]).toUpper().contains(wanted))
        return true;
    return textFrom(values[2]).toUpper().contains(wanted);
}

BookmarkRowTexts TBMFile::ReadRow() const
{
    // A record opened on a missing file shows only the not-checked status; otherwise the row is
    // read afresh from the path, not through Ini.
    if (!Ini) {
        BookmarkRowTexts row;
        row.statusText = StatusText(CheckStatusCode::NotChecked);
        return row;
    }
    return ReadRowOf(m_filePath);
}

BookmarkRowTexts TBMFile::ReadRowOf(const QString& path)
{
    BookmarkRowTexts row;
    QByteArray content;
    // One read answers the existence test too; only a file that exists but cannot be read needs
    // the separate test, to tell it from a missing one.
    if (!readWholeFile(path, content) && !fileExists(path)) {
        row.statusText = StatusText(CheckStatusCode::NotChecked);
        return row;
    }
    const std::vector<Value> values = ini::lookupMany(content, {{"DEFAULT", "BASEURL"},
                                                                {"InternetShortcut", "URL"},
                                                                {"Lintora", "COMMENT"},
                                                                {"Lintora", "STATUS"},
                                                                {"Lintora", "RESPONS"},
                                                                {"Lintora", "DATE"}});
    row.title = shownTitleOfPath(path);
    row.url = urlFrom(values[0], values[1]);
    row.comment = textFrom(values[2]);
    row.statusText = StatusText(statusFrom(values[3]));
    row.responseText = ResponseText(responseFrom(values[4]));
    row.checkDateText = CheckDateText(checkDateFrom(values[5]));
    return row;
}

bool TBMFile::ReadExportTextsOf(const QString& path, BookmarkExportTexts& texts)
{
    texts.title = shownTitleOfPath(path);
    // Content and times come from the same open descriptor, so both describe one file even if the
    // name is replaced meanwhile.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fileExists(path); // there but unreadable: a bookmark without an address
    QByteArray content;
    readOpenFile(fd, content);
    // The times come from the file that was read, not from whatever holds the name by now.
    if (const std::optional<FileTimes> times = fileTimesOfOpenFile(fd))
        texts.times = *times;
    ::close(fd);
    const std::vector<Value> values = ini::lookupMany(
        content, {{"DEFAULT", "BASEURL"}, {"InternetShortcut", "URL"}, {"Lintora", "COMMENT"}});
    texts.url = urlFrom(values[0], values[1]);
    texts.comment = textFrom(values[2]);
    return true;
}

BookmarkCheckState TBMFile::ReadCheckStateOf(const QString& path)
{
    BookmarkCheckState state;
    QByteArray content;
    // A missing file returns the state as default-constructed; an unreadable one is marked present
    // with empty values.
    if (!readWholeFile(path, content) && !fileExists(path))
        return state;
    state.present = true;
    const std::vector<Value> values = ini::lookupMany(
        content,
        {{"DEFAULT", "BASEURL"}, {"InternetShortcut", "URL"}, {"Lintora", "STATUS"}, {"Lintora", "DATE"}});
    state.url = urlFrom(values[0], values[1]);
    state.status = statusFrom(values[2]);
    state.checkDate = checkDateFrom(values[3]);
    return state;
}

} // namespace lintora
