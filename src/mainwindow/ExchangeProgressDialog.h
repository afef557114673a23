#pragma once

#include "exchange/ExchangeControl.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace lintora {

// The window's wait for a long import or export: the work runs on a thread of its own while this
// dialog shows how many folders and bookmarks are done, and 中止 asks it to stop after the entry at
// hand (what was made stays; nothing is left half-written). The window stays responsive meanwhile.
class ExchangeProgressDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs work on a worker thread with the dialog shown, until it ends; an error it throws is raised
    // again here, on the window's thread.
    static void run(QWidget* parent, const QString& title, const QString& doing, ExchangeControl& control,
                    const std::function<void()>& work);

    QPushButton* cancelButton() const { return m_cancel; }
    QString countText() const;

    // Esc and the window's close button mean 中止 as well; the dialog closes when the work ends.
    void reject() override;

private:
    ExchangeProgressDialog(QWidget* parent, const QString& title, const QString& doing,
                           ExchangeControl& control);
    void showCount();

    ExchangeControl& m_control;
    QString m_doing;
    QLabel* m_label;
    QPushButton* m_cancel;
    QTimer* m_timer;
};

} // namespace lintora
