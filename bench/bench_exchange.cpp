// Measures the import of a bookmark HTML file and the export of a favorites tree against the plain
// cost of writing or reading the same number of files (the floor).
// Usage: bench_exchange [import bookmarks] [export bookmarks] [rounds]
// Defaults: import of 20000 bookmarks (in 1000 folders), export of 100000 (in 5000), best of 3.

#include "BenchSupport.h"

#include "exchange/BookmarkExport.h"
#include "exchange/BookmarkHtmlReader.h"
#include "exchange/BookmarkHtmlWriter.h"
#include "exchange/BookmarkImport.h"
#include "platform/BoundedRead.h"
#include "platform/TreeRemoval.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/stat.h>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int importBookmarks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int exportBookmarks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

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
