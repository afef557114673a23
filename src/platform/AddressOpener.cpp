#include "platform/AddressOpener.h"

#include <utility>

namespace lintora {

namespace {

// Set and used on the user-interface thread only.
AddressOpener installedOpener;

} // namespace

AddressOpener installAddressOpener(AddressOpener opener)
{
    return std::exchange(installedOpener, std::move(opener));
}

void openAddress(const QString& address)
{
    if (installedOpener)
        installedOpener(address);
}

} // namespace lintora
