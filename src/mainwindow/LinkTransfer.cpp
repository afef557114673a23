/*
 * Reads links and local files out of drag or clipboard data and writes links back in the same
 * formats. transferredItems tries text/x-moz-url, then text/uri-list, then _NETSCAPE_URL, then
 * plain text, and reads each later format only while nothing has been collected. Every candidate
 * goes through add, which trims it, drops empty ones and, when asked, turns file: addresses into
 * local paths. On the writing side each format's bytes are built by its own function, and
 * linksMimeData packs all three into one new QMimeData.
 */
#include "mainwindow/LinkTransfer.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace lintora {

namespace {

const QString MozUrl = QStringLiteral("text/x-moz-url");
const QString UriList = QStringLiteral("text/uri-list");
const QString NetscapeUrl = QStringLiteral("_NETSCAPE_URL");

// Splits on LF and drops one trailing CR from each line, so "a\r\nb" and "a\nb" both give "a" and
// "b".
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// text/x-moz-url is UTF-16 in the byte order of the machine (Firefox, Chromium); a byte-order mark
// says otherwise when there is one.
QString decodeMozUrl(const QByteArray& bytes)
{
    // Fewer than two bytes, or an odd count, cannot be UTF-16, so such data goes straight to the
    // UTF-8 reading at the end.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        const auto* units = reinterpret_cast<const char16_t*>(bytes.constData());
        qsizetype count = bytes.size() / 2;
        bool swap = false;
        // 0xFFFE read in machine order means the sender wrote the other byte order, so every unit
        // is swapped; either mark is then skipped.
        if (units[0] == 0xFFFE)
            swap = true;
        if (units[0] == 0xFEFF || units[0] == 0xFFFE) {
            ++units;
            --count;
        }
        QString text(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t u = units[i];
            text[i] = QChar(swap ? char16_t((u >> 8) | (u << 8)) : u);
        }
        // Some senders put a UTF-8 text there; it then shows as rubbish with no line break.
        if (!text.contains(QChar(0)) || text.indexOf(QChar(0)) == text.size() - 1) {
            // Only reached when there is no NUL or the single NUL ends the text, as a terminator;
            // a NUL earlier on means the bytes were not UTF-16.
            while (text.endsWith(QChar(0)))
                text.chop(1);
            return text;
        }
    }
    return QString::fromUtf8(bytes);
}

// Addresses a user means as links in a plain text.
bool looksLikeAddress(const QString& line)
{
    // The whole line must be one address without blanks; the expression is static, so it is
    // compiled once.
    static const QRegularExpression address(QStringLiteral("^(?:(?:https?|ftp|file)://\\S+|mailto:\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return address.match(line).hasMatch();
}

void add(TransferredItems& items, const QString& url, const QString& title, bool localFilesToo)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return;
    // A file: address becomes a path only when it maps to a non-empty local path; otherwise it is
    // kept as an ordinary link.
    if (localFilesToo && trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl local(trimmed);
        if (local.isLocalFile() && !local.toLocalFile().isEmpty()) {
            items.localPaths.append(local.toLocalFile());
            return;
        }
    }
    items.links.push_back({trimmed, title.trimmed()});
}

} // namespace

TransferredItems transferredItems(const QMimeData* data, bool localFilesToo)
{
    TransferredItems items;
    if (!data)
        return items;
    if (data->hasFormat(MozUrl)) {
        const QStringList lines = linesOf(decodeMozUrl(data->data(MozUrl)));
        // Lines alternate URL and title; with an odd count the last URL gets an empty title
        // through value().
        for (qsizetype i = 0; i < lines.size(); i += 2)
            add(items, lines[i], lines.value(i + 1), localFilesToo);
    }
    if (items.links.empty() && items.localPaths.isEmpty() && data->hasFormat(UriList)) {
        // Lines starting with '#' are comments in text/uri-list.
        for (const QString& line : linesOf(QString::fromUtf8(data->data(UriList)))) {
            if (!line.startsWith(QLatin1Char('#')))
                add(items, line, QString(), localFilesToo);
        }
    }
    if (items.links.empty() && items.localPaths.isEmpty() && data->hasFormat(NetscapeUrl)) {
        const QStringList lines = linesOf(QString::fromUtf8(data->data(NetscapeUrl)));
        add(items, lines.value(0), lines.value(1), localFilesToo);
    }
    if (items.links.empty() && items.localPaths.isEmpty() && data->hasText()) {
        QStringList addresses;
        for (const QString& line : linesOf(data->text())) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            // Returns before any add call, so addresses on earlier lines are dropped too.
            if (!looksLikeAddress(trimmed))
                return items; // a text that is not only addresses is no link
            addresses.append(trimmed);
        }
        for (const QString& address : addresses)
            add(items, address, QString(), localFilesToo);
    }
    return items;
}

bool mayCarryLinks(const QMimeData* data)
{
    return data && (data->hasFormat(MozUrl) || data->hasFormat(UriList) || data->hasFormat(NetscapeUrl) ||
                    data->hasText());
}

QByteArray uriListBytes(const std::vector<TransferredLink>& links)
{
    QByteArray bytes;
    for (const TransferredLink& link : links)
        bytes += QUrl(link.url).toEncoded() + "\r\n";
    return bytes;
}

QByteArray mozUrlBytes(const std::vector<TransferredLink>& links)
{
    QString text;
    for (const TransferredLink& link : links) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += link.url + QLatin1Char('\n') + link.title;
    }
    // Machine-order UTF-16 without a byte-order mark and with no final line break, which is what
    // decodeMozUrl reads by default.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString plainTextOf(const std::vector<TransferredLink>& links)
{
    QStringList urls;
    for (const TransferredLink& link : links)
        urls.append(link.url);
    return urls.join(QLatin1Char('\n'));
}

QMimeData* linksMimeData(const std::vector<TransferredLink>& links)
{
    // The caller owns the returned object.
    auto* data = new QMimeData;
    data->setText(plainTextOf(links));
    data->setData(UriList, uriListBytes(links));
    data->setData(MozUrl, mozUrlBytes(links));
    return data;
}

} // namespace lintora
