#pragma once

#include "app/FixedDialog.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lintora {

// The dialog of 新しいブックマーク, "Lintora - 新しいブックマーク": the title, the URL and the
// comment of the bookmark to make, laid out as the information dialog. "作成" makes it; when the
// bookmark cannot be made (its name is taken) the dialog stays open with what was typed.
class TForm7 : public FixedDialog
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* mainWindow);
    ~TForm7() override;

    // Called by "作成" (or Enter): true when the bookmark was made, and the dialog may close.
    using CreateHandler = std::function<bool()>;
    void setCreateHandler(CreateHandler handler) { m_create = std::move(handler); }

    // Empties the three boxes for a new bookmark.
    void Clear();

    QGroupBox* GroupBox1; // "タイトル"
    QGroupBox* GroupBox2; // "ＵＲＬ"
    QGroupBox* GroupBox3; // "コメント"
    QLineEdit* Edit1;     // the title, in GroupBox1 (has the focus at each opening)
    QLineEdit* Edit2;     // the URL, in GroupBox2
    QLineEdit* Edit3;     // the comment, in GroupBox3
    QPushButton* Button1; // "作成", the default button (Enter)
    QPushButton* Button2; // "キャンセル", the cancel button (Esc): makes nothing

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CreateHandler m_create;
};

} // namespace lintora
