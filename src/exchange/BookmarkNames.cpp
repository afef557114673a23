/*
 * Turns bookmark titles and addresses into file and folder names. safeName is the single path
 * every title takes: each character goes through lookAlike, blanks are collapsed, and the name is
 * cut to MaxChars and MaxUtf8Bytes. It then loses trailing dots and blanks and has a leading dot
 * and device names guarded. bookmarkName and folderName add fallbacks for an empty result,
 * numbered builds the clash variants tried one after another, and clashKey gives the key under
 * which callers compare names. The functions share no state and can be called in any order.
 */
#include "exchange/BookmarkNames.h"

#include "exchange/BookmarkHtmlReader.h"

#include <QUrl>

namespace lintora::BookmarkNames {

namespace {

// Each character Windows forbids becomes its full-width form and each C0 control or DEL becomes a
// blank; every other character passes unchanged.
QChar lookAlike(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
        return QChar(0xFF3C); // ＼
    case u'/':
        return QChar(0xFF0F); // ／
    case u':':
        return QChar(0xFF1A); // ：
    case u'*':
        return QChar(0xFF0A); // ＊
    case u'?':
        return QChar(0xFF1F); // ？
    case u'"':
        return QChar(0xFF02); // ＂
    case u'<':
        return QChar(0xFF1C); // ＜
    case u'>':
        return QChar(0xFF1E); // ＞
    case u'|':
        return QChar(0xFF5C); // ｜
    default:
        return c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c;
    }
}

// Runs after the cut, because a cut can leave a name ending in a dot or blank; a title of only
// dots and blanks ends up empty here.
void chopTrailingDotsAndBlanks(QString& name)
{
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
}

// Cut at a character boundary (never inside a surrogate pair) within both limits.
void cutToSafeLength(QString& name)
{
    // UTF-16 units are counted against MaxChars and UTF-8 bytes against MaxUtf8Bytes at the same
    // time. For example, 70 Japanese characters are 70 units but 210 bytes, so the loop stops
    // after 66 of them (198 bytes), since a 67th would make 201. An unpaired surrogate counts as
    // one unit of three bytes.
    qsizetype chars = 0;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(name[i], name[i + 1]) : name[i].unicode();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype utf8 = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (chars + units > MaxChars || bytes + utf8 > MaxUtf8Bytes)
            break;
        chars += units;
        bytes += utf8;
        i += units;
    }
    name.truncate(i);
}

bool isDeviceName(const QString& base)
{
    // Windows ignores trailing blanks after a device name as well ("CON .txt" is CON).
    QString b = base.toUpper();
    while (b.endsWith(QLatin1Char(' ')))
        b.chop(1);
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (plain.contains(b))
        return true;
    // Only names of exactly four characters qualify, so COM10 and LPT0 are ordinary names.
    if (b.size() == 4 && (b.startsWith(QLatin1String("COM")) || b.startsWith(QLatin1String("LPT")))) {
        const QChar digit = b[3];
        return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0xB9) ||
               digit == QChar(0xB2) || digit == QChar(0xB3); // ¹ ² ³ count as digits there too
    }
    return false;
}

} // namespace

QString safeName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title)
        name += lookAlike(c);
    name = collapseHtmlWhitespace(name);
    cutToSafeLength(name);
    chopTrailingDotsAndBlanks(name);
    // Checked after trailing dots are chopped, so a title of only dots is already empty and never
    // becomes "．".
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QChar(0xFF0E); // ．
    // Only the part before the first dot is tested: "con.txt" becomes "con_.txt" and "CON" becomes
    // "CON_".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (isDeviceName(dot < 0 ? name : name.left(dot)))
        name.insert(dot < 0 ? name.size() : dot, QLatin1Char('_'));
    return name;
}

QString bookmarkName(const QString& title, const QString& url)
{
    QString name = safeName(title);
    // Each fallback also goes through safeName. An address such as javascript:... has no host, so
    // it falls through to the whole address.
    if (name.isEmpty())
        name = safeName(QUrl(url).host());
    if (name.isEmpty())
        name = safeName(url);
    if (name.isEmpty())
        name = QStringLiteral("無題");
    return name;
}

QString folderName(const QString& title)
{
    const QString name = safeName(title);
    return name.isEmpty() ? QStringLiteral("無題") : name;
}

QString numbered(const QString& name, int attempt, const QString& extension)
{
    if (attempt <= 1)
        return name + extension;
    return name + QStringLiteral(" (%1)").arg(attempt) + extension;
}

QString clashKey(const QString& name)
{
    QString key = name;
    // The case folding of the folder listing's order: each UTF-16 unit upper-cased on its own.
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

} // namespace lintora::BookmarkNames
