#pragma once

#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "store/BookmarkRows.h"

#include <QItemSelection>
#include <QMainWindow>
#include <QStringList>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QSplitter;
class QStatusBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace lintora {

class BookmarkListModel;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

// The main window "Lintora": the folder tree on the left, the bookmark list on the right, the menu
// bar and the status bar. It holds the settings members and the lists of folders and find results
// that every command works on.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // The program's main window, with Lintora.ini next to the executable.
    TForm1();
    // A main window on another settings file (tests use a temporary one).
    explicit TForm1(const SettingsFile& settingsFile);
    // Writes all seventeen settings keys back. A refused write is shown in the error box.
    ~TForm1() override;

    // Creates the five dialogs, in the order TForm2 .. TForm6, as children of this window.
    void CreateDialogs();

    // Settings members.
    QString IniFileName;     // full path of the settings file Lintora.ini
    AppSettings Settings;    // FavoritesFolder, DoubleClickAction, UseProxy, ProxyHost, ProxyPort
    QStringList FolderPaths; // the folders whose bookmarks the list shows (re-listed after changes)
    QStringList FoundFiles;  // the shortcut paths of the last find, listed under "検索"
    // The direction of the next sort, +1 ascending or -1 descending, shared by all columns.
    int SortOrder = 1;

    // Controls, left to right and top to bottom.
    QTreeWidget* TreeView1 = nullptr; // the folder tree: "全て表示", "検索", "お気に入り", folders
    QSplitter* Splitter1 = nullptr;   // the divider; dragging it sizes the tree
    QTreeView* ListView1 = nullptr;   // the bookmark list, seven columns from "タイトル" on
    BookmarkListModel* ListModel = nullptr; // the rows of the bookmark list
    QStatusBar* StatusBar1 = nullptr;       // the status bar along the bottom
    QLabel* StatusPanel1 = nullptr;         // its first panel: "<selected> / <rows>"
    QLabel* StatusPanel2 = nullptr;         // its second panel, always empty

    // Menu items, in the order of the menu bar. Each one's handler is the slot of the same name with
    // "Click" appended (N7 -> N7Click).
    // ファイル(&F)
    QAction* S1 = nullptr;      // 設定(&S): the settings dialog
    QAction* Import1 = nullptr; // インポート(&I)...: a bookmark HTML file into the selected folder
    QAction* Export1 = nullptr; // エクスポート(&X)...: the selected folder to a bookmark HTML file
    QAction* Close1 = nullptr;  // 閉じる(&C): ends the program
    // 編集/操作(&E)
    QAction* N7 = nullptr;          // 情報の編集(&E) (Ctrl+E): URL and comment of the selected bookmark
    QAction* N9 = nullptr;          // ブラウザで開く(&O) (Ctrl+O): opens the selected bookmark
    QAction* C1 = nullptr;          // 接続確認(&C): checks the links of the selected bookmarks
    QAction* N1 = nullptr;          // 削除(&D) (Del): deletes the selected bookmarks, or the folder
    QAction* Find1 = nullptr;       // 検索(&F) (F3): finds bookmarks by text
    QAction* Refresh1 = nullptr;    // 最新の情報に更新(&R) (F5): reads the tree anew from disk
    QAction* N4 = nullptr;          // 全て選択(&A) (Ctrl+A): selects every row
    QAction* N5 = nullptr;          // 選択の切替(&I) (Ctrl+T): inverts the selection
    QAction* Duplicates1 = nullptr; // 重複の検索(&U): bookmarks that share their URL, under "検索"
    QAction* DeadLinks1 = nullptr; // リンク切れの一覧(&L): bookmarks last found 読込不可 or 接続不可
    QAction* New1 = nullptr;       // 新しいブックマーク(&N) (Ctrl+N): makes a bookmark in the folder
    QAction* NewFolder1 = nullptr; // 新しいフォルダ(&W) (Ctrl+Shift+N): makes a folder, then renames it
    QAction* Cut1 = nullptr;       // 切り取り(&T) (Ctrl+X): the bookmarks or the folder to move
    QAction* Copy1 = nullptr;      // コピー(&Y) (Ctrl+C): the selected bookmarks' URLs to the clipboard
    QAction* Paste1 = nullptr;     // 貼り付け(&P) (Ctrl+V): moves what was cut, or makes bookmarks
    QAction* Rename1 = nullptr;    // 名前の変更(&M) (F2): renames the title or the folder in place
    QMenu* SortMenu1 = nullptr;    // 並べ替え(&S): one item per column, as a click on its header
    // ヘルプ(&H)
    QAction* Contents1 = nullptr; // トピックの検索(&H) (F1): always disabled, there is no help
    QAction* About1 = nullptr;    // バージョン情報(&A): the about box

    // The dialogs, owned as children of this window.
    TForm2* Form2 = nullptr; // "Lintora - 情報の変更", the information dialog (情報の編集)
    TForm3* Form3 = nullptr; // "Lintora - 設定", the settings dialog (設定)
    TForm4* Form4 = nullptr; // "Lintora - バージョン情報", the about box (バージョン情報)
    TForm5* Form5 = nullptr; // "Lintora - 接続確認中...", the link-check progress dialog (接続確認)
    TForm6* Form6 = nullptr; // "Lintora - 検索", the find dialog (検索)
    TForm7* Form7 = nullptr; // "Lintora - 新しいブックマーク", the dialog of 新しいブックマーク

    // The folder tree.
    // Reads the tree anew from the favorites folder: the three top nodes, every folder below
    // "お気に入り", all expanded; empties the list and selects no node.
    void BuildFolderTree();
    // Adds the folders below path, depth first, as children of node.
    void AddSubfolders(const QString& path, QTreeWidgetItem* node);
    // The folder a node stands for, built from the labels; the favorites folder for a top node.
    QString NodePath(const QTreeWidgetItem* node) const;
    // The shortcut files lying directly in the folders of FolderPaths, folder by folder.
    void CollectShortcuts(QStringList& list) const;
    // Every folder of the tree, the favorites folder first, breadth first.
    void CollectAllFolders(QStringList& list) const;
    // The top nodes "全て表示", "検索" and "お気に入り", by their index in the tree.
    enum TopNodeIndex
    {
        ShowAllNode = 0,
        FindNode = 1,
        FavoritesNode = 2,
        TopNodeCount = 3
    };
    QTreeWidgetItem* TopNode(int index) const;

    // The bookmark list.
    // One row per shortcut path, in order; the status bar then shows "0 / <rows>".
    void FillList(const QStringList& list);
    // Reads columns 1 to 6 of the row whose path is exactly path anew from its file.
    void RefreshItem(const QString& path);
    // The sort's comparison of two rows by a column (0 to 6), in the direction of SortOrder.
    int CompareItems(int row1, int row2, int column) const;
    int RowCount() const;
    // The number of selected rows, as the status bar shows it.
    int SelectedCount() const { return m_selectedCount; }
    // The first selected row in the list's current order, or -1.
    int FirstSelectedRow() const;
    // The shortcut paths of the selected rows, in the list's current order.
    QStringList SelectedPaths() const;
    // The text of the status bar's first panel.
    QString StatusText() const;

    // In-place renames (F2, or a click on the selected title or label): called with the edited row
    // or node and the typed text; a refused rename sets S back to the label as it was.
    void ListView1Edited(int row, QString& S);               // a bookmark's title in the list
    void TreeView1Edited(QTreeWidgetItem* node, QString& S); // a folder's label in the tree

    // Moving by drag and drop: the tree takes drags from the list and from itself. A drop is handled
    // at point, in the coordinates of the tree's viewport; source is the control the drag came from.
    bool TreeView1DragOver(QObject* source) const;                // may the drag be dropped here?
    void TreeView1DragDrop(QObject* source, const QPoint& point); // moves onto the folder at point

    // Links and files from other programs, dropped on a folder node (point in the tree's viewport)
    // or on the list while it shows one folder: links become bookmarks, .URL files and folders are
    // copied in, a bookmark HTML file is imported.
    void TreeView1ExternalDrop(const QPoint& point, const QMimeData* data);
    void ListView1ExternalDrop(const QMimeData* data);
    // The folder the list shows when it shows one (a folder node or "お気に入り" chosen), else empty.
    QString ListedFolder() const;
    // The context menus as they open: on the list (onRow: on a row rather than empty space) and on
    // a node of the tree. The caller owns the menu.
    QMenu* ListContextMenu(bool onRow);
    QMenu* TreeContextMenu(QTreeWidgetItem* node);

    // The control of this window that has the keyboard focus: ListView1, TreeView1 or none.
    QWidget* ActiveControl() const;

    // The window's layout as it stands now (as written to the settings file).
    WindowLayout CurrentLayout() const;
    // Writes all seventeen keys. Throws WriteError at the first refused write.
    void SaveSettings();

public slots:
    // A node of the folder tree was selected: lists every bookmark ("全て表示"), the last find's
    // results ("検索") or the bookmarks of that one folder.
    void TreeView1Change(QTreeWidgetItem* node);
    // A click on a column header of the list: sorts by it, ascending and descending in turn.
    void ListView1ColumnClick(int column);
    // A double-click in the list: 情報の編集 when DoubleClickAction is 1, else ブラウザで開く.
    void ListView1DblClick();

    // The menu commands, in the order of the menu bar.
    void S1Click();          // 設定(&S)
    void Import1Click();     // インポート(&I)...
    void Export1Click();     // エクスポート(&X)...
    void Close1Click();      // 閉じる(&C)
    void N7Click();          // 情報の編集(&E), Ctrl+E
    void N9Click();          // ブラウザで開く(&O), Ctrl+O
    void C1Click();          // 接続確認(&C)
    void N1Click();          // 削除(&D), Del
    void Find1Click();       // 検索(&F), F3
    void Refresh1Click();    // 最新の情報に更新(&R), F5
    void N4Click();          // 全て選択(&A), Ctrl+A
    void N5Click();          // 選択の切替(&I), Ctrl+T
    void Duplicates1Click(); // 重複の検索(&U)
    void DeadLinks1Click();  // リンク切れの一覧(&L)
    void New1Click();        // 新しいブックマーク(&N), Ctrl+N
    void NewFolder1Click();  // 新しいフォルダ(&W), Ctrl+Shift+N
    void Cut1Click();        // 切り取り(&T), Ctrl+X
    void Copy1Click();       // コピー(&Y), Ctrl+C
    void Paste1Click();      // 貼り付け(&P), Ctrl+V
    void Rename1Click();     // 名前の変更(&M), F2
    void Contents1Click();   // トピックの検索(&H), F1: does nothing
    void About1Click();      // バージョン情報(&A)

    // The first showing restores the saved layout and builds the tree (FormShow).
    void setVisible(bool visible) override;

protected:
    // The first show of the main window: layout from the settings file, empty status, the tree.
    void FormShow();

private slots:
    // Rows were selected or deselected: the status bar shows "<selected> / <rows>".
    void ListView1SelectItem(const QItemSelection& selected, const QItemSelection& deselected);
    // The tree's selection moved: hands the new node to TreeView1Change.
    void TreeView1SelectionChanged();

private:
    void CreateControls();
    void CreateMenu();
    // Adds インポート and エクスポート to the ファイル menu.
    void CreateExchangeItems(QMenu* file);
    // The folder that import and export work on: the selected folder node's, else the favorites folder.
    QString ExchangeFolder() const;
    // Selects the tree node of a folder (お気に入り when there is none), which lists its bookmarks.
    void ShowFolder(const QString& path);
    void CreateDragAndDrop();
    // Adds 重複の検索 and リンク切れの一覧 after 検索 in the 編集/操作 menu.
    void CreateCleanUpItems(QMenu* edit);
    // Adds the commands that make, cut, copy and paste, and the 並べ替え submenu, to the 編集/操作
    // menu; sets up the context menus, Enter on a row and the drops from other programs.
    void CreateOrganiseItems(QMenu* edit);
    // The moves of a drop or a paste: onto the node, "移動できません" for "全て表示" and "検索";
    // false when the node takes nothing. target is then the folder it stands for.
    bool MoveTarget(QTreeWidgetItem* node, QString& target);
    void MoveBookmarksInto(const QString& target, const QStringList& paths);
    // The folder at path, labelled label (isTopNode: a top node), moved into the folder of node.
    void MoveFolderOnto(QTreeWidgetItem* node, const QString& path, const QString& label, bool isTopNode);
    // Makes bookmarks, copies and imports what data carries into folder.
    void TakeIn(const QMimeData* data, const QString& folder);
    // Lists folder (selecting its node) and selects the row of path in it.
    void ShowNewRow(const QString& folder, const QString& path);
    // Lists found under "検索" as a find does, from rows already read.
    void ShowFoundRows(std::vector<BookmarkRow> rows);
    void ShowContextMenu(QMenu* menu, QWidget* over, const QPoint& point);
    void SetupRenaming();
    // Stops the list model, the tree's label delegate and the tree's drop handling from calling
    // into the window: an edit still open when the window goes is dropped.
    void DetachControlCallbacks();
    void ApplyLayout(const WindowLayout& layout);
    void SetStatusCount();
    void ClearList();

    SettingsFile m_settingsFile;
    bool m_shown = false;
    bool m_buildingTree = false;
    int m_selectedCount = 0;
    QString m_exchangeDirectory; // where the last bookmark HTML file was chosen
    // What Ctrl+X cut, until it is pasted or the clipboard changes.
    struct CutItems
    {
        bool active = false;
        QStringList bookmarks; // shortcut paths, or
        QString folderPath;    // a folder, with its node's label
        QString folderLabel;
        bool folderIsTopNode = false;
    };
    CutItems m_cut;
    bool m_settingClipboard = false;
};

} // namespace lintora
