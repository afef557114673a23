// The check run through the real progress dialog, real workers, real shortcut files and a loopback
// server. The tests about the pace run at the designed one (a tick a second, a second held by each
// ended worker); the others at a quicker pace, with the same order of events.

#include "check/CheckProgressDialog.h"
#include "FixedClock.h"
#include "ModalSteps.h"
#include "QuickPacing.h"
#include "RecordingMessageService.h"
#include "TempFavorites.h"
#include "TestHttpServer.h"
#include "check/UrlCheckWorker.h"

#include <QIcon>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace lintora::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

class CheckRun : public ::testing::Test
{
protected:
    // What the dialog held when a tick had done its work.
    struct TickState
    {
        QStringList workerPaths; // path of each slot's worker, "" for an empty slot
        QStringList pending;
        int progress = 0;
        SteadyClock::time_point at; // when the tick ended
    };

    void SetUp() override
    {
        MessageService::setInstance(&recorded);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        mainWindow.setWindowIcon(QIcon(pixmap));
        form = std::make_unique<TForm5>(&mainWindow, settings);
        form->setPacingForTesting(QuickPacing);
        form->CreateWorker = [this](const QString& path) {
            gateOpen.store(false); // until the tick that starts this check has ended
            return std::make_unique<TCheckURL>(path, settings, 5000);
        };
        QObject::connect(form.get(), &TForm5::ticked, [this] { ticks << snapshot(); });

        server.on("/ok", TestHttpServer::afterPause(5, TestHttpServer::status(200)));
        // Answers only once the tick that started the check has ended, so that no check can end within
        // it, and then at once, so that every check has ended by the next tick.
        server.on("/gated", [this](TestHttpServer::Connection& c, const TestHttpServer::Request&) {
            while (!gateOpen.load() && c.pause(5)) {
            }
            c.send("HTTP/1.0 200 OK\r\n\r\n<html></html>");
        });
        QObject::connect(form.get(), &TForm5::ticked, [this] { gateOpen.store(true); });
    }

    void TearDown() override { MessageService::setInstance(nullptr); }

    TickState snapshot() const
    {
        TickState state;
        for (const auto& worker : form->Workers)
            state.workerPaths << (worker ? worker->path() : QString());
        state.pending = form->PendingFiles;
        state.progress = form->ProgressBar1->value();
        state.at = SteadyClock::now();
        return state;
    }

    // Runs the check over paths; during the run, duringRun is called once the dialog is shown.
    void run(const QStringList& paths, std::function<void()> duringRun = {})
    {
        // A run that never ends would hang the test suite: it is ended by force, as a failure.
        ModalLimits limits;
        limits.leftOpenMs = 60000;
        limits.endByForce = [this](QDialog&) {
            form->PendingFiles.clear();
            form->CloseAllowed = true;
            form->close();
        };
        whileShown(*form, std::move(duringRun), std::move(limits));
        form->Run(paths);
    }

    QStringList addShortcuts(int count, const QString& path)
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << favorites.addShortcut("", QStringLiteral("bookmark%1").arg(i), server.url(path));
        return paths;
    }

    static QStringList emptySlots() { return QStringList(TForm5::SlotCount, QString()); }

    RecordingMessageService recorded;
    TempFavorites favorites;
    std::atomic<bool> gateOpen{false}; // before the server, whose scripts read it until it stops
    TestHttpServer server;
    AppSettings settings;
    QWidget mainWindow;
    std::unique_ptr<TForm5> form;
    QList<TickState> ticks;
};

TEST_F(CheckRun, DialogLayout)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lintora - 接続確認中..."));
    EXPECT_EQ(form->size(), QSize(233, 61));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->ProgressBar1->geometry(), QRect(8, 8, 217, 17));
    EXPECT_EQ(form->Button1->geometry(), QRect(64, 32, 97, 25));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("中止"));
    EXPECT_EQ(TForm5(&mainWindow, settings).Timer1->interval(), 1000) << "the designed pace";
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->windowIcon().pixmap(16).toImage(), mainWindow.windowIcon().pixmap(16).toImage());
    EXPECT_EQ(form->font().family(), QStringLiteral("IPAPGothic"));
}

TEST_F(CheckRun, OneBookmarkIsCheckedAfterTheFirstTickAndItsResultStoredAtTheDesignedPace)
{
    form->setPacingForTesting(CheckPacing());
    FixedClock clock;
    const QStringList paths = addShortcuts(1, "/ok");
    bool checkedAtShow = false;
    const auto start = SteadyClock::now();
    run(paths, [&] {
        checkedAtShow = true;
        EXPECT_EQ(form->ProgressBar1->maximum(), 1);
        EXPECT_EQ(form->ProgressBar1->value(), 0);
        EXPECT_EQ(form->Button1->text(), QStringLiteral("中止"));
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_EQ(snapshot().workerPaths, emptySlots());
        EXPECT_EQ(server.connectionCount(), 0) << "no check may start before the first tick";
    });

    EXPECT_TRUE(checkedAtShow);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ProgressBar1->value(), 1);
    EXPECT_EQ(server.connectionCount(), 1);
    TBMFile record(paths[0]);
    EXPECT_EQ(record.GetStatus(), 1);
    EXPECT_EQ(record.GetCheckDateText(), QString::fromLatin1(FixedClock::Text));
    EXPECT_GT(record.GetResponse(), 0.0);
    EXPECT_TRUE(recorded.entries.isEmpty());

    // The first tick a second after the showing starts the check; the next, a second after the
    // first ended, deletes the ended worker, which holds it for another second, and closes.
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_EQ(ticks[0].workerPaths[0], paths[0]);
    EXPECT_GE(ticks[0].at - start, 950ms);
    EXPECT_GE(ticks[1].at - ticks[0].at, 1900ms);
}

TEST_F(CheckRun, SevenBookmarksStartFiveAtATimeInListOrder)
{
    const QStringList paths = addShortcuts(7, "/gated");
    run(paths);

    ASSERT_GE(ticks.size(), 3);
    // The first tick fills every slot from the front of the list.
    EXPECT_EQ(ticks[0].workerPaths, paths.mid(0, 5));
    EXPECT_EQ(ticks[0].pending, paths.mid(5));
    // The second reaps the five ended checks; their slots are filled only at the next tick.
    EXPECT_EQ(ticks[1].workerPaths, emptySlots());
    EXPECT_EQ(ticks[1].pending, paths.mid(5));
    EXPECT_EQ(ticks[1].progress, 5);
    EXPECT_EQ(ticks[2].workerPaths, (QStringList{paths[5], paths[6], "", "", ""}));
    EXPECT_TRUE(ticks[2].pending.isEmpty());

    EXPECT_EQ(form->ProgressBar1->value(), 7);
    for (const QString& path : paths)
        EXPECT_EQ(TBMFile(path).GetStatus(), 1) << path.toStdString();
}

TEST_F(CheckRun, EscBeforeTheFirstTickChecksNothing)
{
    const QStringList paths = addShortcuts(3, "/ok");
    QList<QByteArray> before;
    for (const QString& path : paths)
        before << TempFavorites::readBytes(path);

    run(paths, [&] {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_EQ(form->Button1->text(), QStringLiteral("中止処理中..."));
        EXPECT_TRUE(form->PendingFiles.isEmpty());
        EXPECT_TRUE(form->isVisible()) << "the dialog closes only at a tick";
    });

    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(server.connectionCount(), 0);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(TempFavorites::readBytes(paths[i]), before[i]);
}

TEST_F(CheckRun, AbortAfterChecksEndedButBeforeTheyWereReapedWritesNothing)
{
    const QStringList paths = addShortcuts(6, "/gated");
    QList<QByteArray> before;
    for (const QString& path : paths)
        before << TempFavorites::readBytes(path);

    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const auto& worker : form->Workers)
            if (!worker || worker->isRunning())
                return;
        poll.stop();
        form->Button1->click();
    });
    QObject::connect(form.get(), &TForm5::ticked, [&] {
        if (ticks.size() == 1)
            poll.start();
    });
    run(paths);

    ASSERT_GE(ticks.size(), 1);
    EXPECT_EQ(ticks[0].workerPaths, paths.mid(0, 5));
    EXPECT_EQ(server.connectionCount(), 5) << "the sixth bookmark must not be checked";
    EXPECT_EQ(form->ProgressBar1->value(), 5);
    EXPECT_EQ(form->ProgressBar1->maximum(), 6);
    EXPECT_EQ(form->Button1->text(), QStringLiteral("中止処理中..."));
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(TempFavorites::readBytes(paths[i]), before[i]) << paths[i].toStdString();
}

TEST_F(CheckRun, CloseBoxIsRefusedDuringTheRun)
{
    const QStringList paths = addShortcuts(1, "/gated");
    int refusals = 0;
    const auto tryToClose = [&] {
        if (!form->close() && form->isVisible())
            ++refusals;
    };
    QObject::connect(form.get(), &TForm5::ticked, [&] {
        if (ticks.size() == 1)
            tryToClose(); // a check is under way
    });
    run(paths, tryToClose);

    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(TBMFile(paths[0]).GetStatus(), 1) << "the run goes on to its end";
    EXPECT_EQ(form->ProgressBar1->value(), 1);
}

TEST_F(CheckRun, FilesThatRefuseTheirResultsAreNamedInOneMessageAtTheEnd)
{
    const QStringList paths = addShortcuts(3, "/ok");
    TempFavorites::makeReadOnly(paths[0]);
    TempFavorites::makeReadOnly(paths[2]);
    const QByteArray lockedBytes = TempFavorites::readBytes(paths[0]);
    bool noMessageDuringRun = true;
    QObject::connect(form.get(), &TForm5::ticked, [&] { noMessageDuringRun &= recorded.entries.isEmpty(); });
    run(paths);

    EXPECT_TRUE(noMessageDuringRun);
    ASSERT_EQ(recorded.entries.size(), 1);
    EXPECT_EQ(recorded.entries[0].kind, RecordingMessageService::Kind::Inform);
    EXPECT_EQ(recorded.entries[0].text, paths[0] + " に書き込めません\n" + paths[2] + " に書き込めません");
    EXPECT_EQ(TempFavorites::readBytes(paths[0]), lockedBytes);
    EXPECT_EQ(TBMFile(paths[1]).GetStatus(), 1);
    EXPECT_EQ(form->ProgressBar1->value(), 3);
}

TEST_F(CheckRun, WorkerThatCannotBeMadeCountsAsDoneWithNothingWritten)
{
    const QStringList paths = addShortcuts(3, "/ok");
    const QByteArray untouched = TempFavorites::readBytes(paths[1]);
    form->CreateWorker = [this, failing = paths[1]](const QString& path) -> std::unique_ptr<TCheckURL> {
        if (path == failing)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::make_unique<TCheckURL>(path, settings, 5000);
    };
    run(paths);

    EXPECT_EQ(TempFavorites::readBytes(paths[1]), untouched);
    EXPECT_EQ(TBMFile(paths[0]).GetStatus(), 1);
    EXPECT_EQ(TBMFile(paths[2]).GetStatus(), 1);
    EXPECT_EQ(form->ProgressBar1->value(), 3);
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_TRUE(recorded.entries.isEmpty());
}

} // namespace
} // namespace lintora::test

namespace lintora::test {
namespace {

// The stored bytes with the measured response time left out: it is the one value that differs
// from one run to the next.
QByteArray withoutResponseTime(QByteArray bytes)
{
    static const QRegularExpression respons(QStringLiteral("RESPONS=[0-9.]+"));
    return QString::fromLatin1(bytes).replace(respons, QStringLiteral("RESPONS=x")).toLatin1();
}

// With the fast check on, 接続確認 runs as the command line does: twenty bookmarks take a small part
// of the twenty-odd seconds of the designed pace, and every file holds what the paced run writes.
TEST_F(CheckRun, FastCheckEndsInAFractionOfThePacedTimeWritingTheSameBytes)
{
    FixedClock clock;
    server.on("/missing", TestHttpServer::status(404));
    QStringList paced;
    QStringList fast;
    for (int i = 1; i <= 20; ++i) {
        const QString url = server.url(i % 4 == 0 ? "/missing" : "/ok");
        paced << favorites.addShortcut("", QStringLiteral("paced%1").arg(i), url);
        fast << favorites.addShortcut("", QStringLiteral("fast%1").arg(i), url);
    }
    run(paced);

    settings.FastCheck = true;
    form->FastTimeOutMs = 5000;
    const auto start = SteadyClock::now();
    run(fast, [&] {
        EXPECT_TRUE(form->ProgressBar1->isTextVisible());
        EXPECT_EQ(form->ProgressBar1->maximum(), 20);
    });
    const auto elapsed = SteadyClock::now() - start;

    // The designed pace holds the run about a second per bookmark.
    EXPECT_LT(elapsed, std::chrono::seconds(20) / 5);
    EXPECT_EQ(form->ProgressBar1->text(), QStringLiteral("20 / 20"));
    EXPECT_FALSE(form->isVisible());
    for (int i = 0; i < 20; ++i) {
        const QByteArray bytes = TempFavorites::readBytes(fast[i]);
        EXPECT_TRUE(bytes.contains("STATUS=")) << bytes.constData();
        EXPECT_EQ(withoutResponseTime(bytes), withoutResponseTime(TempFavorites::readBytes(paced[i])));
    }
}

TEST_F(CheckRun, FastCheckAbortWritesNothingForWhatHadNotEnded)
{
    settings.FastCheck = true;
    form->FastTimeOutMs = 30000;
    server.on("/held", [](TestHttpServer::Connection& c, const TestHttpServer::Request&) { c.holdOpen(); });
    const QStringList paths = addShortcuts(6, "/held");
    QList<QByteArray> before;
    for (const QString& path : paths)
        before << TempFavorites::readBytes(path);

    const auto start = SteadyClock::now();
    run(paths, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() >= 2; }, 5000));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_EQ(form->Button1->text(), QStringLiteral("中止処理中..."));
    });

    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(server.connectionCount(), 2) << "one host, two at a time: the others never started";
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(TempFavorites::readBytes(paths[i]), before[i]) << paths[i].toStdString();
}

} // namespace
} // namespace lintora::test
