#include "app/UrlOpener.h"

#include "app/MessageBox.h"
#include "platform/FileName.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopUrlOpener desktopOpener;
UrlOpener* installedOpener = nullptr;

// ---- mailto ----------------------------------------------------------------------------------------

// The text as a program that decodes it again and again would finally see it.
QString fullyDecoded(QString text)
{
    for (int round = 0; round < 8; ++round) {
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        if (decoded == text)
            break;
        text = decoded;
    }
    return text;
}

// True when a field of a mailto query could name a file to attach. Mail programs differ in how they
// split and decode the query, so every way of reading the field is tried: decoded fully, split at
// "&", ";" and "?", "+" as a blank, the name's letter case and blanks aside.
bool mayAttachFile(const QString& field)
{
    static const QRegularExpression separators(QStringLiteral("[&;?]"));
    const QString decoded = fullyDecoded(field).replace(QLatin1Char('+'), QLatin1Char(' '));
    for (const QString& piece : decoded.split(separators)) {
        const QString name = piece.section(QLatin1Char('='), 0, 0).trimmed();
        if (name.startsWith(QLatin1String("attach"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QUrl> mailAddressToOpen(QUrl url)
{
    // A recipient part that decodes to a query of its own would reach a mail program that decodes
    // before it splits as fields nobody looked at.
    if (fullyDecoded(url.path(QUrl::FullyEncoded)).contains(QLatin1Char('?')))
        return std::nullopt;
    // A mail address has no fragment; a program that looks for the first "?" anywhere would read
    // one as fields.
    if (url.hasFragment())
        url.setFragment(QString());
    if (!url.hasQuery())
        return url;
    QStringList kept;
    bool dropped = false;
    for (const QString& field : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        if (mayAttachFile(field))
            dropped = true;
        else
            kept.append(field);
    }
    if (!dropped)
        return url;
    url.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// ---- file ------------------------------------------------------------------------------------------

// The types a browser shows by itself, without another program: pages, text, data and documents it
// renders, pictures, sounds and videos.
bool isShownType(const QMimeType& type)
{
    static const QStringList shown = {
        QStringLiteral("text/html"),       QStringLiteral("application/xhtml+xml"),
        QStringLiteral("text/plain"),      QStringLiteral("application/xml"),
        QStringLiteral("text/xml"),        QStringLiteral("application/json"),
        QStringLiteral("application/pdf"),
    };
    if (!type.isValid())
        return false;
    const QString name = type.name();
    return shown.contains(name) || name.startsWith(QLatin1String("image/")) ||
           name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
}

// The first bytes of a file, enough for every content rule of the type database.
constexpr qsizetype SniffBytes = 64 * 1024;

struct FileDescriptor
{
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// True when the regular file at path (no links in it) is one the desktop may be given.
bool isShownFile(const QByteArray& path)
{
    // Opened without following a link and without waiting on a pipe; the checks below are on what
    // was opened, not on whatever the name leads to by then.
    FileDescriptor file{::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // A file anybody may run could be run by an opener that runs what is executable.
    if (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return false;

    QByteArray head(SniffBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(file.fd, head.data() + filled, std::size_t(head.size() - filled));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    head.truncate(filled);

    const QMimeDatabase types;
    // Every type the name could be taken for must be shown, and so must the content's type: an
    // opener may go by either.
    const QString name = decodeFileName(path.mid(path.lastIndexOf('/') + 1));
    const QList<QMimeType> byName = types.mimeTypesForFileName(name);
    for (const QMimeType& type : byName) {
        if (!isShownType(type))
            return false;
    }
    const QMimeType byContent = types.mimeTypeForData(head);
    // An empty file runs nothing; what it is taken for is up to its name.
    if (byContent.name() == QLatin1String("application/x-zerosize"))
        return !byName.isEmpty();
    return isShownType(byContent);
}

std::optional<QUrl> fileAddressToOpen(const QUrl& url)
{
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The path's own bytes, whatever they are: a name in Shift-JIS stays that name.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0'))
        return std::nullopt;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    const QByteArray resolved(real.get());
    struct stat status = {};
    if (::lstat(resolved.constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISDIR(status.st_mode) && !(S_ISREG(status.st_mode) && isShownFile(resolved)))
        return std::nullopt;

    QUrl shown(QStringLiteral("file://") + QString::fromLatin1(resolved.toPercentEncoding("/")),
               QUrl::StrictMode);
    if (url.hasQuery())
        shown.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (url.hasFragment())
        shown.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return shown;
}

} // namespace

UrlOpener& UrlOpener::instance()
{
    return installedOpener ? *installedOpener : desktopOpener;
}

void UrlOpener::setInstance(UrlOpener* opener)
{
    installedOpener = opener;
}

std::optional<QUrl> addressToOpen(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return parsed;
    if (scheme == QLatin1String("mailto"))
        return mailAddressToOpen(parsed);
    if (scheme == QLatin1String("file"))
        return fileAddressToOpen(parsed);
    return std::nullopt;
}

QString cannotOpenText(const QString& url)
{
    // An address of any length must leave the box's OK button on the screen.
    constexpr int longest = 200;
    const QString shown = url.size() > longest ? url.left(longest - 1) + QChar(0x2026) : url;
    return QStringLiteral("%1 を開けません").arg(shown);
}

void openInBrowser(const QString& url)
{
    if (url.isEmpty())
        return;
    const std::optional<QUrl> address = addressToOpen(url);
    if (!address || !UrlOpener::instance().openUrl(*address))
        messages().inform(cannotOpenText(url));
}

} // namespace lintora
