// Measures the import of a bookmark HTML file and the export of a favorites tree against the plain
// cost of writing or reading the same number of files (the floor).
// Usage: bench_exchange [import bookmarks] [export bookmarks] [rounds] [equal titles] [memory MB]
// Defaults: import of 20000 bookmarks (in 1000 folders), export of 100000 (in 5000), best of 3;
// import of 100000 bookmarks of one title into one folder; peak memory of importing a 100 MB file.

#include "BenchSupport.h"

#include "exchange/BookmarkExport.h"
#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "exchange/BookmarkImport.h"
#include "platform/BoundedRead.h"
#include "platform/TreeRemoval.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace lintora;

namespace {

// The floor of an import: the same folders made and the same bytes written to the same number of
// new files, with plain names and nothing else done.
struct WriteFloor
{
    std::vector<QByteArray> folders;                      // paths, parents first
    std::vector<std::pair<QByteArray, QByteArray>> files; // path, bytes

    void operator()() const
    {
        for (const QByteArray& folder : folders)
            ::mkdir(folder.constData(), 0777);
        for (const auto& [path, bytes] : files) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
                std::fprintf(stderr, "short write\n");
            ::close(fd);
        }
    }
};

WriteFloor writeFloorFor(const BookmarkHtmlDocument& document, const QString& root)
{
    WriteFloor floor;
    std::vector<QByteArray> folderOf(document.entries.size());
    const QByteArray top = QFile::encodeName(root);
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const BookmarkHtmlEntry& e = document.entries[i];
        const QByteArray parent = e.parent < 0 ? top : folderOf[std::size_t(e.parent)];
        const QByteArray path = parent + '/' + QByteArray::number(qulonglong(i));
        if (e.kind == BookmarkHtmlEntry::Kind::Folder) {
            folderOf[i] = path;
            floor.folders.push_back(path);
        } else {
            floor.files.emplace_back(path + ".URL", shortcutFileBytes(e.url, e.description));
        }
    }
    return floor;
}

// A bookmark file of count bookmarks, all titled alike, in one folder.
QByteArray equalTitles(int count)
{
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < count; ++i)
        html += "<DT><A HREF=\"http://same.example/" + QByteArray::number(i) + "\">same</A>\n";
    return html + "</DL><p>\n";
}

// A bookmark file of about megabytes MB: bookmarks with long descriptions, 50 to a folder, so that
// the size is there without millions of files to make.
QByteArray largeFile(int megabytes)
{
    const QByteArray description(1500, 'd');
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    const qsizetype target = qsizetype(megabytes) << 20;
    for (int i = 0; html.size() < target; ++i) {
        if (i % 50 == 0)
            html += (i ? "</DL><p>\n" : "") + QByteArray("<DT><H3>F") + QByteArray::number(i / 50) +
                    "</H3>\n<DL><p>\n";
        html += "<DT><A HREF=\"https://big.example/" + QByteArray::number(i) +
                "\" ADD_DATE=\"1600000000\">B" + QByteArray::number(i) + "</A>\n<DD>" + description + "\n";
    }
    return html + "</DL><p>\n</DL><p>\n";
}

// The peak resident memory of a child process that imports file into folder, and the peak it had
// before the import began (its libraries and the program's own start), in MB.
std::pair<double, double> importPeakMb(const QString& file, const QString& folder)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {0, 0};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        importBookmarkHtml(file, folder);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long values[2] = {before.ru_maxrss, after.ru_maxrss};
        if (::write(pipeFds[1], values, sizeof values) != sizeof values)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long values[2] = {0, 0};
    if (::read(pipeFds[0], values, sizeof values) != sizeof values)
        values[0] = values[1] = 0;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return {values[1] / 1024.0, values[0] / 1024.0};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int importBookmarks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int exportBookmarks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const int equalCount = argc > 4 ? std::max(1, std::atoi(argv[4])) : 100000;
    const int memoryMb = argc > 5 ? std::max(1, std::atoi(argv[5])) : 100;

    // ---- Import ------------------------------------------------------------------------------
    bench::FavoritesShape importShape;
    importShape.bookmarks = importBookmarks;
    importShape.folders = std::max(1, importBookmarks / 20);
    const bench::BenchTree source(importShape);
    if (!source.isValid())
        return 1;
    const QString htmlFile = source.tempPath() + QStringLiteral("/bookmarks.html");
    exportBookmarkHtml(source.tree().root, htmlFile);
    QByteArray html;
    readWholeFile(htmlFile, html, nullptr, qsizetype(1) << 30);
    const BookmarkHtmlDocument document = BookmarkHtmlReader::read(html);
    std::printf("bookmark file: %.1f MB, %zu entries\n", html.size() / 1048576.0, document.entries.size());

    int round = 0;
    const auto freshFolder = [&](const char* what) {
        const QString folder =
            source.tempPath() + QStringLiteral("/%1-%2").arg(QLatin1String(what)).arg(++round);
        QDir().mkpath(folder);
        return folder;
    };
    double importBest = 1e300, floorBest = 1e300, readBest = 1e300;
    ImportSummary summary;
    for (int r = 0; r < rounds; ++r) {
        // Each pass writes into a folder of its own, removed again outside the timing.
        const QString floorFolder = freshFolder("floor");
        const WriteFloor floor = writeFloorFor(document, floorFolder);
        floorBest = std::min(floorBest, bench::elapsedMs(floor));
        const QString importFolder = freshFolder("import");
        importBest = std::min(
            importBest, bench::elapsedMs([&] { summary = importBookmarkHtml(htmlFile, importFolder); }));
        readBest = std::min(readBest, bench::elapsedMs([&] { BookmarkHtmlReader::read(html); }));
        removePermanently({floorFolder, importFolder});
    }
    std::printf("import: %d folders, %d bookmarks, best of %d rounds\n", summary.folders, summary.bookmarks,
                rounds);
    std::printf("%-44s %9s %8s\n", "pass", "ms", "x floor");
    std::printf("%-44s %9.1f %8.2f\n", "floor (mkdir + create/write/close)", floorBest, 1.0);
    std::printf("%-44s %9.1f %8.2f\n", "importBookmarkHtml", importBest, importBest / floorBest);
    std::printf("%-44s %9.1f %8.2f\n", "  of which reading the file (libxml2)", readBest,
                readBest / floorBest);

    // ---- Equal titles: the cost of each name stays the same --------------------------------------
    {
        const QString file = source.tempPath() + QStringLiteral("/equal.html");
        const QByteArray equal = equalTitles(equalCount);
        writeFile(file, equal);
        const BookmarkHtmlDocument equalDocument = BookmarkHtmlReader::read(equal);
        const QString floorFolder = freshFolder("equal-floor");
        const WriteFloor floor = writeFloorFor(equalDocument, floorFolder);
        const double floorMs = bench::elapsedMs(floor);
        const QString importFolder = freshFolder("equal-import");
        // The first half and the whole: linear cost makes the second half cost as much as the first.
        const QString halfFile = source.tempPath() + QStringLiteral("/equal-half.html");
        writeFile(halfFile, equalTitles(equalCount / 2));
        const QString halfFolder = freshFolder("equal-half");
        const double halfMs = bench::elapsedMs([&] { importBookmarkHtml(halfFile, halfFolder); });
        const double importMs = bench::elapsedMs([&] { importBookmarkHtml(file, importFolder); });
        std::printf("\nimport of %d bookmarks with one title into one folder\n", equalCount);
        std::printf("%-44s %9s %8s\n", "pass", "ms", "x floor");
        std::printf("%-44s %9.1f %8.2f\n", "floor (create/write/close)", floorMs, 1.0);
        std::printf("%-44s %9.1f %8.2f\n", "importBookmarkHtml", importMs, importMs / floorMs);
        std::printf("%-44s %9.1f %8.2f\n", "  the first half alone", halfMs, halfMs / floorMs);
        std::printf("%-44s %9.2f\n", "  whole / half (2.00 when linear)", importMs / halfMs);
        removePermanently({floorFolder, importFolder, halfFolder});
    }

    // ---- Peak memory of a large file ------------------------------------------------------------
    {
        const QString file = source.tempPath() + QStringLiteral("/large.html");
        qsizetype size = 0;
        {
            const QByteArray large = largeFile(memoryMb);
            size = large.size();
            writeFile(file, large);
        }
        const QString folder = freshFolder("large");
        const auto [peak, before] = importPeakMb(file, folder);
        const double fileMb = size / 1048576.0;
        std::printf("\npeak memory of importing a %.1f MB file (in a process of its own)\n", fileMb);
        std::printf("%-44s %9.1f MB\n", "peak resident memory", peak);
        std::printf("%-44s %9.1f MB\n", "  before the import", before);
        std::printf("%-44s %9.2f (goal: at most 3)\n", "  import's own peak / file size",
                    (peak - before) / fileMb);
        removePermanently({folder});
        QFile::remove(file);
    }

    // ---- Export ------------------------------------------------------------------------------
    bench::FavoritesShape exportShape;
    exportShape.bookmarks = exportBookmarks;
    exportShape.folders = std::max(1, exportBookmarks / 20);
    const bench::BenchTree favorites(exportShape);
    if (!favorites.isValid())
        return 1;
    bench::FloorPass floorPass(favorites.tree().root);
    const QString output = favorites.tempPath() + QStringLiteral("/export.html");
    ExportSummary exported;
    const auto exportPass = [&] { exported = exportBookmarkHtml(favorites.tree().root, output); };
    const auto documentPass = [&] { favoritesDocument(favorites.tree().root); };
    const BookmarkHtmlDocument tree = favoritesDocument(favorites.tree().root);
    std::size_t written = 0;
    const auto writerPass = [&] { written += std::size_t(BookmarkHtmlWriter::write(tree).size()); };
    floorPass(); // warm-up: page cache and dentry cache hot
    exportPass();
    const std::vector<double> ms =
        bench::bestOfEach(rounds, {std::ref(floorPass), exportPass, documentPass, writerPass});
    QFileInfo file(output);
    std::printf("export: %d folders, %d bookmarks, %.1f MB written, best of %d rounds\n", exported.folders,
                exported.bookmarks, file.size() / 1048576.0, rounds);
    std::printf("%-44s %9s %8s\n", "pass", "ms", "x floor");
    std::printf("%-44s %9.1f %8.2f\n", "floor (readdir walk + open/read/close)", ms[0], 1.0);
    std::printf("%-44s %9.1f %8.2f\n", "exportBookmarkHtml", ms[1], ms[1] / ms[0]);
    std::printf("%-44s %9.1f %8.2f\n", "  of which reading the tree (no writing)", ms[2], ms[2] / ms[0]);
    std::printf("%-44s %9.1f %8.2f\n", "  of which making the HTML text", ms[3], ms[3] / ms[0]);
    return 0;
}
