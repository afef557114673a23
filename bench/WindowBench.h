#pragma once

// What the benchmarks of the main window share beside BenchSupport.h.

#include "BenchSupport.h"
#include "RecordingMessageService.h"
#include "app/MessageBox.h"
#include "app/SettingsFile.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <memory>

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

// For the life of this object every message goes to a recorder instead of a box.
class RecordedMessages
{
public:
    RecordedMessages() { MessageService::setInstance(&recorder); }
    ~RecordedMessages() { MessageService::setInstance(nullptr); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    test::RecordingMessageService recorder;
};

// The real main window on the settings file ini (home: where a favorites search would look), with
// its dialogs, shown and exposed; nullptr when it did not show.
inline std::unique_ptr<TForm1> openWindow(const QString& ini, const QString& home)
{
    auto window = std::make_unique<TForm1>(SettingsFile(ini, {home, QStringLiteral("bench")}));
    window->CreateDialogs();
    if (!showExposed(*window))
        return nullptr;
    return window;
}

// What a window benchmark starts with: the application, its arguments, the generated tree, and its
// messages going to a recorder.
class WindowBenchStart
{
public:
    WindowBenchStart(int& argc, char** argv)
        : app(argc, argv), args(parseArgs(argc, argv)), favorites(args.shape)
    {
        QApplication::setApplicationName(QStringLiteral("LintoraDesk"));
    }

    QApplication app;
    const BenchArgs args;
    const BenchTree favorites;
    const RecordedMessages messages;
};

// The real main window on the generated tree, with a settings file of its own naming it; nullptr
// when the tree or the settings file could not be made or the window did not show.
inline std::unique_ptr<TForm1> openWindow(const BenchTree& favorites)
{
    if (!favorites.isValid())
        return nullptr;
    const QString ini = favorites.writeSettings();
    return ini.isEmpty() ? nullptr : openWindow(ini, favorites.tempPath());
}

} // namespace lintora::bench
