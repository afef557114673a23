#include "check/CheckProgressDialog.h"

#include "app/MessageBox.h"
#include "check/ParallelCheckRun.h"
#include "check/UrlCheckWorker.h"
#include "store/BookmarkFile.h"

#include <QCloseEvent>
#include <QHash>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace lintora {

TForm5::TForm5(QWidget* mainWindow, const AppSettings& settings)
    : FixedDialog(mainWindow, QStringLiteral("Lintora - 接続確認中..."), QSize(233, 61)), m_settings(settings)
{
    setObjectName(QStringLiteral("Form5"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 8, 217, 17);
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("接続確認の進み具合"));

    Button1 = new QPushButton(QStringLiteral("中止"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(64, 32, 97, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(int(m_pacing.tick.count()));
    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);

    CreateWorker = [this](const QString& path) { return std::make_unique<TCheckURL>(path, m_settings); };

    // The fast run shows its progress more often than the designed tick.
    m_fastTimer = new QTimer(this);
    m_fastTimer->setInterval(100);
    connect(m_fastTimer, &QTimer::timeout, this, &TForm5::fastRunTick);
}

TForm5::~TForm5()
{
    if (m_fastRun)
        m_fastRun->interrupt();
    if (m_fastThread.joinable())
        m_fastThread.join();
}

void TForm5::setPacingForTesting(const CheckPacing& pacing)
{
    m_pacing = pacing;
    Timer1->setInterval(int(pacing.tick.count()));
}

void TForm5::Run(const QStringList& paths)
{
    PendingFiles = paths;
    if (PendingFiles.isEmpty())
        return;
    m_writeFailures.clear();
    exec();
    if (!m_writeFailures.isEmpty()) {
        const QStringList failures = m_writeFailures;
        m_writeFailures.clear();
        messages().inform(failures.join(QLatin1Char('\n')));
    }
}

void TForm5::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm5::FormShow()
{
    Button1->setEnabled(true);
    Button1->setText(QStringLiteral("中止"));
    ProgressBar1->setMaximum(int(PendingFiles.size()));
    ProgressBar1->setValue(0);
    CloseAllowed = false;
    for (auto& slot : Workers)
        slot.reset();
    if (m_settings.FastCheck) {
        startFastRun();
        return;
    }
    ProgressBar1->setTextVisible(false);
    Timer1->start();
}

void TForm5::startFastRun()
{
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    ProgressBar1->setTextVisible(true);
    m_fastDone.store(0);
    m_fastEnded.store(false);
    m_fastFailures.clear();

    // The command line's defaults: as many at once, as few to one host.
    ParallelCheckRun::Options options;
    options.connection = connectionFromSettings(m_settings, FastTimeOutMs, FastCaFile);
    options.favoritesFolder = m_settings.FavoritesFolder;
    m_fastRun = std::make_unique<ParallelCheckRun>(options);
    const QStringList paths = PendingFiles;
    m_fastThread = std::thread([this, paths] {
        // The host of each bookmark, for the per-host limit (host 0: nothing to fetch).
        std::vector<ParallelCheckRun::Job> jobs;
        QHash<QString, int> hosts;
        hosts.insert(QString(), 0);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString url = TBMFile::ReadCheckStateOf(paths[i]).url;
            const QString host = QUrl(url.trimmed(), QUrl::TolerantMode).host().toLower();
            auto it = hosts.find(host);
            if (it == hosts.end())
                it = hosts.insert(host, int(hosts.size()));
            jobs.push_back({i, it.value()});
        }
        m_fastRun->run(
            paths, jobs, int(hosts.size()),
            [this](ParallelCheckRun::Finished& f) {
                if (!f.writeFailure.isEmpty()) {
                    const std::lock_guard lock(m_fastFailuresMutex);
                    m_fastFailures.append(f.writeFailure);
                }
                m_fastDone.fetch_add(1);
            },
            {}, 50);
        m_fastEnded.store(true);
    });
    m_fastTimer->start();
}

void TForm5::fastRunTick()
{
    ProgressBar1->setValue(m_fastDone.load());
    if (!m_fastEnded.load())
        return;
    m_fastTimer->stop();
    m_fastThread.join();
    m_fastRun.reset();
    {
        const std::lock_guard lock(m_fastFailuresMutex);
        m_writeFailures += m_fastFailures;
        m_fastFailures.clear();
    }
    PendingFiles.clear();
    CloseAllowed = true;
    close();
    emit ticked();
}

void TForm5::Timer1Timer()
{
    // Deleting a worker handles events for about a second: no tick may begin inside this one.
    Timer1->stop();

    for (auto& slot : Workers) {
        if (slot || PendingFiles.isEmpty())
            continue;
        const QString path = PendingFiles.takeFirst();
        try {
            slot = CreateWorker(path);
        } catch (...) {
            slot.reset();
        }
        if (slot) {
            slot->setPacing(m_pacing);
            slot->OnWriteError = [this](const QString& message) { m_writeFailures.append(message); };
        } else {
            // No thread or no HTTP client for this one: it is done, and nothing is written.
            ProgressBar1->setValue(ProgressBar1->value() + 1);
        }
    }

    for (auto& slot : Workers) {
        if (!slot || slot->isRunning())
            continue;
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // The slot is empty before the worker goes, so an abort during its deletion passes it by.
        std::unique_ptr<TCheckURL> ended = std::move(slot);
        ended.reset();
    }

    const bool allSlotsEmpty = std::all_of(Workers.begin(), Workers.end(), [](const auto& w) { return !w; });
    if (allSlotsEmpty && PendingFiles.isEmpty()) {
        CloseAllowed = true;
        close();
    } else {
        // Afresh: the next tick comes a second after this one ended, however long it took.
        Timer1->start();
    }
    emit ticked();
}

void TForm5::Button1Click()
{
    Button1->setEnabled(false);
    Button1->setText(QStringLiteral("中止処理中..."));
    PendingFiles.clear();
    for (auto& slot : Workers)
        if (slot)
            slot->Cancel();
    // The fast run drops what has not started and cancels what runs; nothing of those is written.
    if (m_fastRun)
        m_fastRun->interrupt();
}

void TForm5::FormCloseQuery(bool& CanClose)
{
    CanClose = CloseAllowed;
}

void TForm5::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm5::reject()
{
    if (CloseAllowed) {
        QDialog::reject();
        return;
    }
    // Esc during a run presses the abort button, if it can still be pressed.
    if (Button1->isEnabled())
        Button1->click();
}

} // namespace lintora
