#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace lintora {

// Asks the desktop to open an address in the user's browser or mail program. One seam for the whole
// program, so that tests can record what would have been opened.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Hands url over without waiting for the program it starts; false when the desktop could not
    // (no program for the address, no xdg-open).
    virtual bool openUrl(const QUrl& url) = 0;

    static UrlOpener& instance();
    // Installs another opener (not owned); nullptr restores the desktop one.
    static void setInstance(UrlOpener* opener);
};

// What the desktop is given for an address, or nothing when the address is refused. A bookmark can
// never make the desktop start a program, whatever program the desktop's opener would pick:
// - http, https and ftp addresses go as they are (the browser);
// - mailto addresses go without their attach and attachment fields (letter case and percent
//   encoding aside), which make some mail programs attach local files, and without a fragment; an
//   address whose recipient part decodes to a "?" is refused;
// - a file address only when it names, links resolved (also /proc/self/cwd and the like), an
//   existing folder, or an existing regular file without any executable bit whose type, by its
//   name and by its content, is one a browser shows by itself (a page, plain text, XML, JSON, PDF,
//   an image, a sound or a video). The resolved path is what is given, so the desktop opens the
//   very file that was judged. Launchers, scripts, programs, libraries, installers and every type
//   not known are refused;
// - every other scheme is refused.
std::optional<QUrl> addressToOpen(const QString& url);

// Hands a bookmark's or the about box's address to the desktop as addressToOpen allows. A refused
// address, or one the desktop cannot open, is said in one message box ("<address> を開けません");
// the empty text opens nothing and says nothing.
void openInBrowser(const QString& url);

// The message of an address that cannot be opened.
QString cannotOpenText(const QString& url);

} // namespace lintora
