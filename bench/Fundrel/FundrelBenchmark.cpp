// The page sort key and the path operations over the page list of a large archive.
#include <Fundrel/StringPath.h>
#include <Fundrel/StringSortKey.h>

#include <QCollator>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int pageCount = 10000;

// Entry paths as archives hold them: a folder per chapter, unpadded page numbers.
QStringList pagePaths()
{
    QStringList paths;
    paths.reserve(pageCount);
    for (int i = pageCount; i > 0; --i)
        paths.append(QStringLiteral("Comic #%1/Chapter %2/Page %3.jpg").arg(i % 7).arg(i / 100).arg(i));
    return paths;
}

void sortKeys(benchmark::State& state)
{
    const QStringList paths = pagePaths();
    for (auto _ : state) {
        for (const QString& path : paths)
            benchmark::DoNotOptimize(Fundrel::alphabeticallySortable(path));
    }
    state.SetItemsProcessed(state.iterations() * pageCount);
}
BENCHMARK(sortKeys)->Unit(benchmark::kMillisecond);

// Keys made once per page, then ordered with the locale-aware, case-insensitive
// comparison, as the archive modules do.
void sortPages(benchmark::State& state)
{
    const QStringList paths = pagePaths();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        QList<std::pair<QString, QString>> pages;
        pages.reserve(pageCount);
        for (const QString& path : paths)
            pages.append({Fundrel::alphabeticallySortable(Fundrel::lastPathComponent(path)), path});
        std::sort(pages.begin(), pages.end(),
                  [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        benchmark::DoNotOptimize(pages.data());
    }
}
BENCHMARK(sortPages)->Unit(benchmark::kMillisecond);

void pathOperations(benchmark::State& state)
{
    const QStringList paths = pagePaths();
    const QString scope = QStringLiteral("/home/reader/Comics/");
    for (auto _ : state) {
        for (const QString& path : paths) {
            const QString full = Fundrel::appendingPathComponent(scope, path);
            benchmark::DoNotOptimize(Fundrel::trimmingComponentSeparator(Fundrel::deletingPrefix(full, scope)));
            benchmark::DoNotOptimize(Fundrel::lastPathComponent(full));
            benchmark::DoNotOptimize(Fundrel::pathExtension(full));
            benchmark::DoNotOptimize(Fundrel::deletingLastPathComponent(full));
            benchmark::DoNotOptimize(Fundrel::relative(full, scope));
        }
    }
    state.SetItemsProcessed(state.iterations() * pageCount);
}
BENCHMARK(pathOperations)->Unit(benchmark::kMillisecond);

} // namespace
