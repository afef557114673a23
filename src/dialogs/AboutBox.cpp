#include "dialogs/AboutBox.h"

#include "app/ProgramIcon.h"
#include "app/ProgramInfo.h"
#include "app/UrlOpener.h"
#include "dialogs/LinkLabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace lintora {

namespace {

// A static text sizes itself to its text, as the designed one did, so a font a little wider than the
// designed one never clips it.
QLabel* staticText(const QString& text, QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
    return label;
}

} // namespace

QString TForm4::supportAddress()
{
    return QStringLiteral("https://lintora.example.org/");
}

TForm4::TForm4(QWidget* mainWindow)
    : FixedDialog(mainWindow, QStringLiteral("Lintora - バージョン情報"), QSize(288, 132))
{
    Image1 = new QLabel(this);
    Image1->setGeometry(8, 8, 32, 32);
    Image1->setAccessibleName(QStringLiteral("LintoraDesk のアイコン"));
    showIcon();

    StaticText1 = staticText(QStringLiteral("LintoraDesk ブックマーク管理ツール"), this, 56, 16, 223, 16);
    StaticText2 =
        staticText(QStringLiteral("Version ") + QLatin1String(programVersion), this, 120, 32, 69, 16);
    StaticText3 = staticText(QStringLiteral("(C) 2026 LintoraDesk 開発者"), this, 80, 48, 166, 16);
    StaticText4 = staticText(QStringLiteral("サポート情報"), this, 24, 72, 71, 16);
    // The address is a link: in the palette's link colour and underlined, otherwise in the dialog's
    // font; a click, or Enter or Space once Tab has reached it, opens it.
    auto* link = new LinkLabel(supportAddress(), this);
    link->setGeometry(104, 72, std::max(164, link->sizeHint().width()), 16);
    link->setAccessibleDescription(QStringLiteral("サポート情報のページをブラウザで開きます"));
    connect(link, &LinkLabel::activated, this, &TForm4::StaticText5Click);
    StaticText5 = link;

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(88, 96, 105, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    const std::pair<QWidget*, const char*> names[] = {
        {Image1, "Image1"},           {StaticText1, "StaticText1"}, {StaticText2, "StaticText2"},
        {StaticText3, "StaticText3"}, {StaticText4, "StaticText4"}, {StaticText5, "StaticText5"},
        {Button1, "Button1"}};
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    // The link first, as it reads, then OK.
    setTabOrder(StaticText5, Button1);
}

TForm4::~TForm4() = default;

void TForm4::showIcon()
{
    // The icon's drawing for the screen's scale: at scale 2 the 64-pixel one, not the 32-pixel one
    // stretched.
    Image1->setPixmap(programIcon().pixmap(Image1->size(), devicePixelRatio()));
}

bool TForm4::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Every opening starts on OK, so that Enter closes the box as designed; Tab reaches the link.
        Button1->setFocus(Qt::OtherFocusReason);
    }
    const bool handled = FixedDialog::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        showIcon();
    return handled;
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    // The box has an OK button and no cancel button: Esc, which a dialog takes for cancel, does
    // nothing here. Enter, OK and the close box close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    FixedDialog::keyPressEvent(event);
}

void TForm4::StaticText5Click()
{
    // The box stays open; an address the desktop cannot open is said over it.
    openInBrowser(supportAddress());
}

} // namespace lintora
