#pragma once

// Drives modal dialogs and message boxes from a test: the steps run inside the dialog's own modal
// loop, and a dialog that the steps leave open is ended with a failure, so that a faulty test ends
// instead of hanging the suite.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace lintora::test {

// How long a driven dialog may take to show, and may stay open after its steps.
struct ModalLimits
{
    int showMs = 5000;
    int leftOpenMs = 10000;
    // How a dialog left open is ended; reject() when empty. A dialog that refuses to close (the check
    // run's) needs more.
    std::function<void(QDialog&)> endByForce;
};

namespace detail {

// Watches one showing of a dialog from the end of its steps until it hides.
class LeftOpenGuard : public QObject
{
public:
    LeftOpenGuard(QDialog& dialog, const ModalLimits& limits)
        : QObject(&dialog), m_dialog(dialog), m_endByForce(limits.endByForce)
    {
        if (!dialog.isVisible()) {
            deleteLater();
            return;
        }
        dialog.installEventFilter(this);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { leftOpen(); });
        m_timer.start(limits.leftOpenMs);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Hide)
            done();
        return false;
    }

private:
    void leftOpen()
    {
        if (m_done)
            return;
        done();
        ADD_FAILURE() << "the dialog \"" << m_dialog.windowTitle().toStdString() << "\" was left open";
        if (m_endByForce)
            m_endByForce(m_dialog);
        else
            m_dialog.reject();
    }
    // A later showing of the same dialog has a guard of its own.
    void done()
    {
        m_done = true;
        m_timer.stop();
        m_dialog.removeEventFilter(this);
        deleteLater();
    }

    QDialog& m_dialog;
    std::function<void(QDialog&)> m_endByForce;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace detail

// Queues steps to run inside the modal loop of the next showing of dialog (queue before the code
// under test calls exec).
inline void whileShown(QDialog& dialog, std::function<void()> steps, ModalLimits limits = {})
{
    QTimer::singleShot(0, &dialog, [&dialog, steps = std::move(steps), limits = std::move(limits)] {
        if (!QTest::qWaitFor([&dialog] { return dialog.isVisible(); }, limits.showMs)) {
            ADD_FAILURE() << "the dialog \"" << dialog.windowTitle().toStdString() << "\" was not shown";
            return;
        }
        if (steps)
            steps();
        new detail::LeftOpenGuard(dialog, limits);
    });
}

// Queues steps for the next modal dialog of class Dialog that the code under test makes and opens
// itself (a message box, a file dialog).
template <class Dialog> void whenModalOpens(std::function<void(Dialog&)> steps, ModalLimits limits = {})
{
    QTimer::singleShot(0, qApp, [steps = std::move(steps), limits = std::move(limits)] {
        Dialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            },
            limits.showMs);
        if (!shown) {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " was shown";
            return;
        }
        steps(*dialog);
        new detail::LeftOpenGuard(*dialog, limits);
    });
}

// Runs steps inside the modal loop of every showing of dialog while it lives, and counts the
// showings: for code that may or may not show the dialog.
class EveryShowing : public QObject
{
public:
    EveryShowing(QDialog& dialog, std::function<void(QDialog&)> steps, ModalLimits limits = {})
        : m_watched(&dialog), m_dialog(&dialog), m_steps(std::move(steps)), m_limits(std::move(limits))
    {
        dialog.installEventFilter(this);
    }
    ~EveryShowing() override
    {
        if (m_dialog) // the dialog may have gone first, with its window
            m_dialog->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as a plain object: events still come while the dialog is destroyed, when it is no
        // longer a QDialog that the QPointer could give.
        if (watched == m_watched && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, this, [this] {
                if (!m_dialog || !m_dialog->isVisible())
                    return;
                m_steps(*m_dialog);
                if (m_dialog)
                    new detail::LeftOpenGuard(*m_dialog, m_limits);
            });
        }
        return false;
    }

    int shown = 0;

private:
    const QObject* m_watched;
    QPointer<QDialog> m_dialog;
    std::function<void(QDialog&)> m_steps;
    ModalLimits m_limits;
};

// Records whether dialog gets shown at all while it lives, and closes it at once if it is.
class ShownGuard : public EveryShowing
{
public:
    explicit ShownGuard(QDialog& dialog) : EveryShowing(dialog, [](QDialog& d) { d.reject(); }) {}
};

} // namespace lintora::test
