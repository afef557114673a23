// Figures of "lintoradesk-cli check", the real program run as a child process, against a local HTTP
// server that answers on the 50 loopback addresses 127.0.0.1 to 127.0.0.50:
//  1. 10,000 bookmarks spread over the 50 hosts, every answer 50 ms late, --jobs 16 --per-host 2:
//     checks per second against the limit 16 / 0.05 s = 320 per second, and the results written;
//  2. the same bookmarks with answers at once: checks per second with and without --dry-run, and
//     against the window's check run (the progress dialog) on the same server;
//  3. peak memory of a run over 10,000 and over 100,000 bookmarks, and what each bookmark adds.
// Usage: bench_cli [bookmarks-for-1-and-2 (default 10000)] [bookmarks-for-3 (default 100000)]

#include "TestHttpServer.h"
#include "app/Settings.h"
#include "check/CheckProgressDialog.h"
#include "store/BookmarkFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lintora;
using lintora::test::TestHttpServer;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int HostCount = 50;

// Answers every request with a small page after a delay that can be changed between runs, on
// 127.0.0.1 to 127.0.0.<hosts>, each address on a free port of its own.
class DelayedServer
{
public:
    DelayedServer(int hosts, int delayMs) : m_delayMs(delayMs), m_server(hosts)
    {
        m_server.setRecording(false); // a hundred thousand requests
        const TestHttpServer::Script page = TestHttpServer::status(200, QByteArray(), QByteArray(512, 'x'));
        m_server.otherwise([this, page](TestHttpServer::Connection& c, const TestHttpServer::Request& r) {
            if (c.pause(m_delayMs.load()))
                page(c, r);
        });
    }
    void setDelay(int delayMs) { m_delayMs.store(delayMs); }
    QString url(int host, int index) const
    {
        return m_server.url(host, QStringLiteral("/page/%1.html").arg(index));
    }

private:
    std::atomic<int> m_delayMs; // before the server, which reads it until it has stopped
    TestHttpServer m_server;
};

// A favorites tree of count bookmarks in 200 folders (two levels), bookmark i on host i % 50.
QStringList writeFavorites(const QString& root, int count, const DelayedServer& server)
{
    QStringList paths;
    QStringList folders;
    for (int f = 0; f < 200; ++f) {
        const QString folder = root + QStringLiteral("/フォルダ %1/サブフォルダ %2").arg(f / 10).arg(f);
        QDir().mkpath(folder);
        folders << folder;
    }
    for (int i = 0; i < count; ++i) {
        const QString path = folders[i % folders.size()] + QStringLiteral("/ブックマーク %1.URL").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        file.write("[InternetShortcut]\r\nURL=" + server.url(i % HostCount, i).toUtf8() + "\r\n");
        paths << path;
    }
    return paths;
}

struct ChildRun
{
    int exitCode = -1;
    double seconds = 0;
    long peakKb = 0;
    QByteArray output;
};

// Runs the program with arguments, its standard output kept, and measures it.
ChildRun runProgram(const QStringList& arguments, const QString& outputFile)
{
    std::vector<QByteArray> bytes;
    bytes.push_back(QByteArrayLiteral(LINTORA_CLI_PATH));
    for (const QString& a : arguments)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outputFile);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Its progress lines would only mix with the figures.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    pid_t pid = 0;
    const auto start = SteadyClock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    QFile file(outputFile);
    file.open(QIODevice::ReadOnly);
    run.output = file.readAll();
    return run;
}

// The rate the program itself reports for its checks (without the scan before them).
double reportedRate(const QByteArray& summary)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\(([0-9.]+)/s\\)")).match(QString::fromUtf8(summary));
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

int countStatus(const QStringList& paths, CheckStatus status)
{
    int n = 0;
    for (const QString& path : paths)
        n += TBMFile::ReadCheckStateOf(path).status == status ? 1 : 0;
    return n;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The floor on this machine as it is loaded now: threads plain libcurl GETs of the same URLs, no
// files read or written, nothing scheduled. Checks per second.
double bareCurlRate(const DelayedServer& server, int count, int threads)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        CURL* curl = curl_easy_init();
        for (int i = next++; i < count; i = next++) {
            const QByteArray url = server.url(i % HostCount, i).toUtf8();
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
            curl_easy_perform(curl);
        }
        curl_easy_cleanup(curl);
    };
    const auto start = SteadyClock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    return count / std::chrono::duration<double>(SteadyClock::now() - start).count();
}

ChildRun check(const QString& root, const QString& scratch, const QStringList& extra)
{
    ChildRun run = runProgram(
        QStringList{"check", root, "--jobs", "16", "--per-host", "2", "--no-proxy", "--timeout", "30"} +
            extra,
        scratch + QStringLiteral("/summary.txt"));
    if (run.exitCode != 0)
        std::printf("   (exit code %d: %s)\n", run.exitCode, run.output.constData());
    return run;
}

void printRun(const char* label, const ChildRun& run, int bookmarks)
{
    std::printf("   %-28s %6d checks in %6.2f s = %7.1f checks/s (the program's own count, after its scan: "
                "%7.1f/s), peak %ld MB\n",
                label, bookmarks, run.seconds, bookmarks / run.seconds, reportedRate(run.output),
                run.peakKb / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    // A benchmark, not a test: it sets the platform itself so that it runs anywhere.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    const int bookmarks = argc > 1 ? std::max(100, QByteArray(argv[1]).toInt()) : 10000;
    const int many = argc > 2 ? std::max(1000, QByteArray(argv[2]).toInt()) : 100000;

    QTemporaryDir dir;
    DelayedServer server(HostCount, 50);
    const QString root = dir.path() + QStringLiteral("/Favorites");
    const QStringList paths = writeFavorites(root, bookmarks, server);

    std::printf(
        "1. %d bookmarks on %d hosts, answers 50 ms late, --jobs 16 --per-host 2 (limit 320 checks/s):\n",
        bookmarks, HostCount);
    const double floorRate = bareCurlRate(server, bookmarks, 16);
    std::printf("   %-28s %6d GETs on 16 threads = %7.1f GETs/s (%.0f%% of the limit)\n",
                "floor: bare libcurl", bookmarks, floorRate, 100.0 * floorRate / 320.0);
    const ChildRun lateDry = check(root, dir.path(), {"--dry-run"});
    printRun("--dry-run", lateDry, bookmarks);
    const ChildRun late = check(root, dir.path(), {});
    printRun("written", late, bookmarks);
    std::printf(
        "   written: %.0f%% of the limit, %.0f%% of the floor; %d of %d results written as 読込可能\n",
        100.0 * bookmarks / late.seconds / 320.0, 100.0 * bookmarks / late.seconds / floorRate,
        countStatus(paths, CheckStatusCode::Readable), bookmarks);

    server.setDelay(0);
    std::printf("2. the same %d bookmarks, answers at once:\n", bookmarks);
    const ChildRun dry = check(root, dir.path(), {"--dry-run"});
    printRun("--dry-run", dry, bookmarks);
    const ChildRun written = check(root, dir.path(), {});
    printRun("written", written, bookmarks);

    const int windowBookmarks = 10;
    QWidget mainWindow;
    const AppSettings settings;
    TForm5 form(&mainWindow, settings);
    const auto start = SteadyClock::now();
    form.Run(paths.mid(0, windowBookmarks));
    const double windowSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double windowRate = windowBookmarks / windowSeconds;
    std::printf("   the window's check run, %d bookmarks: %.2f s = %.2f checks/s (%.2f s per bookmark)\n",
                windowBookmarks, windowSeconds, windowRate, windowSeconds / windowBookmarks);
    std::printf("   the program over the window: %.0fx written, %.0fx --dry-run\n",
                bookmarks / written.seconds / windowRate, bookmarks / dry.seconds / windowRate);

    std::printf("3. peak memory (answers at once, results written):\n");
    QTemporaryDir manyDir;
    const QString manyRoot = manyDir.path() + QStringLiteral("/Favorites");
    const QStringList manyPaths = writeFavorites(manyRoot, many, server);
    qint64 pathBytes = 0;
    for (const QString& p : manyPaths)
        pathBytes += p.toUtf8().size();
    const ChildRun big = check(manyRoot, manyDir.path(), {});
    printRun("written", big, many);
    std::printf("   peak %ld MB for %d bookmarks, %ld MB for %d: %.0f bytes more per bookmark "
                "(its path: %.0f bytes of UTF-8, %.0f as a QString)\n",
                big.peakKb / 1024, many, written.peakKb / 1024, bookmarks,
                double(big.peakKb - written.peakKb) * 1024.0 / double(many - bookmarks),
                double(pathBytes) / many, 2.0 * double(pathBytes) / many);
    return 0;
}
