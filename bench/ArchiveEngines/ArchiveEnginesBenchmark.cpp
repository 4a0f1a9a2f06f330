// Listing an archive and extracting its first page, for every engine, on books of 30 and
// 300 pages of 1 MB generated at start-up. Counters per iteration: "read" is what the
// process read through system calls (so listing and one page must stay small and flat in
// the page count for ZIP and RAR), "peakGrowth" how far the resident peak rose above the
// resident size before the run. The solid 7z book is reported on its own: its first page
// is cheap, but reading pages one by one through fresh engines would decode the stream
// again each time, which is why the engine keeps one forward reader.
#include "support/TestArchives.h"

#include <ArchiveEngines/LZMAUnpacker.h>
#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/RarUnpacker.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>
#include <Platform/Concurrency/BlockingWait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

using namespace FilePacking;
using namespace FilePacking::Testing;
using CoreFileSystem::Path;

namespace {

constexpr int kPageSize = 1 << 20;

enum class Kind { minizip, zipArchive, rar, sevenZip };

QTemporaryDir& workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

/// The book of `pages` pages for the engine's format, written on first use.
QString book(Kind kind, int pages)
{
    static std::map<std::pair<int, int>, QString> books;
    const bool zip = kind == Kind::minizip || kind == Kind::zipArchive;
    const auto key = std::make_pair(zip ? 0 : int(kind), pages);
    if (auto found = books.find(key); found != books.end())
        return found->second;
    const auto page = [](int i) {
        return TestEntry {QStringLiteral("pages/%1.jpg").arg(i, 4, 10, QLatin1Char('0')), pageBytes(i, kPageSize)};
    };
    QString path;
    if (zip) {
        path = workFolder().filePath(QStringLiteral("book%1.cbz").arg(pages));
        writeZip(path, pages, page);
    } else if (kind == Kind::rar) {
        path = workFolder().filePath(QStringLiteral("book%1.cbr").arg(pages));
        writeRar4(path, pages, page);
    } else {
        path = workFolder().filePath(QStringLiteral("book%1.cb7").arg(pages));
        write7z(path, pages, page, "lzma2", "1");
    }
    books[key] = path;
    return path;
}

qint64 procField(const char* file, const QByteArray& name)
{
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

/// Resets the resident peak (VmHWM) to the current size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

template <class Body>
void measure(benchmark::State& state, Body body)
{
    resetPeak();
    const qint64 residentBefore = procField("/proc/self/status", "VmRSS:");
    const qint64 readBefore = procField("/proc/self/io", "rchar:");
    for (auto _ : state)
        body();
    const double iterations = double(state.iterations());
    state.counters["read"] = benchmark::Counter(double(procField("/proc/self/io", "rchar:") - readBefore) / iterations,
                                                benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["peakGrowth"] = benchmark::Counter(
        double(procField("/proc/self/status", "VmHWM:") - residentBefore) * 1024, benchmark::Counter::kDefaults,
        benchmark::Counter::kIs1024);
}

template <class Engine>
void listAndExtractFirst(benchmark::State& state, Kind kind, bool extract)
{
    const Path archive = Path::fromFilePath(book(kind, int(state.range(0))));
    QTemporaryDir out;
    QDir(out.path()).mkpath(QStringLiteral("pages"));
    const auto first = Platform::blockingWait(std::make_shared<Engine>(archive)->contentInfo()).first();
    measure(state, [&] {
        auto engine = std::make_shared<Engine>(archive);
        if (extract)
            benchmark::DoNotOptimize(Platform::blockingWait(engine->unpack(first, Path::fromFolderPath(out.path()))));
        else
            benchmark::DoNotOptimize(Platform::blockingWait(engine->contentInfo()));
    });
}

void BM_MinizipList(benchmark::State& s) { listAndExtractFirst<MinizipUnpacker>(s, Kind::minizip, false); }
void BM_MinizipExtractFirst(benchmark::State& s) { listAndExtractFirst<MinizipUnpacker>(s, Kind::minizip, true); }
void BM_ZipArchiveList(benchmark::State& s) { listAndExtractFirst<ZipArchiveUnpacker>(s, Kind::zipArchive, false); }
void BM_ZipArchiveExtractFirst(benchmark::State& s) { listAndExtractFirst<ZipArchiveUnpacker>(s, Kind::zipArchive, true); }
void BM_RarList(benchmark::State& s) { listAndExtractFirst<RarUnpacker>(s, Kind::rar, false); }
void BM_RarExtractFirst(benchmark::State& s) { listAndExtractFirst<RarUnpacker>(s, Kind::rar, true); }
void BM_SolidSevenZipList(benchmark::State& s) { listAndExtractFirst<LZMAUnpacker>(s, Kind::sevenZip, false); }
void BM_SolidSevenZipExtractFirst(benchmark::State& s) { listAndExtractFirst<LZMAUnpacker>(s, Kind::sevenZip, true); }

/// Every page of the solid book in order through one engine: one pass over the stream.
void BM_SolidSevenZipEveryPageInOrder(benchmark::State& state)
{
    const Path archive = Path::fromFilePath(book(Kind::sevenZip, int(state.range(0))));
    QTemporaryDir out;
    const auto entries = Platform::blockingWait(std::make_shared<LZMAUnpacker>(archive)->contentInfo());
    measure(state, [&] {
        auto engine = std::make_shared<LZMAUnpacker>(archive);
        for (const LZMAFileInfo& entry : entries)
            benchmark::DoNotOptimize(Platform::blockingWait(engine->unpack(entry, Path::fromFolderPath(out.path()))));
    });
}

#define PAGES ->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MinizipList) PAGES;
BENCHMARK(BM_MinizipExtractFirst) PAGES;
BENCHMARK(BM_ZipArchiveList) PAGES;
BENCHMARK(BM_ZipArchiveExtractFirst) PAGES;
BENCHMARK(BM_RarList) PAGES;
BENCHMARK(BM_RarExtractFirst) PAGES;
BENCHMARK(BM_SolidSevenZipList) PAGES;
BENCHMARK(BM_SolidSevenZipExtractFirst) PAGES;
BENCHMARK(BM_SolidSevenZipEveryPageInOrder)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
