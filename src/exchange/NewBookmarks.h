#pragma once

#include <QString>

namespace lintora {

// Bookmarks and folders made by the user (the window's commands, its drops and pastes, the command
// line's add): named from their titles by the import's rule, written as Windows writes a shortcut,
// and never in place of anything that exists. Every function throws WriteError when the folder
// refuses what it is asked to make.

enum class NameClash
{
    Refuse, // a name that is taken makes nothing
    Number, // the import's rule: "name (2)", "name (3)"...
};

// The file name a bookmark of that title gets: the import's name for it, with ".URL".
QString newBookmarkFileName(const QString& title, const QString& url);

// Makes the shortcut file of a bookmark in folder: "[InternetShortcut]" CR LF "URL=..." CR LF in
// CP932, and the comment in [Lintora] when there is one. Returns its path; empty when clash is
// Refuse and the name is taken (letter case aside, as Windows takes names).
QString createBookmark(const QString& folder, const QString& title, const QString& url,
                       const QString& comment, NameClash clash);

// Copies a shortcut file into folder under its own name, numbered when that is taken. Returns the
// new path.
QString copyShortcutInto(const QString& shortcut, const QString& folder);

// What a copy of a folder made.
struct FolderCopySummary
{
    int folders = 0;
    int bookmarks = 0;
};

// Copies a folder with the shortcut files and folders below it (nothing else, and no link) into
// folder, under its own name, numbered when that is taken. A folder is never copied into itself or
// below itself: that makes nothing and returns an empty path. Returns the new folder's path.
QString copyFolderInto(const QString& source, const QString& folder, FolderCopySummary& summary);

// Makes a new, empty folder in folder: name, or "name (2)", "name (3)"... Returns its path.
QString createNumberedFolder(const QString& folder, const QString& name);

} // namespace lintora
