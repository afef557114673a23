// Feeds arbitrary bytes to the shortcut file record as the content of a .URL file, as a favorites
// folder from anywhere may hold: reading must never crash, the one-read forms used for the list
// and the check must agree with the getters, and the setters must write what reads back while
// leaving the other values as they were.

#include "store/BookmarkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace lintora;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString& shortcutPath()
{
    // Every write of the record is synced to disk; on a memory file system that costs next to
    // nothing, which makes for many more runs a second.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/lintora-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/lintora-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("Bookmark.URL"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A shortcut file is a few hundred bytes; what the record refuses to read whole is another test.
    if (size > 65536)
        return 0;
    const QString& path = shortcutPath();
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();

    TBMFile record(path);
    const QString url = record.GetURL();
    const QString comment = record.GetComment();
    const CheckStatus status = record.GetStatus();
    const TDateTime checkDate = record.GetCheckDate();
    const double response = record.GetResponse();

    const BookmarkRowTexts row = TBMFile::ReadRowOf(path);
    check(row.url == url);
    check(row.comment == comment);
    check(row.statusText == record.GetStatusText());
    check(row.responseText == record.GetResponseText());
    check(row.checkDateText == record.GetCheckDateText());
    const BookmarkCheckState state = TBMFile::ReadCheckStateOf(path);
    check(state.present);
    check(state.url == url);
    check(state.status == status);
    check(state.checkDate == checkDate);

    // A comment written reads back, and the address and the check result stay.
    const QString newComment = QStringLiteral("コメント %1").arg(size);
    record.SetComment(newComment);
    check(record.GetComment() == newComment);
    check(record.GetURL() == url);
    check(record.GetStatus() == status);
    check(record.GetCheckDate() == checkDate);
    check(record.GetResponse() == response);

    // So does a check result, leaving the address and the comment.
    record.SetCheckResult(45000.5, CheckStatusCode::Readable, 1.5);
    check(record.GetStatus() == CheckStatusCode::Readable);
    check(record.GetCheckDate() == 45000.5);
    check(record.GetResponse() == 1.5);
    check(record.GetURL() == url);
    check(record.GetComment() == newComment);

    // And an address, leaving the rest.
    const QString newUrl = QStringLiteral("http://example.com/%1").arg(size);
    record.SetURL(newUrl);
    check(record.GetURL() == newUrl);
    check(record.GetComment() == newComment);
    check(record.GetStatus() == CheckStatusCode::Readable);
    return 0;
}
