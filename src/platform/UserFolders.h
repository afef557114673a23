#pragma once

#include <QString>

// The user the program runs as, and where the program itself lies: the places the settings file and
// the favorites folder are looked for.

namespace lintora {

// The user's home directory and logon name, from the password database.
QString homeDirectory();
QString logonName();
// The folder that holds the running executable.
QString executableFolder();

} // namespace lintora
