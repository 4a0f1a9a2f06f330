// The core layer's "CIGaussianBlur" at the thumbnail radii (10, 30, 90) and the page radius
// (2.5), on a 500-pixel library thumbnail and on a 2500 × 3800 page, one thread.
#include <Platform/CIFilter.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace Platform;

namespace {

// A gradient with noise and a few hard-edged shapes: the kind of picture a cover is.
QImage picture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(255, 165, 0));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 3, size.height() / 5), Qt::white);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(21)) - 10;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

void blur(benchmark::State& state, QSize size) {
    const CIImage input(picture(size));
    const double radius = double(state.range(0)) / 10.0;
    for (auto _ : state) {
        const auto filter = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
        filter->setValue(QVariant::fromValue(input), kCIInputImageKey);
        filter->setValue(radius, kCIInputRadiusKey);
        std::optional<CIImage> output = filter->outputImage();
        benchmark::DoNotOptimize(output);
    }
    state.SetLabel(QStringLiteral("radius %1").arg(radius).toStdString());
}

void BM_ThumbnailBlur(benchmark::State& state) {
    blur(state, QSize(500, 500));
}

void BM_PageBlur(benchmark::State& state) {
    blur(state, QSize(2500, 3800));
}

// The radius is given in tenths.
BENCHMARK(BM_ThumbnailBlur)->Arg(25)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBlur)->Arg(25)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
