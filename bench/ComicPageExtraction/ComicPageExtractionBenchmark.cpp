// Decoding one comic page of 2500 × 3800 pixels in each common page format: time per decode
// and the peak heap memory one decode adds (highest count of heap bytes in use during the
// decode, above what was in use before it).

#include "HeapPeak.h"

#include <ComicPageExtraction/UIImageDecoding.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>


namespace {

const QSize pageSize(2500, 3800);

// A page with text-like strokes and a photo-like gradient, so that encoders do real work.
QImage makePage() {
    QImage page = Platform::Testing::testPattern(pageSize);
    QPainter painter(&page);
    painter.setPen(QPen(Qt::black, 3));
    for (int y = 100; y < pageSize.height() / 2; y += 40) {
        for (int x = 100; x < pageSize.width() - 100; x += 37) {
            painter.drawLine(x, y, x + (x * 7 + y) % 30, y + (x + y * 3) % 25);
        }
    }
    return page;
}

struct EncodedPage {
    const char* name;
    QByteArray data;
};

const QList<EncodedPage>& encodedPages() {
    static const QList<EncodedPage> pages = [] {
        const QImage page = makePage();
        return QList<EncodedPage>{
            {"JPEG", Platform::Testing::encodeWithQt(page, "jpeg")},
            {"PNG", Platform::Testing::encodeWithQt(page, "png")},
            {"WebP", Platform::Testing::encodeWebP(page)},
            {"AVIF", Platform::Testing::encodeAVIF(page)},
        };
    }();
    return pages;
}

void decodePage(benchmark::State& state, const EncodedPage* page) {
    if (page->data.isEmpty()) {
        state.SkipWithError("no encoder for this format");
        return;
    }
    std::int64_t peakExtra = 0;
    for (auto _ : state) {
        const std::int64_t before = HeapPeak::current();
        HeapPeak::reset();
        {
            Platform::Image image = Platform::blockingWait(ComicPageExtraction::decodedImage(page->data));
            benchmark::DoNotOptimize(image.image().constBits());
        }
        peakExtra = std::max(peakExtra, HeapPeak::peak() - before);
    }
    state.counters["encoded_KiB"] = double(page->data.size()) / 1024;
    state.counters["peak_heap_MiB"] = double(peakExtra) / (1024 * 1024);
    state.SetLabel(QStringLiteral("%1×%2").arg(pageSize.width()).arg(pageSize.height()).toStdString());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (const EncodedPage& page : encodedPages()) {
        benchmark::RegisterBenchmark((std::string("DecodePage/") + page.name).c_str(), decodePage, &page)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
