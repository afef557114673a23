#pragma once

#include <QString>
#include <functional>

namespace lintora {

// The way from a bookmark to the user's browser. Reaching the browser is the desktop's business,
// which the core does not link: the program installs the window side's opener at start, and where
// none is installed (the command line) an address is opened nowhere.
using AddressOpener = std::function<void(const QString& address)>;

// Installs opener (an empty one: none) and gives back the one it replaces.
AddressOpener installAddressOpener(AddressOpener opener);

// Hands address to the installed opener; does nothing without one.
void openAddress(const QString& address);

} // namespace lintora
