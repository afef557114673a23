/*
 * Fits a saved window layout onto the available screen areas, and collects those areas from the
 * running application. The chosen area is the one whose intersection with the layout's rectangle
 * is largest, with overlaps computed in 64 bits. The size, position, tree width and column widths
 * are then clamped into that area.
 */
#include "mainwindow/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace lintora {

namespace {

// The overlap of [a, a + aLength) and [b, b + bLength), in 64 bits so that no int overflows.
qint64 overlap(qint64 a, qint64 aLength, qint64 b, qint64 bLength)
{
    return std::max<qint64>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

int clampToInt(qint64 value, qint64 low, qint64 high)
{
    // Taking the larger of low and high keeps clamp's precondition: with low 200 and high 120 the
    // result is 200.
    return int(std::clamp(value, low, std::max(low, high)));
}

} // namespace

WindowLayout fitLayoutToScreens(const WindowLayout& layout, const QList<QRect>& availableAreas)
{
    if (availableAreas.isEmpty())
        return layout;
    QRect area = availableAreas.first();
    qint64 mostShown = 0;
    for (const QRect& candidate : availableAreas) {
        const qint64 shown =
            overlap(layout.left, std::max(layout.width, 0), candidate.left(), candidate.width()) *
            overlap(layout.top, std::max(layout.height, 0), candidate.top(), candidate.height());
        // The comparison is strictly greater, so ties go to the earlier area and no overlap at all
        // keeps the first.
        if (shown > mostShown) {
            mostShown = shown;
            area = candidate;
        }
    }

    WindowLayout fitted = layout;
    // An area smaller than MinimumWindowSize lowers the minimum to the area, so a 150-wide area
    // gives a width of 150.
    fitted.width = clampToInt(layout.width, std::min(MinimumWindowSize.width(), area.width()), area.width());
    fitted.height =
        clampToInt(layout.height, std::min(MinimumWindowSize.height(), area.height()), area.height());
    // Position is clamped after size: an 800-wide window at left 1500 on an area from 0 to 1920
    // moves to 1120.
    fitted.left = clampToInt(layout.left, area.left(), qint64(area.left()) + area.width() - fitted.width);
    fitted.top = clampToInt(layout.top, area.top(), qint64(area.top()) + area.height() - fitted.height);
    fitted.treeWidth = clampToInt(layout.treeWidth, 0, fitted.width);
    for (int& column : fitted.columnWidths)
        column = clampToInt(column, 0, area.width());
    return fitted;
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        // The primary screen is skipped here because it was already added first.
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace lintora
