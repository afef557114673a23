#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace lintora {

// One folder or bookmark of a bookmark HTML file (the Netscape bookmark file format that browsers
// exchange bookmarks in), or of a browser's own bookmark store.
struct BookmarkHtmlEntry
{
    enum class Kind
    {
        Folder,
        Bookmark
    };

    Kind kind = Kind::Bookmark;
    // The index of the folder entry this one stands in; -1 for the top level of the file.
    int parent = -1;
    // The name shown in the browser, blanks collapsed as a browser shows them.
    QString title;
    // Bookmarks only: the address, whatever its scheme, and the description of the <DD> after it.
    QString url;
    QString description;
    // Seconds since 1970 (UTC); 0 when the file gives none.
    qint64 addDate = 0;
    qint64 lastModified = 0;
    // Folders only: the browser's toolbar (PERSONAL_TOOLBAR_FOLDER), the Windows favorites' Links bar.
    bool toolbar = false;
    // The title as written differed inside (runs of blanks, tabs or line breaks collapsed, control
    // characters dropped), not only by blanks at its ends.
    bool titleAltered = false;
};

// The contents of a bookmark HTML file. Entries stand in document order, each folder before the
// entries inside it, so a folder's entries follow it with parent set to its index.
struct BookmarkHtmlDocument
{
    // False for a file that is no bookmark file at all (a web page, an image, an empty file).
    bool isBookmarkFile = false;
    std::vector<BookmarkHtmlEntry> entries;
};

} // namespace lintora
