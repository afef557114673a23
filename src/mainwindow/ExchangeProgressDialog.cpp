/*
 * Shows a modal count of finished entries while a piece of work runs on its own thread. The dialog
 * and the worker share only the ExchangeControl, whose done counter the timer polls and whose
 * cancel flag the cancel button sets. run starts the thread, enters the dialog's loop until the
 * thread's finished signal accepts it, waits for the thread, and then rethrows any exception the
 * work raised.
 */
#include "mainwindow/ExchangeProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace lintora {

ExchangeProgressDialog::ExchangeProgressDialog(QWidget* parent, const QString& title, const QString& doing,
                                               ExchangeControl& control)
    : QDialog(parent), m_control(control), m_doing(doing)
{
    setObjectName(QStringLiteral("ExchangeProgressDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("CountLabel"));
    m_label->setMinimumWidth(280);
    layout->addWidget(m_label);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // how much is left is not known beforehand
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("中止"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &ExchangeProgressDialog::reject);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ExchangeProgressDialog::showCount);
    // The label is polled every 100 ms; relaxed loads are enough, since the count is only
    // displayed.
    m_timer->start(100);
    // Fills the label at once instead of leaving it empty for the first tick.
    showCount();
}

QString ExchangeProgressDialog::countText() const
{
    return m_label->text();
}

void ExchangeProgressDialog::showCount()
{
    const int done = m_control.done.load(std::memory_order_relaxed);
    // Once cancel is set, the label says the work is stopping, still with the count.
    if (m_control.cancel.load(std::memory_order_relaxed))
        m_label->setText(QStringLiteral("中止しています... %1 個").arg(done));
    else
        m_label->setText(QStringLiteral("%1... %2 個").arg(m_doing).arg(done));
}

void ExchangeProgressDialog::reject()
{
    // The dialog is not closed here: it only asks the work to stop, and it stays open until the
    // thread's finished signal accepts it.
    m_control.cancel.store(true, std::memory_order_relaxed);
    // Disabled so that a cancel already asked for is not asked again.
    m_cancel->setEnabled(false);
    showCount();
}

void ExchangeProgressDialog::run(QWidget* parent, const QString& title, const QString& doing,
                                 ExchangeControl& control, const std::function<void()>& work)
{
    ExchangeProgressDialog dialog(parent, title, doing, control);
    // The worker writes this and the window's thread reads it only after wait(), so the two never
    // touch it at once.
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued to this thread: the dialog ends in its own loop, however soon the work is done.
    connect(thread.get(), &QThread::finished, &dialog, &QDialog::accept);
    thread->start();
    dialog.exec();
    // The lambda refers to work and failure on this stack, so the thread has to end before they go
    // out of scope and before failure is read.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lintora
