// Lists "全て表示" in the real main window (run it offscreen: QT_QPA_PLATFORM=offscreen) over a
// favorites folder that holds one ordinary bookmark and one enormous sparse ".URL" file, and prints
// the rows, the time of the fill and the peak memory before and after it.
// Usage: bench_huge_file [size in GiB]   Default: 2 GiB.

#include "WindowBench.h"

#include "app/SettingsFile.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

using namespace lintora;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LintoraDesk"));
    const qint64 gib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;

    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/Favorites");
    QDir().mkpath(root);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QFile huge(root + QStringLiteral("/huge.URL"));
    if (!temp.isValid() ||
        !write(root + QStringLiteral("/normal.URL"), "[InternetShortcut]\r\nURL=http://normal/\r\n") ||
        !huge.open(QIODevice::WriteOnly) || huge.write("[InternetShortcut]\r\nURL=http://huge/\r\n") <= 0 ||
        !huge.resize(gib << 30)) {
        std::fprintf(stderr, "cannot make the favorites folder\n");
        return 1;
    }
    huge.close();
    const QString ini = temp.path() + QStringLiteral("/Lintora.ini");
    if (!write(ini, "[PARM]\r\nFAVORITES=" + QFile::encodeName(root) + "\r\n"))
        return 1;

    const bench::RecordedMessages messages;
    const auto shown = bench::openWindow(ini, temp.path());
    if (!shown)
        return 1;
    TForm1& window = *shown;
    const long beforeKb = bench::peakMemoryKb();
    const double ms = bench::timeOf([&] { window.TreeView1Change(window.TopNode(TForm1::ShowAllNode)); });
    const long afterKb = bench::peakMemoryKb();
    std::printf("favorites with a %lld GiB sparse .URL file and an ordinary one\n", qlonglong(gib));
    std::printf("  rows listed by 全て表示          %d\n", window.RowCount());
    std::printf("  fill                             %.1f ms\n", ms);
    std::printf("  peak memory before the fill      %ld KiB\n", beforeKb);
    std::printf("  peak memory after the fill       %ld KiB\n", afterKb);
    std::printf("  messages shown                   %lld\n", qlonglong(messages.recorder.entries.size()));
    return 0;
}
