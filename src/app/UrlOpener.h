#pragma once

#include <QString>
#include <QUrl>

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

// Hands a bookmark's or the about box's address to the desktop: only http, https, ftp, file and
// mailto addresses, none of which can start a program of the address's choosing. A refused address,
// or one the desktop cannot open, is said in one message box ("<address> を開けません"); the empty
// text opens nothing and says nothing.
void openInBrowser(const QString& url);

// The message of an address that cannot be opened.
QString cannotOpenText(const QString& url);

} // namespace lintora
