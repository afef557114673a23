#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Folder listings as the program has always seen them on Windows: NTFS order and file attributes.
// Every path here is a QString as decodeFileName gives it (platform/FileName.h): each call reaches
// the file system with the path's exact bytes, whatever they are.

namespace lintora {

// Windows file attribute values, as the folder and shortcut rules speak of them.
namespace FileAttribute {
constexpr std::uint32_t ReadOnly = 1;
constexpr std::uint32_t Hidden = 2;
constexpr std::uint32_t System = 4;
constexpr std::uint32_t VolumeLabel = 8;
constexpr std::uint32_t Directory = 16;
constexpr std::uint32_t Archive = 32;
constexpr std::uint32_t ReparsePoint = 0x400; // a symbolic link, whatever it points to
} // namespace FileAttribute

struct DirEntry
{
    QString name;             // the entry's name, without path (decodeFileName of its bytes)
    std::uint32_t attributes; // FileAttribute bits, from lstat (links are never followed)
    bool isFileOrLinkToFile;  // a regular file, or a symbolic link that resolves to one
};

enum class EnumerateMode
{
    Folders,   // every entry except hidden ones ("*" asking for folders)
    Shortcuts, // entries whose name ends in ".URL", any letter case ("*.URL" asking for everything)
};

// Lists a folder's entries in the order NTFS delivers them: names (as shown, displayFileName)
// compared by their Unicode upper case, then ordinally. Every entry is listed, whatever the bytes of
// its name. "." and ".." are never delivered. Returns false (and an empty list) when the
// folder cannot be opened.
bool enumerateFolder(const QString& folder, EnumerateMode mode, std::vector<DirEntry>& entries);

// NTFS order of two names.
bool ntfsNameLess(const QString& a, const QString& b);

// The scan's fast forms of enumerateFolder, in the same order: only the names that the folder rule
// (a real directory, not hidden, not read-only, not a link) or the shortcut rule (a name ending in
// ".URL" that is a file or a link to one) takes. They ask the file system no more than the rule
// needs: the entry type from the directory listing, lstat only where it can change the answer.
// False (and no names) when the folder cannot be opened.
bool listSubfolderNames(const QString& folder, QStringList& names);
bool listShortcutNames(const QString& folder, QStringList& names);

// The names of the folders to browse into from folder, for choosing a folder: directories and
// links to them, hidden ones left out, in NTFS order. False (and no names) when it cannot be opened.
bool listBrowsableFolderNames(const QString& folder, QStringList& names);

// The names "." and "..", which no listing delivers, as a directory read gives them.
bool isDotOrDotDot(const char* name);

} // namespace lintora
