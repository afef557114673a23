/*
 * Reads and edits INI-style text held as raw bytes. The ini functions scan lines for sections and
 * keys, comparing names with ASCII case folded and CP932 two-byte characters kept whole, and build
 * edited copies of the content. IniFile puts a path around them: each read loads the whole file
 * anew and looks one key up, decoding the value as CP932, or as UTF-8 when the encoding allows it
 * and the file starts with a byte-order mark. Each write hands an edit of the current content to
 * updateFileSafely with the object's mode and scope. Only the first section of a name is searched,
 * and only the first matching key in it.
 */
#include "store/IniFile.h"

#include "platform/BoundedRead.h"
#include "platform/Cp932.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace lintora {

namespace ini {

namespace {

// A carriage return counts as blank so that a stray '\r' not directly before the line break is
// trimmed too.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// One line of the file: [start, end) without its line break; next is where the following line starts.
struct Line
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    // False only for a last line that ends the content without '\n'; withValue uses this to place
    // an added line.
    bool hasBreak = false;
};

// Other covers blank lines, comments and any line with no closed "[...]" and no named "=".
enum class LineKind
{
    Other,
    Section,
    Key
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    qsizetype nameStart = 0; // section or key name, blanks trimmed
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0; // just after "=" (keys only)
};

// Every scan starts here, so a byte-order mark never hides a "[section]" on the first line.
qsizetype firstLineStart(const QByteArray& content)
{
    // A UTF-8 byte-order mark (some editors add one) is not part of the first line.
    return content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Reads the line starting at pos; false at the end of the content.
bool nextLine(const QByteArray& content, qsizetype pos, Line& line)
{
    const qsizetype size = content.size();
    if (pos >= size)
        return false;
    const char* data = content.constData();
    const void* found = std::memchr(data + pos, '\n', std::size_t(size - pos));
    line.start = pos;
    if (found) {
        const qsizetype lf = static_cast<const char*>(found) - data;
        // "\r\n" ends the line before the '\r'. The lf > pos test keeps an empty line "\n" from
        // looking back past its own start.
        line.end = lf > pos && data[lf - 1] == '\r' ? lf - 1 : lf;
        line.next = lf + 1;
        line.hasBreak = true;
    } else {
        // For a last line without a break, next equals size, so the following call returns false.
        line.end = size;
        line.next = size;
        line.hasBreak = false;
    }
    return true;
}

ParsedLine parseLine(const QByteArray& content, const Line& line)
{
    const char* data = content.constData();
    ParsedLine parsed;
    qsizetype p = line.start;
    while (p < line.end && isBlank(data[p]))
        ++p;
    // A '[' with a ']' later on the line is a section, whatever follows the ']'. Without a ']' the
    // line is tried as a key, so "[abc=1" is the key "[abc".
    if (p < line.end && data[p] == '[') {
        const void* close = std::memchr(data + p + 1, ']', std::size_t(line.end - p - 1));
        if (close) {
            qsizetype s = p + 1;
            qsizetype e = static_cast<const char*>(close) - data;
            while (s < e && isBlank(data[s]))
                ++s;
            while (e > s && isBlank(data[e - 1]))
                --e;
            parsed.kind = LineKind::Section;
            parsed.nameStart = s;
            parsed.nameEnd = e;
            return parsed;
        }
    }
    // The first '=' splits name from value, so a value may itself hold '='. Blanks before the '='
    // are trimmed from the name; those after it are left for valueOf.
    const void* eq = std::memchr(data + p, '=', std::size_t(line.end - p));
    if (!eq)
        return parsed;
    qsizetype e = static_cast<const char*>(eq) - data;
    parsed.valueStart = e + 1;
    while (e > p && isBlank(data[e - 1]))
        --e;
    if (e == p)
        return parsed; // no key name
    parsed.kind = LineKind::Key;
    parsed.nameStart = p;
    parsed.nameEnd = e;
    return parsed;
}

// Names compare with ASCII letters folded; the trail byte of a two-byte character is compared as it
// is, since it may look like a letter without being one.
bool sameName(const char* a, qsizetype aSize, const char* pb, qsizetype bSize)
{
    if (aSize != bSize)
        return false;
    for (qsizetype i = 0; i < aSize; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(pb[i]);
        // A lead byte and its trail byte are compared unfolded and skipped together, so a trail
        // byte that equals 'a' does not match 'A'.
        if (isCp932LeadByte(ca)) {
            if (ca != cb || i + 1 >= aSize || a[i + 1] != pb[i + 1])
                return false;
            ++i;
            continue;
        }
        // Only a to z fold to capitals; every other byte must match exactly.
        const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
        if (fold(ca) != fold(cb))
            return false;
    }
    return true;
}

bool sameName(const char* a, qsizetype aSize, const QByteArray& b)
{
    return sameName(a, aSize, b.constData(), b.size());
}

// Trims caller-given names and number texts, so " x " and "x" look up the same key.
QByteArray trimmedName(const QByteArray& name)
{
    qsizetype s = 0;
    qsizetype e = name.size();
    while (s < e && isBlank(name[s]))
        ++s;
    while (e > s && isBlank(name[e - 1]))
        --e;
    return name.mid(s, e - s);
}

// Where a key stands in the content (or would go).
struct KeyPosition
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;          // when keyFound
    ParsedLine keyParsed;  // when keyFound
    Line lastNonBlankLine; // of the section, its header included (when sectionFound)
};

KeyPosition findKey(const QByteArray& content, const QByteArray& sectionName, const QByteArray& keyName)
{
    const QByteArray section = trimmedName(sectionName);
    const QByteArray key = trimmedName(keyName);
    const char* data = content.constData();
    KeyPosition found;
    Line line;
    qsizetype pos = firstLineStart(content);
    bool inSection = false;
    while (nextLine(content, pos, line)) {
        pos = line.next;
        const ParsedLine parsed = parseLine(content, line);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // only the first section of that name counts
            if (sameName(data + parsed.nameStart, parsed.nameEnd - parsed.nameStart, section)) {
                inSection = true;
                found.sectionFound = true;
                // The header starts lastNonBlankLine, so a key added to an empty section goes
                // right after it.
                found.lastNonBlankLine = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines are passed over, so an added key follows the section's last content or
        // comment line rather than the gap before the next section.
        bool blank = true;
        for (qsizetype i = line.start; i < line.end && blank; ++i)
            blank = isBlank(data[i]);
        if (!blank)
            found.lastNonBlankLine = line;
        // Returns at the first matching key; a later duplicate in the section is never read or
        // changed.
        if (parsed.kind == LineKind::Key &&
            sameName(data + parsed.nameStart, parsed.nameEnd - parsed.nameStart, key)) {
            found.keyFound = true;
            found.keyLine = line;
            found.keyParsed = parsed;
            return found;
        }
    }
    return found;
}

// The longest prefix of at most maxBytes bytes that does not split a two-byte character.
qsizetype cutLength(const char* data, qsizetype size, qsizetype maxBytes)
{
    // A one-byte character followed by a two-byte one, cut at 2 bytes, keeps 1 byte rather than
    // half of the second character.
    if (size <= maxBytes)
        return size;
    qsizetype i = 0;
    while (i < size) {
        const qsizetype step = isCp932LeadByte(static_cast<unsigned char>(data[i])) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

// The first line break in the file sets the style of an added line; a file with no '\n', or an
// empty one, gets "\r\n".
QByteArray lineBreakOf(const QByteArray& content)
{
    const qsizetype lf = content.indexOf('\n');
    if (lf > 0 && content[lf - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    if (lf >= 0)
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

} // namespace

namespace {

// The value of a key line as the profile functions return it.
QByteArray valueOf(const QByteArray& content, const Line& line, const ParsedLine& parsed,
                   qsizetype maxBytes = MaxValueBytes)
{
    const char* data = content.constData();
    qsizetype s = parsed.valueStart;
    qsizetype e = line.end;
    // The value is a C string to the programs that share these files: a NUL ends it.
    if (const void* nul = std::memchr(data + s, '\0', std::size_t(e - s)))
        e = static_cast<const char*>(nul) - data;
    while (s < e && isBlank(data[s]))
        ++s;
    while (e > s && isBlank(data[e - 1]))
        --e;
    // One pair of matching quotes around the trimmed value is removed, and blanks inside them
    // stay. A value opened by one quote kind and closed by the other is kept whole.
    if (e - s >= 2 && (data[s] == '"' || data[s] == '\'') && data[e - 1] == data[s]) {
        ++s;
        --e;
    }
    // The cut comes after trimming and unquoting, so maxBytes counts only the value's own bytes.
    return QByteArray(data + s, cutLength(data + s, e - s, maxBytes));
}

} // namespace

// A missing section or key gives nullopt, while a key with an empty value gives an empty array, so
// callers can tell the two apart.
std::optional<QByteArray> lookup(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                                 qsizetype maxBytes)
{
    const KeyPosition found = findKey(content, section, key);
    if (!found.keyFound)
        return std::nullopt;
    return valueOf(content, found.keyLine, found.keyParsed, maxBytes);
}

// Answers many lookups in one pass, each by lookup's rules: the first section of its name, then
// the first key of its name in it. values[i] stays nullopt when nothing is found.
std::vector<std::optional<QByteArray>> lookupMany(const QByteArray& content, const std::vector<KeyRef>& keys)
{
    enum class State
    {
        Before,
        Inside,
        After
    };
    struct Wanted
    {
        const char* section;
        qsizetype sectionSize;
        const char* key;
        qsizetype keySize;
        State state;
    };
    // Names given without blanks around them, as the program's own names are, need no trimming.
    const auto bare = [](const char* s) {
        qsizetype n = qsizetype(std::strlen(s));
        while (n > 0 && isBlank(s[n - 1]))
            --n;
        while (n > 0 && isBlank(*s)) {
            ++s;
            --n;
        }
        return std::pair{s, n};
    };
    std::vector<Wanted> wanted;
    wanted.reserve(keys.size());
    for (const KeyRef& k : keys) {
        const auto [section, sectionSize] = bare(k.section);
        const auto [key, keySize] = bare(k.key);
        wanted.push_back({section, sectionSize, key, keySize, State::Before});
    }
    std::vector<std::optional<QByteArray>> values(keys.size());
    // The scan stops early once every lookup is either answered or past the end of its section.
    std::size_t open = keys.size(); // lookups not yet answered for good
    const char* data = content.constData();
    Line line;
    qsizetype pos = firstLineStart(content);
    while (open > 0 && nextLine(content, pos, line)) {
        pos = line.next;
        const ParsedLine parsed = parseLine(content, line);
        if (parsed.kind == LineKind::Section) {
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                Wanted& w = wanted[i];
                if (w.state == State::Inside) {
                    // Only the first section of a name counts.
                    w.state = State::After;
                    // A lookup whose section ended without its key is closed unanswered; an
                    // answered one was already counted at the match.
                    if (!values[i])
                        --open;
                } else if (w.state == State::Before &&
                           sameName(data + parsed.nameStart, parsed.nameEnd - parsed.nameStart, w.section,
                                    w.sectionSize)) {
                    w.state = State::Inside;
                }
            }
            continue;
        }
        if (parsed.kind != LineKind::Key)
            continue;
        // Several lookups may take the same line, for example two that ask for one key.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            Wanted& w = wanted[i];
            if (w.state == State::Inside && !values[i] &&
                sameName(data + parsed.nameStart, parsed.nameEnd - parsed.nameStart, w.key, w.keySize)) {
                // Always cut at MaxValueBytes, since KeyRef carries no limit of its own.
                values[i] = valueOf(content, line, parsed);
                --open;
            }
        }
    }
    return values;
}

QByteArray withValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value)
{
    // Line breaks and NULs become blanks, so a value cannot end its line early or start a new key.
    QByteArray safeValue = value;
    for (char& c : safeValue)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // A value that reading would change (blanks at an end, or a matching pair of quotes around it)
    // goes inside one pair of quotes, which reading removes again: a comment keeps its quotes.
    const qsizetype n = safeValue.size();
    if (n > 0 &&
        (isBlank(safeValue[0]) || isBlank(safeValue[n - 1]) ||
         (n >= 2 && (safeValue[0] == '"' || safeValue[0] == '\'') && safeValue[n - 1] == safeValue[0])))
        safeValue = '"' + safeValue + '"';
    const KeyPosition found = findKey(content, section, key);
    if (found.keyFound) {
        QByteArray result = content;
        // An existing key keeps its name's spelling and any blanks before the '='; everything from
        // after the '=' to the line's end is replaced.
        result.replace(found.keyParsed.valueStart, found.keyLine.end - found.keyParsed.valueStart, safeValue);
        return result;
    }
    const QByteArray lineBreak = lineBreakOf(content);
    // A new key line uses the trimmed key name with no blanks around the '='.
    const QByteArray keyLine = trimmedName(key) + '=' + safeValue;
    if (found.sectionFound) {
        QByteArray result = content;
        const Line& last = found.lastNonBlankLine;
        // The new line goes after the section's last non-blank line, ahead of any blank lines
        // before the next section.
        if (last.hasBreak)
            result.insert(last.next, keyLine + lineBreak);
        else
            result.insert(last.next, lineBreak + keyLine); // the file had no final line break
        return result;
    }
    QByteArray result = content;
    // A new section goes at the end; a break comes first unless the content is empty, holds only
    // the byte-order mark, or already ends with '\n'.
    if (result.size() > firstLineStart(result) && !result.endsWith('\n'))
        result += lineBreak;
    result += '[' + trimmedName(section) + ']' + lineBreak + keyLine + lineBreak;
    return result;
}

std::optional<int> parseInteger(const QByteArray& text)
{
    const QByteArray t = trimmedName(text);
    // Hexadecimal needs "0x" and at least one digit. Values up to 0xFFFFFFFF wrap into int, so
    // 0xFFFFFFFE gives -2.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        unsigned long long v = 0;
        const char* first = t.constData() + 2;
        const char* last = t.constData() + t.size();
        const auto [end, error] = std::from_chars(first, last, v, 16);
        if (error != std::errc() || end != last || v > 0xFFFFFFFFULL)
            return std::nullopt;
        return static_cast<int>(static_cast<std::uint32_t>(v)); // 0xFFFFFFFF is -1, as it always was
    }
    const char* first = t.constData();
    const char* last = first + t.size();
    // The '+' is skipped because from_chars accepts only '-'; "+-5" is refused rather than read as
    // -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return std::nullopt;
    }
    long long v = 0;
    const auto [end, error] = std::from_chars(first, last, v, 10);
    // Empty text, trailing text and values outside 32 bits all give nullopt, so the reader falls
    // back to its default.
    if (error != std::errc() || end != last || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

QByteArray formatFloat(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
    // Zero, including -0, is written as "0".
    if (value == 0)
        return QByteArrayLiteral("0");
    // 15 significant digits, correctly rounded, without regard to the C locale.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (error != std::errc())
        return QByteArrayLiteral("0");
    // For 1234.5 this is "1.23450000000000e+03": the digits become "12345" after the point and
    // trailing zeros are removed, the exponent is 3, there are 4 integer digits, and the result is
    // "1234.5".
    const QByteArray sci(buffer, end - buffer); // [-]d.ddddddddddddddde[+-]xx
    const bool negative = sci.startsWith('-');
    const qsizetype ePos = sci.indexOf('e');
    QByteArray digits = sci.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int exponent = std::atoi(sci.constData() + ePos + 1); // value = d.ddd * 10^exponent
    const int integerDigits = exponent + 1;

    QByteArray out;
    if (negative)
        out += '-';
    // Plain decimal form from four places after the point up to 15 integer digits, else exponent
    // form: 0.00012 gives "0.00012", 1e-5 gives "1E-5" and 1e20 gives "1E20".
    if (integerDigits >= -3 && integerDigits <= 15) {
        if (integerDigits <= 0) {
            out += "0." + QByteArray(-integerDigits, '0') + digits;
        } else if (digits.size() <= integerDigits) {
            out += digits + QByteArray(integerDigits - digits.size(), '0');
        } else {
            out += digits.left(integerDigits) + '.' + digits.mid(integerDigits);
        }
    } else {
        out += digits.left(1);
        if (digits.size() > 1)
            out += '.' + digits.mid(1);
        out += 'E' + QByteArray::number(exponent);
    }
    return out;
}

std::optional<double> parseFloat(const QByteArray& text)
{
    const QByteArray t = trimmedName(text);
    const char* p = t.constData();
    const char* last = p + t.size();
    // A plain decimal number with "." and an optional exponent; no hexadecimal, "inf" or "nan".
    const char* q = p;
    if (q != last && (*q == '+' || *q == '-'))
        ++q;
    bool digits = false;
    while (q != last && *q >= '0' && *q <= '9') {
        ++q;
        digits = true;
    }
    if (q != last && *q == '.') {
        ++q;
        while (q != last && *q >= '0' && *q <= '9') {
            ++q;
            digits = true;
        }
    }
    // A number needs a digit before or after the point: "1." and ".5" are taken, while "." or "-"
    // alone are refused.
    if (!digits)
        return std::nullopt;
    if (q != last && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        bool expDigits = false;
        while (q != last && *q >= '0' && *q <= '9') {
            ++q;
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    // Any text after the number refuses the whole value.
    if (q != last)
        return std::nullopt;
    // The '+' is dropped because from_chars does not accept it.
    if (*p == '+')
        ++p;
    double v = 0;
    const auto [end, error] = std::from_chars(p, last, v, std::chars_format::general);
    // A value that overflows, such as "1e999", gives an error or infinity and is refused.
    if (error != std::errc() || end != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace ini

namespace {

const char ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

IniFile::IniFile(QString path, WriteMode mode, IniTextEncoding encoding)
    : m_path(std::move(path)), m_mode(mode), m_encoding(encoding)
{
}

// Every read method calls this anew, so two reads on one object may see different contents of the
// file.
QByteArray IniFile::readContent() const
{
    QByteArray content;
    readWholeFile(m_path, content);
    return content;
}

bool IniFile::isUtf8(const QByteArray& content) const
{
    // Without the byte-order mark, or with an encoding that does not allow UTF-8, the bytes are
    // taken as CP932.
    return m_encoding == IniTextEncoding::Cp932OrUtf8 && content.startsWith(ByteOrderMark);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue,
                            qsizetype maxBytes) const
{
    const QByteArray content = readContent();
    // Section and key names are looked up as CP932 bytes even in a UTF-8 file; only the value is
    // decoded by the file's encoding.
    const auto value = ini::lookup(content, encodeCp932(section), encodeCp932(key), maxBytes);
    if (!value)
        return defaultValue;
    return isUtf8(content) ? decodeFileName(*value) : decodeCp932(*value);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto value = ini::lookup(readContent(), encodeCp932(section), encodeCp932(key));
    if (!value)
        return defaultValue;
    // Text that is not a valid integer gives the default, just as a missing key does.
    return ini::parseInteger(*value).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any non-zero integer is true; a non-number gives back the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TDateTime IniFile::readDateTime(const QString& section, const QString& key, TDateTime defaultValue) const
{
    const auto value = ini::lookup(readContent(), encodeCp932(section), encodeCp932(key));
    TDateTime result = defaultValue;
    // The date text is decoded as CP932 in every case; a date that cannot be parsed gives the
    // default.
    if (!value || !parseDateTime(decodeCp932(*value), result))
        return defaultValue;
    return result;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const
{
    const auto value = ini::lookup(readContent(), encodeCp932(section), encodeCp932(key));
    if (!value)
        return defaultValue;
    return ini::parseFloat(*value).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Each single-value write is a full update of the file of its own.
    write({{section, key, value}});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    write({{section, key, QString::number(value)}});
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    write({{section, key, value ? QStringLiteral("1") : QStringLiteral("0")}});
}

void IniFile::writeDateTime(const QString& section, const QString& key, TDateTime value)
{
    write({{section, key, formatDateTime(value)}});
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    // formatFloat's text is plain ASCII, so Latin-1 decoding keeps it exactly.
    write({{section, key, QString::fromLatin1(ini::formatFloat(value))}});
}

void IniFile::write(const std::vector<IniEntry>& entries)
{
    // The change is made on whatever the file holds when its turn comes, perhaps more than once.
    updateFileSafely(
        m_path,
        [&](const QByteArray& current) {
            QByteArray content = current;
            // The file is converted only when at least one new value has no CP932 form; as long as
            // every value fits, the file keeps its CP932 bytes.
            if (m_encoding == IniTextEncoding::Cp932OrUtf8 && !isUtf8(content) &&
                std::any_of(entries.begin(), entries.end(),
                            [](const IniEntry& e) { return !canEncodeCp932(e.value); })) {
                // Everything so far was CP932 text; from now on the file is UTF-8.
                content = ByteOrderMark + decodeCp932(content).toUtf8();
            }
            for (const IniEntry& e : entries) {
                // Entries are applied in order to the growing content, so a later entry for the
                // same key overwrites an earlier one, and a switch to UTF-8 covers every entry.
                const QByteArray value = isUtf8(content) ? encodeFileName(e.value) : encodeCp932(e.value);
                content = ini::withValue(content, encodeCp932(e.section), encodeCp932(e.key), value);
            }
            return content;
        },
        m_mode, m_scope);
}

} // namespace lintora
