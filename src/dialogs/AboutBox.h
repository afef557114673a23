#pragma once

#include "app/FixedDialog.h"

class QLabel;
class QPushButton;

namespace lintora {

// The about box "Lintora - バージョン情報": the program's icon, name, version, copyright and the
// support page's address, which opens in the browser when clicked.
class TForm4 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* mainWindow);
    ~TForm4() override;

    // The support page: both the text shown and the address opened.
    static QString supportAddress();

    QLabel* Image1;       // the program's icon
    QLabel* StaticText1;  // "LintoraDesk ブックマーク管理ツール"
    QLabel* StaticText2;  // the version
    QLabel* StaticText3;  // the copyright line
    QLabel* StaticText4;  // "サポート情報"
    QLabel* StaticText5;  // the support page's address, a link: a click, or Enter on it, opens it
    QPushButton* Button1; // "OK", the default button (Enter); closes the box

protected:
    // Draws the icon anew for the screen it is shown on.
    bool event(QEvent* event) override;
    // Esc does nothing: the box has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showIcon();
    // A click on the support page's address: opens it; the box stays open.
    void StaticText5Click();
};

} // namespace lintora
