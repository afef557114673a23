#pragma once

#include "app/FixedDialog.h"
#include "app/Settings.h"
#include "check/UrlCheckWorker.h"

#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QProgressBar;
class QPushButton;
class QTimer;

namespace lintora {

class ParallelCheckRun;

// The link-check progress dialog "Lintora - 接続確認中...": runs the checks of the given shortcut
// files, at most five at a time, and closes itself when all are done or aborted. With the fast check
// of the settings on, it runs them as the command line does instead (many at once, a few per host),
// and its bar also shows how many of all are done.
class TForm5 : public FixedDialog
{
    Q_OBJECT
public:
    // settings are the main window's members; each worker reads the proxy values when it is created.
    TForm5(QWidget* mainWindow, const AppSettings& settings);
    ~TForm5() override;

    // Shows the dialog modally for a run over paths and returns when the run is over. Files that
    // refused their result are named afterwards in one message box.
    void Run(const QStringList& paths);

    QProgressBar* ProgressBar1; // one step per finished check
    QPushButton* Button1;       // "中止", the cancel button (Esc); then "中止処理中..."
    QTimer* Timer1;             // every 1000 ms: starts checks in free slots, ends finished ones

    // The state of a run.
    bool CloseAllowed = true;           // the dialog refuses to close while false
    QStringList PendingFiles;           // paths still waiting for their check, front first
    static constexpr int SlotCount = 5; // checks at the same time
    std::array<std::unique_ptr<TCheckURL>, SlotCount> Workers;

    // How a worker is made for a path; tests replace it (a short time-out, a worker that cannot be
    // made). A worker that cannot be made counts as done, with nothing written.
    std::function<std::unique_ptr<TCheckURL>(const QString& path)> CreateWorker;
    // The longest single wait of a fast run's checks, and certificates it trusts besides the system's.
    int FastTimeOutMs = CheckTimeOutMs;
    QString FastCaFile;

    // A faster tick and a shorter pause of each ended worker, for tests that are not about the pace;
    // the designed pace is the default.
    void setPacingForTesting(const CheckPacing& pacing);

signals:
    // A tick has done its work (the dialog may have closed).
    void ticked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Each opening: the bar at zero, "中止" enabled, the timer running.
    void FormShow();
    // A tick of Timer1.
    void Timer1Timer();
    // "中止": cancels the running checks and drops the pending ones.
    void Button1Click();
    // The dialog closes only when the run is over (CloseAllowed).
    void FormCloseQuery(bool& CanClose);

    // The fast run: the parallel run on a thread of its own, the bar brought up to date by a timer.
    void startFastRun();
    void fastRunTick();
    bool fastRunning() const { return m_fastRun != nullptr; }

    const AppSettings& m_settings;
    CheckPacing m_pacing;
    QStringList m_writeFailures; // messages of the files that refused their results in this run

    std::unique_ptr<ParallelCheckRun> m_fastRun;
    std::thread m_fastThread;
    QTimer* m_fastTimer = nullptr;
    std::atomic<int> m_fastDone{0};
    std::atomic<bool> m_fastEnded{false};
    std::mutex m_fastFailuresMutex;
    QStringList m_fastFailures; // from the run's thread, taken over when it has ended
};

} // namespace lintora
