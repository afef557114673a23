#pragma once

#include <QColor>

class QPalette;

namespace lintora {

// The least contrast a text needs against its background, and a line or a control's outline.
constexpr double TextContrast = 4.5;
constexpr double LineContrast = 3.0;

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white), as the web's
// accessibility guidelines define it from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// The wanted colour when it stands out from the background by at least the given ratio; otherwise
// the wanted colour moved towards the text colour just far enough to reach it (the text colour
// itself when even that falls short).
QColor readableColour(const QColor& wanted, const QColor& background, const QColor& text, double ratio);

// The colour of a link on a window's background in this palette: the palette's own link colour,
// made readable where a theme left the standard blue on a dark background.
QColor linkColour(const QPalette& palette);

} // namespace lintora
