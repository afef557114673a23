#pragma once

#include "app/Settings.h"

#include <QList>
#include <QRect>
#include <QSize>

namespace lintora {

// The smallest main window that still shows its menu, a few rows and the status bar.
constexpr QSize MinimumWindowSize(200, 150);

// A saved layout made to fit the screens' available areas (the primary screen's first): the window
// goes on the screen that shows most of it (the first when none does), no larger than that screen's
// area and no smaller than MinimumWindowSize, moved just far enough to lie wholly on it; the tree and
// the columns no wider than the window and the screen. Any int value, however large or negative, is
// taken without overflow. Without any screen the layout stays as it is.
WindowLayout fitLayoutToScreens(const WindowLayout& layout, const QList<QRect>& availableAreas);

// The available areas of the screens the application knows, the primary screen's first.
QList<QRect> availableScreenAreas();

} // namespace lintora
