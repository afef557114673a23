#include "app/UrlOpener.h"

#include "app/MessageBox.h"

#include <QDesktopServices>

namespace lintora {

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopUrlOpener desktopOpener;
UrlOpener* installedOpener = nullptr;

bool isHarmlessScheme(const QString& scheme)
{
    static const QStringList harmless = {QStringLiteral("http"), QStringLiteral("https"),
                                         QStringLiteral("ftp"), QStringLiteral("file"),
                                         QStringLiteral("mailto")};
    return harmless.contains(scheme, Qt::CaseInsensitive);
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
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || !isHarmlessScheme(parsed.scheme()) || !UrlOpener::instance().openUrl(parsed))
        messages().inform(cannotOpenText(url));
}

} // namespace lintora
