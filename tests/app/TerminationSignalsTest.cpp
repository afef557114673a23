// SIGTERM closes the windows as the user would, once; the next one has its default effect again.

#include "app/TerminationSignals.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

using namespace lintora;

namespace {

TEST(TerminationSignalsTest, ASignalClosesTheWindowsAndIsRemembered)
{
    closeWindowsOnTerminationSignals();
    QWidget window;
    window.show();
    EXPECT_FALSE(terminationRequested());

    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The handler only leaves a note; the event loop closes the windows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 60000));
    EXPECT_TRUE(terminationRequested());

    // The handler is spent: a second SIGTERM would end the program at once.
    struct sigaction current = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
