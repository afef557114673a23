#pragma once

#include <QLabel>

namespace lintora {

// A static text shown as a link: underlined, in the palette's link colour (made readable on the
// background), opened by a click, and by Enter or Space once Tab has brought the focus to it. Screen
// readers see a link with a press action.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    // A click on the text, Enter or Space with the focus on it, or a screen reader's press.
    void activated();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followPalette();
    bool m_settingColour = false;
};

} // namespace lintora
