#pragma once

#include "platform/DateTime.h"
#include "platform/SafeWrite.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lintora {

// The INI text rules, on a file's bytes. Section and key names match without regard to ASCII letter
// case; the first of two equal sections or keys wins. A value loses the blanks around it and one pair
// of matching quotes, and is cut at IniMaxValueBytes bytes.
namespace ini {

constexpr qsizetype MaxValueBytes = 2047;

// maxBytes: where a longer value is cut (MaxValueBytes for every key but the settings file's folder).
std::optional<QByteArray> lookup(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                                 qsizetype maxBytes = MaxValueBytes);

// Several lookups in one pass over the content, for reading a whole list row at once; each value
// is exactly what lookup would give for its section and key.
struct KeyRef
{
    const char* section;
    const char* key;
};
std::vector<std::optional<QByteArray>> lookupMany(const QByteArray& content, const std::vector<KeyRef>& keys);

// The content with key set to value: the key's line rewritten in place, or a new line at the end of
// its section, or a new section with the key at the end of the file. Every other byte stays.
// Line breaks in value are written as blanks, so a value can never add lines of its own. A value
// with blanks at an end or enclosed in matching quotes is written inside one more pair of double
// quotes, so that it reads back as it was given.
QByteArray withValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value);

// Typed text forms.
// STATUS and every integer key: decimal, or hexadecimal after "0x"/"0X" when longer than two
// characters. A text that is not a number (or is out of 32-bit range) gives nullopt.
std::optional<int> parseInteger(const QByteArray& text);
// RESPONS: 15 significant digits, fixed-point for 0 and sizes from 0.0001 with at most 15 integer
// digits, otherwise exponent form ("1E-5", "2.5E20"); "." as the decimal separator.
QByteArray formatFloat(double value);
std::optional<double> parseFloat(const QByteArray& text);

} // namespace ini

// How the texts of an INI file are stored.
enum class IniTextEncoding
{
    // Always CP932 (shortcut files): a character without a CP932 form is written as "?".
    Cp932,
    // CP932 as long as every value has a CP932 form, so that older readers still read the file; the
    // first value that has none turns the whole file into UTF-8 with a byte-order mark, which it then
    // stays. A file with that mark is read as UTF-8, one without it as CP932. In UTF-8, bytes of a
    // file name that are not UTF-8 are written as they are (encodeFileName), so every value reads
    // back exactly as it was written.
    Cp932OrUtf8,
};

// One value of an INI file, for a write of several at once.
struct IniEntry
{
    QString section;
    QString key;
    QString value;
};

// One INI file, read anew on every call and written through at once, standing in for the Windows
// private-profile functions. Texts are CP932 (or UTF-8, see above) on disk and Unicode here.
class IniFile
{
public:
    explicit IniFile(QString path, WriteMode mode = WriteMode::CreateOrReplace,
                     IniTextEncoding encoding = IniTextEncoding::Cp932);

    const QString& path() const { return m_path; }

    // Where the writes may go (see writeFileSafely); by default anywhere the path leads.
    void setWriteScope(const WriteScope& scope) { m_scope = scope; }

    // The file's bytes as they are now, at most its first MaxReadBytes (empty when it cannot be
    // read).
    QByteArray readContent() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue,
                       qsizetype maxBytes = ini::MaxValueBytes) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    TDateTime readDateTime(const QString& section, const QString& key, TDateTime defaultValue) const;
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    // Each write is in the file when it returns. A write that the file system refuses, or to a file
    // larger than MaxReadBytes, throws WriteError ("<path> に書き込めません") and leaves the file as
    // it was. In ReplaceExisting mode a file that has gone is not re-created: the write does nothing.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeDateTime(const QString& section, const QString& key, TDateTime value);
    void writeFloat(const QString& section, const QString& key, double value);
    // Several values as one change of the file, in the order given: the file holds all of them or,
    // when the write is refused, none. Another writer of the file (see updateFileSafely) never
    // comes between them, nor undoes them by writing what it had read before.
    void write(const std::vector<IniEntry>& entries);

private:
    bool isUtf8(const QByteArray& content) const;

    QString m_path;
    WriteMode m_mode;
    IniTextEncoding m_encoding;
    WriteScope m_scope;
};

} // namespace lintora
