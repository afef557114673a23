#pragma once

#include <QSet>
#include <QString>

namespace lintora {

// File and folder names made from bookmark titles, safe on Windows (where the favorites come from
// and go back to) and on Linux.
namespace BookmarkNames {

// The longest name made from a title, before a clash number and ".URL" are added: Windows takes 255
// characters and MAX_PATH for the whole path, Linux 255 bytes of UTF-8 (85 Japanese characters).
constexpr qsizetype MaxChars = 120;
constexpr qsizetype MaxUtf8Bytes = 200;

// The title as a name: characters Windows forbids (\ / : * ? " < > |) become their full-width
// look-alikes, control characters blanks; blanks collapse; trailing dots and blanks go; a long name
// is cut; a leading "." (a hidden name here) becomes "．"; a device name (CON, PRN, AUX, NUL,
// COM1..9, LPT1..9, also before an extension) gets "_" after it. Empty when nothing is left.
QString safeName(const QString& title);

// The name of a bookmark: its title's safe name, else its address's host, else the address itself
// (a bookmarklet), else "無題".
QString bookmarkName(const QString& title, const QString& url);
// The name of a folder: its title's safe name, else "無題".
QString folderName(const QString& title);

// name, "name (2)", "name (3)"... for the attempt number 1, 2, 3...; extension is added after it.
QString numbered(const QString& name, int attempt, const QString& extension = QString());

// Names compared as Windows compares them (letter case aside), so that a folder copied back to
// Windows never holds two entries that it would take for one.
QString clashKey(const QString& name);

} // namespace BookmarkNames

} // namespace lintora
