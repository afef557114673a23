#pragma once

#include "exchange/BookmarkImport.h"
#include "exchange/ExchangeControl.h"

#include <QString>
#include <optional>
#include <vector>

namespace lintora {

// The bookmarks of the browsers a Linux user has, read where each keeps them: Firefox in its
// profile's places.sqlite (SQLite), Chromium and Google Chrome in their profile's Bookmarks file
// (JSON).
enum class Browser
{
    Firefox,
    Chromium,
    Chrome
};

struct BrowserProfile
{
    Browser browser = Browser::Firefox;
    // The profile's folder (holding places.sqlite or Bookmarks).
    QString folder;
};

// "firefox", "chromium" or "chrome" (any letter case); nothing for another name.
std::optional<Browser> browserNamed(const QString& name);
// The browser's name as its users know it: "Firefox", "Chromium", "Google Chrome".
QString browserTitle(Browser browser);

// Where the browser's profiles lie for a user whose home is home and whose configuration folder is
// configHome. Firefox lists its profiles in profiles.ini, under configHome/mozilla/firefox (newer
// versions) or home/.mozilla/firefox: the one in use is the profile an [Install...] section names,
// else the one marked Default=1, else the first; of the two places the one used last wins.
// Chromium and Chrome keep the profile "Default" under configHome/chromium and
// configHome/google-chrome. Nothing when the browser has no profile with bookmarks there.
std::optional<BrowserProfile> findBrowserProfile(Browser browser, const QString& home,
                                                 const QString& configHome);
// The same for this user: $HOME when set and absolute (else the password database's home), and
// $XDG_CONFIG_HOME when set and absolute (else ~/.config).
std::optional<BrowserProfile> findBrowserProfile(Browser browser);
// Every browser with a profile found so, in the order Firefox, Chromium, Chrome.
std::vector<BrowserProfile> foundBrowserProfiles();

// Imports the profile's bookmarks into intoFolder with the rules and summary of the bookmark HTML
// import: folders, titles, addresses and dates; the toolbar into リンク. Firefox's database is read
// from a copy of it (and of its -wal file, where recent changes may still be), so a running Firefox
// is never disturbed and its lock never taken. Throws BookmarkExchangeError, before anything is
// made, when the profile cannot be read, and as importBookmarkHtml otherwise.
ImportSummary importBrowserBookmarks(const BrowserProfile& profile, const QString& intoFolder,
                                     ExchangeControl* control = nullptr);

} // namespace lintora
