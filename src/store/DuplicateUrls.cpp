/*
 * Finds bookmarks whose addresses are equal once normalized. normalizedUrl brings an address to
 * one comparable form, and returns it untouched when isAlreadyNormal sees that nothing would
 * change. duplicateUrlOrder maps each normalized key to a group number in a hash, then runs a
 * counting sort that keeps only groups with two or more members. No state survives between calls.
 */
#include "store/DuplicateUrls.h"

#include <QHash>

namespace lintora {

namespace {

// The first character of a scheme must be an ASCII letter; later ones may also be digits, '+', '-'
// or '.'.
bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (first)
        return letter;
    return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

// Only these five schemes have a default port that can be dropped; any other scheme keeps whatever
// port it names.
QString defaultPortOf(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return QStringLiteral("80");
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return QStringLiteral("443");
    if (scheme == QLatin1String("ftp"))
        return QStringLiteral("21");
    return QString();
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// For example, "%2f" becomes "%2F". The loop stops while two characters still follow, so a
// trailing "%2" is left alone; after an escape it jumps past both digits.
void upperCasePercentEscapes(QString& text)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            text[i + 1] = text[i + 1].toUpper();
            text[i + 2] = text[i + 2].toUpper();
            i += 2;
        }
    }
}

bool isUpperAscii(char16_t u)
{
    return u >= u'A' && u <= u'Z';
}

// Most stored addresses are in the normal form already ("https://host/path" in small letters, no
// port, no escapes in small letters); they are taken as they are, without a copy.
bool isAlreadyNormal(const QString& url)
{
    const qsizetype n = url.size();
    // A blank or control character at either end would be trimmed, so such text takes the full
    // path.
    if (n == 0 || url.front().unicode() <= 0x20 || url.back().unicode() <= 0x20)
        return false;
    qsizetype i = 0;
    // The scheme must be small letters ending at ':'; a capital or a non-scheme character sends
    // the address through the full normalization.
    while (i < n && url[i] != QLatin1Char(':')) {
        if (!isSchemeChar(url[i], i == 0) || isUpperAscii(url[i].unicode()))
            return false;
        ++i;
    }
    // i == 0 rejects an empty scheme, and the next two characters must be "//".
    if (i == 0 || i + 2 >= n || url[i + 1] != QLatin1Char('/') || url[i + 2] != QLatin1Char('/'))
        return false;
    // The host: small letters, no user, no port, and a path after it.
    for (i += 3; i < n; ++i) {
        const char16_t u = url[i].unicode();
        if (u == u'/')
            break;
        // Each of these would make the full path change something: a query or fragment right after
        // the host (a "/" is added), a port (it may be dropped), user info, an escape, an IPv6
        // literal, a capital, or non-ASCII text that toLower may change.
        if (u == u'?' || u == u'#' || u == u':' || u == u'@' || u == u'%' || u == u'[' || isUpperAscii(u) ||
            u >= 0x80)
            return false;
    }
    if (i >= n)
        return false;
    // An escape with a small hex digit, such as "%2f", still needs capitalizing.
    for (; i + 2 < n; ++i) {
        if (url[i] == QLatin1Char('%') && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]) &&
            (url[i + 1] != url[i + 1].toUpper() || url[i + 2] != url[i + 2].toUpper()))
            return false;
    }
    return true;
}

} // namespace

QString normalizedUrl(const QString& url)
{
    // Returns the very string passed in, sharing its data, when nothing would change.
    if (isAlreadyNormal(url))
        return url;
    QString u = url.trimmed();
    qsizetype colon = -1;
    // The ':' counts only when every character before it is a scheme character; "a b:c" stops at
    // the blank and is treated as having no scheme.
    for (qsizetype i = 0; i < u.size(); ++i) {
        if (u[i] == QLatin1Char(':')) {
            colon = i;
            break;
        }
        if (!isSchemeChar(u[i], i == 0))
            break;
    }
    // With no scheme (colon -1) or an empty one (":x", colon 0), only the escapes are normalized
    // and letter case stays.
    if (colon <= 0) {
        upperCasePercentEscapes(u);
        return u;
    }
    const QString scheme = u.left(colon).toLower();
    QString rest = u.mid(colon + 1);
    // Only an address with "//" has a host and port to normalize; "mailto:X@Y" keeps its case
    // after the scheme.
    if (rest.startsWith(QLatin1String("//"))) {
        qsizetype end = rest.size();
        for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const qsizetype at = rest.indexOf(stop, 2);
            if (at >= 0 && at < end)
                end = at;
        }
        // The authority runs from the "//" to the first '/', '?' or '#', or to the end.
        const QString authority = rest.mid(2, end - 2);
        QString tail = rest.mid(end);
        // The last '@' separates the user info, which keeps its '@' and its case, from host and
        // port.
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        const QString userInfo = at >= 0 ? authority.left(at + 1) : QString();
        QString hostPort = authority.mid(at + 1);
        // The port follows the last ":" unless that lies inside an IPv6 address's brackets.
        const qsizetype portColon = hostPort.lastIndexOf(QLatin1Char(':'));
        QString host = hostPort;
        QString port;
        if (portColon >= 0 && portColon > hostPort.lastIndexOf(QLatin1Char(']'))) {
            host = hostPort.left(portColon);
            port = hostPort.mid(portColon + 1);
        }
        if (port == defaultPortOf(scheme))
            port.clear();
        if (tail.isEmpty() || tail.startsWith(QLatin1Char('?')) || tail.startsWith(QLatin1Char('#')))
            tail.prepend(QLatin1Char('/'));
        rest = QStringLiteral("//") + userInfo + host.toLower() +
               (port.isEmpty() ? QString() : QLatin1Char(':') + port) + tail;
    }
    QString normal = scheme + QLatin1Char(':') + rest;
    // Escapes are capitalized across the whole address: user info, path, query and fragment alike.
    upperCasePercentEscapes(normal);
    return normal;
}

std::vector<qsizetype> duplicateUrlOrder(const QStringList& urls)
{
    // Each address's group, numbered in the order of its first bookmark.
    QHash<QString, qsizetype> groupOf;
    groupOf.reserve(urls.size());
    // group[i] stays -1 for an address whose normal form is empty; groupSize counts the members of
    // each group number.
    std::vector<qsizetype> group(static_cast<std::size_t>(urls.size()), -1);
    std::vector<qsizetype> groupSize;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString key = normalizedUrl(urls[i]);
        // Empty addresses, including all-blank ones that trim to empty, join no group.
        if (key.isEmpty())
            continue;
        const auto found = groupOf.constFind(key);
        qsizetype g = 0;
        if (found == groupOf.constEnd()) {
            // A new key gets the next group number, so groups are numbered by their first
            // bookmark.
            g = static_cast<qsizetype>(groupSize.size());
            groupOf.insert(key, g);
            groupSize.push_back(0);
        } else {
            g = found.value();
        }
        group[static_cast<std::size_t>(i)] = g;
        ++groupSize[static_cast<std::size_t>(g)];
    }
    // A counting sort by group keeps the given order within each group.
    std::vector<qsizetype> start(groupSize.size() + 1, 0);
    // start[g] is where group g's indexes begin in the result; single-member groups take no room.
    // For urls a, b, a, c, b: groups are 0,1,0,2,1, sizes 2,2,1, starts 0,2,4,4, and order is
    // 0,2,1,4.
    for (std::size_t g = 0; g < groupSize.size(); ++g)
        start[g + 1] = start[g] + (groupSize[g] > 1 ? groupSize[g] : 0);
    std::vector<qsizetype> order(static_cast<std::size_t>(start.back()));
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const qsizetype g = group[static_cast<std::size_t>(i)];
        // Indexes are visited in ascending order and start[g] is advanced after each one, so each
        // group keeps the given order.
        if (g >= 0 && groupSize[static_cast<std::size_t>(g)] > 1)
            order[static_cast<std::size_t>(start[static_cast<std::size_t>(g)]++)] = i;
    }
    return order;
}

} // namespace lintora
