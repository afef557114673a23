#pragma once

#include "app/MessageBox.h"

namespace lintora {

// The real message boxes: modal QMessageBox captioned "LintoraDesk", centred over the dialog that is
// open, else over the main window.
class QtMessageService : public MessageService
{
public:
    void inform(const QString& text) override;
    Answer ask(const QString& text) override;
    void showError(const QString& text) override;
};

} // namespace lintora
