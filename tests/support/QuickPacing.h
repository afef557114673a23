#pragma once

#include "check/UrlCheckWorker.h"

namespace lintora::test {

// The check run's pace for tests that are not about it: a tick every quarter second, still far
// longer than a check on loopback takes, and 50 ms held by each ended worker instead of a second.
inline constexpr CheckPacing QuickPacing{std::chrono::milliseconds(250), std::chrono::milliseconds(5)};

} // namespace lintora::test
