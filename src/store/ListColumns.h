#pragma once

namespace lintora {

// The seven columns of the bookmark list, in the order shown: the window's list, the widths kept in
// Lintora.ini and the command line's records all count them so.
namespace ListColumn {
constexpr int Title = 0;
constexpr int Url = 1;
constexpr int Comment = 2;
constexpr int Status = 3;
constexpr int Response = 4;
constexpr int CheckDate = 5;
constexpr int Path = 6;
constexpr int Count = 7;
} // namespace ListColumn

} // namespace lintora
