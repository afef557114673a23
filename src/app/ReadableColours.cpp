#include "app/ReadableColours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace lintora {

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColour(const QColor& wanted, const QColor& background, const QColor& text, double ratio)
{
    if (contrastRatio(wanted, background) >= ratio)
        return wanted;
    // Twenty steps are finer than the eye tells apart; the first that reads keeps most of the hue.
    constexpr int Steps = 20;
    for (int step = 1; step < Steps; ++step) {
        const QColor candidate = mix(wanted, text, double(step) / Steps);
        if (contrastRatio(candidate, background) >= ratio)
            return candidate.toRgb();
    }
    return text;
}

QColor linkColour(const QPalette& palette)
{
    // Towards the text colour: a link label recolours its own window text with the result.
    return readableColour(palette.color(QPalette::Link), palette.color(QPalette::Window),
                          palette.color(QPalette::Text), TextContrast);
}

} // namespace lintora
