#include "platform/FileName.h"

#include "platform/Cp932.h"

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace lintora {

namespace {

constexpr char16_t EscapeBase = 0xDC00; // a byte b >= 0x80 is carried as U+DC00 + b

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The escape at i stands for a byte unless it is the second half of a surrogate pair, which only a
// character typed outside the Basic Multilingual Plane gives.
bool isEscapeAt(const char16_t* text, qsizetype i)
{
    return isEscape(text[i]) && !(i > 0 && QChar::isHighSurrogate(text[i - 1]));
}

// The length of the UTF-8 sequence that lead byte b starts, or 0 when b starts none.
int sequenceLength(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

} // namespace

QString decodeFileName(const char* bytes, qsizetype size)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80)
        ++ascii;
    if (ascii == size)
        return QString::fromLatin1(bytes, size);
    if (QByteArrayView(bytes, size).isValidUtf8())
        return QString::fromUtf8(bytes, size);

    // Sequence by sequence: whatever is not valid UTF-8 is carried byte by byte.
    QString name;
    name.reserve(size);
    name.append(QLatin1String(bytes, ascii));
    for (qsizetype i = ascii; i < size;) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            name.append(QLatin1Char(char(b)));
            ++i;
            continue;
        }
        const int length = sequenceLength(b);
        if (length > 0 && i + length <= size && QByteArrayView(bytes + i, length).isValidUtf8()) {
            name.append(QString::fromUtf8(bytes + i, length));
            i += length;
            continue;
        }
        name.append(QChar(char16_t(EscapeBase + b)));
        ++i;
    }
    return name;
}

QString decodeFileName(const QByteArray& bytes)
{
    return decodeFileName(bytes.constData(), bytes.size());
}

QByteArray encodeFileName(const QString& path)
{
    const auto* text = reinterpret_cast<const char16_t*>(path.constData());
    const qsizetype size = path.size();
    qsizetype i = 0;
    while (i < size && text[i] < 0x80)
        ++i;
    if (i == size)
        return path.toLatin1();
    bool escaped = false;
    for (qsizetype k = i; k < size && !escaped; ++k)
        escaped = isEscapeAt(text, k);
    if (!escaped)
        return path.toUtf8();

    QByteArray bytes;
    bytes.reserve(size * 3);
    qsizetype runStart = 0;
    for (qsizetype k = 0; k < size; ++k) {
        if (!isEscapeAt(text, k))
            continue;
        bytes.append(QStringView(path).mid(runStart, k - runStart).toUtf8());
        bytes.append(char(text[k] - EscapeBase));
        runStart = k + 1;
    }
    bytes.append(QStringView(path).mid(runStart).toUtf8());
    return bytes;
}

bool hasEscapedBytes(const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(units, i))
            return true;
    }
    return false;
}

namespace {

QString displayPart(const QString& part)
{
    if (!hasEscapedBytes(part))
        return part;
    QString cp932;
    if (decodeCp932Exactly(encodeFileName(part), cp932))
        return cp932;
    const auto* units = reinterpret_cast<const char16_t*>(part.constData());
    QString shown;
    shown.reserve(part.size() * 2);
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (isEscapeAt(units, i))
            shown += QStringLiteral("\\x") + QString::number(units[i] - EscapeBase, 16).toUpper();
        else
            shown += QChar(units[i]);
    }
    return shown;
}

} // namespace

QString displayFileName(const QString& path)
{
    if (!hasEscapedBytes(path))
        return path;
    // "/" is never part of a multi-byte character, in UTF-8 or in CP932: each part stands alone.
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = displayPart(part);
    return parts.join(QLatin1Char('/'));
}

} // namespace lintora
