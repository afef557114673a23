#pragma once

#include "app/FixedDialog.h"
#include "app/Settings.h"

#include <QString>
#include <functional>
#include <stdexcept>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lintora {

class DirectoryListBox;
class DriveComboBox;

// A text that is not an integer; what() holds the message in UTF-8.
class IntegerConversionError : public std::runtime_error
{
public:
    explicit IntegerConversionError(const QString& text);
};

// The text as an integer, read like every integer of the settings file: decimal with an optional
// sign, or hexadecimal after "0x"/"0X". Anything else throws "'<text>' は整数ではありません".
int convertToInteger(const QString& text);

// The settings dialog "Lintora - 設定": favorites folder, proxy, double-click action.
class TForm3 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);
    ~TForm3() override;

    // The whole of the main window's "設定(&S)" command: loads the controls from settings, shows the
    // dialog modally and, on OK, stores the values back in order. A changed favorites folder is stored
    // and then buildFolderTree is called. A port that is not an integer throws (after the proxy use
    // and host are stored) with the message "'<text>' は整数ではありません". A favorites folder that
    // does not exist shows the error and no dialog. Returns true when the dialog ended with OK.
    bool Execute(AppSettings& settings, const std::function<void()>& buildFolderTree);

    // The folder chosen in the folder list, as the favorites folder would be stored.
    QString chosenFolder() const { return m_chosenFolder; }

    QTabWidget* PageControl1; // the three pages; "ProxyServer" in front at the first opening
    QWidget* TabSheet1;       // page "お気に入りフォルダ"
    QWidget* TabSheet2;       // page "ProxyServer"
    QWidget* TabSheet3;       // page "動作環境"

    // On page "お気に入りフォルダ": the favorites folder.
    DriveComboBox* DriveComboBox1;       // the drive (file system root) to browse
    QLabel* Label3;                      // the chosen folder's path, shortened to fit
    DirectoryListBox* DirectoryListBox1; // the folders; opening one (double-click, Enter) chooses it

    // On page "ProxyServer": the proxy for link checks.
    QCheckBox* CheckBox1; // "ProxyServerを使う"; enables the four controls below
    QLabel* Label1;       // "ホスト名"
    QLineEdit* Edit1;     // the proxy host name
    QLabel* Label2;       // "ポート番号"
    QLineEdit* Edit2;     // the proxy port: digits only, at most five

    // On page "動作環境": what a double-click in the bookmark list does.
    QGroupBox* GroupBox1;       // "ダブルクリック時の動作"
    QRadioButton* RadioButton1; // "情報の編集"
    QRadioButton* RadioButton2; // "ブラウザで開く"
    QCheckBox* CheckBox2;       // "接続確認を速く行う": 接続確認 at the command line's speed

    // Below the pages.
    QPushButton* Button1; // "設定", the default button (Enter): stores the values
    QPushButton* Button2; // "キャンセル", the cancel button (Esc): stores nothing

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Accessible names, label buddies and the tab order.
    void NameControls();
    // "ProxyServerを使う" was clicked: the host and port fields follow it.
    void CheckBox1Click();
    void setProxyFieldsEnabled(bool enabled);
    // Whether a typed text may enter the port field (digits and control keys only).
    bool Edit2KeyPress(const QString& typed) const;
    // The chosen folder changed: Label3 shows its path.
    void DirectoryListBox1Change();

    // Makes path the chosen folder; false with the error's text when it is no folder.
    bool chooseFolder(const QString& path, QString& error);
    void chooseFolderOrReport(const QString& path);

    QString m_chosenFolder;
};

} // namespace lintora
