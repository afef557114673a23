#pragma once

#include <QIcon>

namespace lintora {

// The program's icon with every rendering that ships (16 to 256 pixels), so that each place that
// shows it, at any scale, picks a drawing of the right size instead of stretching a small one.
QIcon programIcon();

} // namespace lintora
