#pragma once

#include "exchange/BookmarkHtmlDocument.h"
#include "exchange/ExchangeControl.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace lintora {

struct ImportSummary
{
    int folders = 0;
    int bookmarks = 0;
    // Names that differ from their titles: altered for Windows, taken from the address, or numbered
    // because of a clash.
    int renamedNames = 0;
    // Comments that held characters without a Shift-JIS form ("?" now stands for them).
    int changedComments = 0;
    // Addresses and comments cut at a character to what a shortcut file reads back (2047 bytes).
    int cutValues = 0;
    // Stopped on request before the end; what was made until then stays.
    bool cancelled = false;
};

// Makes folders and shortcut files from entries as a reader delivers them, one at a time, so that a
// file of any size costs memory only for its folders. Names cost the same for every entry, however
// many equal titles a folder gets.
class BookmarkImporter
{
public:
    // Checks intoFolder before anything is read: throws BookmarkExchangeError when it is missing and
    // WriteError when it refuses writes.
    BookmarkImporter(const QString& intoFolder, ExchangeControl* control = nullptr);

    // Makes the entry (its parent, when not -1, is the index of an earlier folder entry: entries are
    // numbered from 0 in the order given). False once a cancel was asked for: nothing more is made.
    // Throws WriteError when a folder or file cannot be made (what was made before stays).
    bool add(const BookmarkHtmlEntry& entry);

    // Sets the folders' dates (every file made in a folder changed its date again) and gives the
    // counts.
    ImportSummary finish();

private:
    // A folder being filled, with the names taken in it (by clashKey) and, per name, the clash
    // number to try next.
    struct Target
    {
        QString path;
        QSet<QString> taken;
        QHash<QString, int> nextAttempt;
        // The name of the Links bar's folder (リンク) in it, when it has one.
        QString links;
    };

    int targetFor(const BookmarkHtmlEntry& entry) const;
    int addTarget(const QString& path, bool existing);
    QString createFolder(Target& parent, const QString& name, QString& path);
    QString createShortcut(Target& parent, const QString& name, const QByteArray& bytes, qint64 time);

    ExchangeControl* m_control;
    ImportSummary m_summary;
    std::vector<Target> m_targets;                         // [0] is the folder imported into
    QHash<int, int> m_targetOfFolder;                      // folder entry index -> target
    std::vector<std::pair<QString, qint64>> m_folderTimes; // set at the end
    int m_index = 0;
};

// Imports a bookmark HTML file into intoFolder: its folders become folders, its bookmarks shortcut
// files as Windows writes them ([InternetShortcut] URL=, CP932, CR LF), a description the comment.
// Nothing existing is ever replaced: a clash gets "name (2)", "name (3)"...
// Throws BookmarkExchangeError, before creating anything, for a file that cannot be read or is no
// bookmark file and for a missing intoFolder; throws WriteError when a folder or file cannot be
// created (what was created before stays).
// The file is read piece by piece and each entry made as soon as it is read; a browser's toolbar
// folder goes into リンク (the Links bar), made when missing and merged into when there. With
// control, the import counts what it made there and stops at a cancel (summary.cancelled).
ImportSummary importBookmarkHtml(const QString& htmlFile, const QString& intoFolder,
                                 ExchangeControl* control = nullptr);

// The same for a document already read.
ImportSummary importBookmarkDocument(const BookmarkHtmlDocument& document, const QString& intoFolder,
                                     ExchangeControl* control = nullptr);

// The text that reports an import to the user.
QString importSummaryText(const ImportSummary& summary);

// The shortcut file's bytes for a bookmark: [InternetShortcut] URL= and, when there is one, the
// comment in [Lintora]. changedComment tells whether the comment lost characters to CP932; cut
// whether the address or the comment had to be cut so that the file reads back what it holds.
QByteArray shortcutFileBytes(const QString& url, const QString& comment, bool* changedComment = nullptr,
                             bool* cut = nullptr);

// The address as stored: tabs and line breaks dropped (browsers ignore them), a host without a
// CP932 form in its ASCII (punycode) form, and every other character without a CP932 form
// percent-encoded as UTF-8, so that the stored value is pure CP932 and means the same address.
QString cp932SafeUrl(const QString& url);

// The text cut at a character so that its CP932 form holds at most maxBytes bytes; an address is
// never cut inside a %XX escape. cut tells whether anything was taken off.
QString cutToCp932Bytes(const QString& text, qsizetype maxBytes, bool isUrl, bool* cut = nullptr);

// The name the Links bar has in the Windows favorites, where a browser's toolbar folder goes.
QString linksFolderName();

} // namespace lintora
