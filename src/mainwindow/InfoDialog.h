#pragma once

#include "app/FixedDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lintora {

// The bookmark information dialog "Lintora - 情報の変更": the comment above the URL, "設定" to
// confirm, "キャンセル" to leave the file as it was. Loaded by the main window before every use.
// "設定" (or Enter) closes the dialog only when both values can be read back whole from the file:
// otherwise it says which value is too long and stays open with both texts as they were typed.
class TForm2 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);
    ~TForm2() override;

    // The dialog shows the comment box above the URL box.
    QGroupBox* GroupBox1; // "ＵＲＬ", the lower box
    QGroupBox* GroupBox2; // "コメント", the upper box
    QLineEdit* Edit1;     // the URL, in GroupBox1
    QLineEdit* Edit2;     // the comment, in GroupBox2 (has the focus at each opening)
    QPushButton* Button1; // "設定", the default button (Enter): writes both values
    QPushButton* Button2; // "キャンセル", the cancel button (Esc): writes nothing

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each opening: the focus goes to the comment.
    void FormShow();
};

} // namespace lintora
