#pragma once

#include "check/BookmarkCheck.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lintora {

class HttpClient;

// The fast check run of the command line (and of the window, when the user asks for it): many
// bookmarks checked on a pool of threads, each check the same check and write as the window's paced
// run, at most `jobs` at once and at most `perHost` at once to one host.
class ParallelCheckRun
{
public:
    struct Options
    {
        int jobs = 8;
        int perHost = 2;
        CheckConnection connection;
        bool writeResults = true; // false: check and report, write nothing
        // The folder the bookmarks were read below, when there is one: a write never passes
        // through a folder of it that has become a link (see TBMFile).
        QString favoritesFolder;
    };

    // One bookmark to check: its shortcut file's path and the index of its URL's host (0: none).
    struct Job
    {
        qsizetype path; // index into the run's paths
        int host;
    };

    struct Finished
    {
        qsizetype path;
        CheckOutcome outcome;
        QString writeFailure; // the message of a write the file system refused; empty when none
    };

    explicit ParallelCheckRun(Options options);
    ~ParallelCheckRun();
    ParallelCheckRun(const ParallelCheckRun&) = delete;
    ParallelCheckRun& operator=(const ParallelCheckRun&) = delete;

    // Checks the bookmarks of jobs, in their order as far as the host limit allows, and returns
    // when all have finished or an interrupt has ended the run. Calls onFinished on the calling
    // thread for each check that finished and whose result was stored (or, in a dry run, would have
    // been), in the order they finish, a tick's worth at a time; onTick at least every tickMs. A signalFd (a
    // signalfd) that becomes readable interrupts the run; -1 for none.
    void run(const QStringList& paths, const std::vector<Job>& jobs, int hostCount,
             const std::function<void(Finished&)>& onFinished, const std::function<void()>& onTick,
             int tickMs, int signalFd = -1);

    // From any thread: no further check starts, the running ones are cancelled and write nothing.
    void interrupt();
    bool interrupted() const { return m_interrupted.load(); }

private:
    struct Shared;
    void wake();

    Options m_options;
    std::atomic<bool> m_interrupted{false};
    int m_wakeFd = -1;
    // One client per thread, made before the threads start and released after they end, so that
    // an interrupt can cancel them from any thread.
    std::vector<std::unique_ptr<HttpClient>> m_clients;
    std::unique_ptr<Shared> m_shared;
};

} // namespace lintora
