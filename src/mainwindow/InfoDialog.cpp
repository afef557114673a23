#include "mainwindow/InfoDialog.h"

#include "app/MessageBox.h"
#include "platform/Cp932.h"
#include "store/IniFile.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace lintora {

namespace {

QLineEdit* makeEdit(QGroupBox* box)
{
    auto* edit = new QLineEdit(box);
    edit->setGeometry(8, 16, 305, 17);
    // The edit has no limit of its own: whatever the file holds can be shown and written back.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

// The message of a value that the file could not give back whole.
QString tooLongText(const QString& caption, qsizetype bytes)
{
    return QStringLiteral("%1が長すぎます。保存できるのは %2 バイト (半角 %2 文字、全角 %3 文字) までです "
                          "(今は %4 バイト)")
        .arg(caption)
        .arg(ini::MaxValueBytes)
        .arg(ini::MaxValueBytes / 2)
        .arg(bytes);
}

} // namespace

TForm2::TForm2(QWidget* mainWindow)
    : FixedDialog(mainWindow, QStringLiteral("Lintora - 情報の変更"), QSize(337, 133))
{
    setObjectName(QStringLiteral("Form2"));

    GroupBox1 = new QGroupBox(QStringLiteral("ＵＲＬ"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 56, 321, 41);
    GroupBox2 = new QGroupBox(QStringLiteral("コメント"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 8, 321, 41);

    useCaptionOnFrameLine(GroupBox1);
    useCaptionOnFrameLine(GroupBox2);

    Edit1 = makeEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = makeEdit(GroupBox2);
    Edit2->setObjectName(QStringLiteral("Edit2"));

    Button1 = new QPushButton(QStringLiteral("設定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 104, 97, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(224, 104, 97, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The fields are named by their frames' captions, which screen readers do not tie to them.
    Edit1->setAccessibleName(GroupBox1->title());
    Edit2->setAccessibleName(GroupBox2->title());

    // Comment first, then URL, then the buttons.
    setTabOrder(Edit2, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
}

TForm2::~TForm2() = default;

void TForm2::accept()
{
    // A value is read back at most ini::MaxValueBytes bytes of CP932: a longer one would be saved
    // whole but come back cut, and the next save would drop its tail. The URL is stored without
    // the blanks at its ends, the comment as it is.
    const struct
    {
        QLineEdit* edit;
        QString stored;
        QString caption;
    } values[] = {
        {Edit2, Edit2->text(), QStringLiteral("コメント")},
        {Edit1, Edit1->text().trimmed(), QStringLiteral("ＵＲＬ")},
    };
    for (const auto& value : values) {
        const qsizetype bytes = encodeCp932(value.stored).size();
        if (bytes > ini::MaxValueBytes) {
            messages().inform(tooLongText(value.caption, bytes));
            value.edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    FixedDialog::accept();
}

void TForm2::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow()
{
    Edit2->setFocus(Qt::OtherFocusReason);
}

} // namespace lintora
