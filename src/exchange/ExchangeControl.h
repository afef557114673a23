#pragma once

#include <atomic>

namespace lintora {

// What a long import or export shares with whoever waits for it on another thread: how far it has
// come, and a request to stop. Work stops only between two entries, so nothing is left half-written.
struct ExchangeControl
{
    // Folders and bookmarks done so far.
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false};
};

} // namespace lintora
