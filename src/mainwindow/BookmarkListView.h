#pragma once

#include <QPoint>
#include <QTreeView>
#include <functional>

class QMimeData;

namespace lintora {

// The bookmark list's view: the selected rows can be dragged onto the folder tree. The list itself
// takes no drops.
class BookmarkListView : public QTreeView
{
    Q_OBJECT
public:
    explicit BookmarkListView(QWidget* parent = nullptr);

    // The MIME type of a drag that carries bookmarks; the rows are the list's selected ones.
    static QString bookmarksMimeType();

    // Links and files from other programs: whether they may be dropped (the list shows one
    // folder), and the drop itself (data lives only as long as the call).
    using ExternalDragHandler = std::function<bool(const QMimeData* data)>;
    using ExternalDropHandler = std::function<void(const QMimeData* data)>;
    void setExternalDropHandlers(ExternalDragHandler dragOver, ExternalDropHandler drop);
    // The context menu at point of the viewport; byMouse is false for the keyboard's (Shift+F10,
    // the menu key), which opens it at the current row.
    using ContextMenuHandler = std::function<void(const QPoint& point, bool byMouse)>;
    void setContextMenuHandler(ContextMenuHandler handler) { m_contextMenu = std::move(handler); }
    // Enter or Return on the list, as a double-click.
    void setActivateHandler(std::function<void()> handler) { m_activate = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startBookmarkDrag();

    // Where the left button went down on a selected row; a move from there far enough starts a drag.
    QPoint m_pressPoint;
    bool m_dragPending = false;
    ExternalDragHandler m_externalDragOver;
    ExternalDropHandler m_externalDrop;
    ContextMenuHandler m_contextMenu;
    std::function<void()> m_activate;
};

} // namespace lintora
