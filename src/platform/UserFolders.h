#pragma once

#include <QString>

// The user the program runs as, and where the program itself lies: the places the settings file and
// the favorites folder are looked for.

namespace lintora {

// The user's home directory: $HOME when it is set and absolute, as every desktop program takes it
// (a sandbox, a second profile or a test may set another), else the password database's.
QString homeDirectory();
// The user's logon name, from the password database.
QString logonName();
// The folder that holds the running executable.
QString executableFolder();

} // namespace lintora
