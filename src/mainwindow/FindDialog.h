#pragma once

#include "app/FixedDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lintora {

// The find dialog "Lintora - 検索". Its text stays from one find to the next.
class TForm6 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* mainWindow);
    ~TForm6() override;

    // The search text as typed, not trimmed.
    QString searchText() const;
    void setSearchText(const QString& text); // for tests

    QGroupBox* GroupBox1; // "検索する文字列"
    QLineEdit* Edit1;     // the search text
    QPushButton* Button1; // "実行", the default button (Enter): finds
    QPushButton* Button2; // "キャンセル", the cancel button (Esc): finds nothing

protected:
    // Each opening puts the focus in the search text.
    void showEvent(QShowEvent* event) override;
};

} // namespace lintora
