#pragma once

// What the benchmarks of the main window share beside BenchSupport.h.

#include "BenchSupport.h"

#include <QWidget>
#include <QWindow>

namespace lintora::bench {

// Shows the window and waits up to five seconds until it is exposed; says why on stderr when not.
inline bool showExposed(QWidget& window)
{
    window.show();
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    QElapsedTimer waited;
    waited.start();
    while (!exposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!exposed()) {
        std::fprintf(stderr, "the window did not show (run with QT_QPA_PLATFORM=offscreen)\n");
        return false;
    }
    return true;
}

} // namespace lintora::bench
