#pragma once

class QLabel;
class QStyle;
class QTreeView;
class QTreeWidget;

namespace lintora {

// How the main window's controls present themselves beyond their behaviour: the names and
// descriptions screen readers give them, colours taken from the palette and readable on it, and the
// list's cell margins.
void presentMainWindowControls(QTreeWidget* folderTree, QTreeView* bookmarkList, QLabel* selectionCount);

// The style the folder tree draws with, over the style it had: lines and expand boxes in a colour of
// the palette that stands out from the background, light or dark.
QStyle* branchLinesReadable(QStyle* lined);

// The style the bookmark list draws with: cell margins of a pixel, as the Windows list view had, so
// the designed column widths show what they showed there ("読込可能" whole in 50 pixels).
QStyle* narrowCellMargins(QStyle* base);

} // namespace lintora
