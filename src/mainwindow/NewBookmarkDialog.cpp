/*
 * Builds the fixed-size new-bookmark dialog: three captioned group boxes stacked 48 pixels apart,
 * each holding one line edit, with two buttons below them. "作成" goes through accept, which asks
 * the create handler first and closes only when it reports success. Clear empties the edits
 * between uses, and each showing puts the focus back on the title edit.
 */
#include "mainwindow/NewBookmarkDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace lintora {

namespace {

// Every box is 321 by 41 at x 8, so the tops 8, 56 and 104 leave 7 pixels between boxes.
QGroupBox* makeBox(const QString& caption, int top, const char* name, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(8, top, 321, 41);
    useCaptionOnFrameLine(box);
    return box;
}

QLineEdit* makeEdit(QGroupBox* box, const char* name)
{
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(8, 16, 305, 17);
    // Lifts QLineEdit's default length cap, so a long URL or comment is kept whole.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

} // namespace

TForm7::TForm7(QWidget* mainWindow)
    : FixedDialog(mainWindow, QStringLiteral("Lintora - 新しいブックマーク"), QSize(337, 181))
{
    setObjectName(QStringLiteral("Form7"));
    GroupBox1 = makeBox(QStringLiteral("タイトル"), 8, "GroupBox1", this);
    GroupBox2 = makeBox(QStringLiteral("ＵＲＬ"), 56, "GroupBox2", this);
    GroupBox3 = makeBox(QStringLiteral("コメント"), 104, "GroupBox3", this);
    Edit1 = makeEdit(GroupBox1, "Edit1");
    Edit2 = makeEdit(GroupBox2, "Edit2");
    Edit3 = makeEdit(GroupBox3, "Edit3");

    Button1 = new QPushButton(QStringLiteral("作成"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 152, 97, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(224, 152, 97, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm7::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button1);
    setTabOrder(Button1, Button2);
}

TForm7::~TForm7() = default;

void TForm7::Clear()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
}

void TForm7::accept()
{
    // A handler that returns false keeps the dialog open with its text; with no handler set the
    // dialog simply closes.
    if (m_create && !m_create())
        return;
    FixedDialog::accept();
}

void TForm7::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    // The focus is set after the base showEvent, so each opening starts in the title box.
    Edit1->setFocus(Qt::OtherFocusReason);
}

} // namespace lintora
