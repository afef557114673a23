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
    QLabel* StaticText5;  // the support page's address, a link: a click opens it
    QPushButton* Button1; // "OK", the default button (Enter); closes the box

protected:
    // Turns a click on StaticText5 into StaticText5Click.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc does nothing: the box has no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A click on the support page's address: opens it; the box stays open.
    void StaticText5Click();
};

} // namespace lintora
