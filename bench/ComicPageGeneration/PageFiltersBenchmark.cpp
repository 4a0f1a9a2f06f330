// Each page filter, the thumbnail generator and the provider's cache roads on one 2500 × 3800
// page: the JPEG named by PAGE_IMAGE, else a generated gradient with noise. Run by hand, or
// through filters-vs-vips.sh, which sets the libvips commands beside these figures.
#include <ComicPageGeneration/ComicPageImageProvider.h>
#include <ComicPageGeneration/ImageFilters.h>
#include <ComicPageGeneration/ImageThumbnailGenerator.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <FileSystem/SecureFileManager.h>
#include <Platform/CIFilterBuiltins.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace ComicPageGeneration;

namespace {

// Gives an empty string when PAGE_IMAGE is unset. page() then falls back to the generated picture,
// and thumbnailOfFile() reports itself as skipped.
QString pagePath() {
    const char* path = std::getenv("PAGE_IMAGE");
    return path ? QString::fromLocal8Bit(path) : QString();
}

// The picture is made on the first call and shared by every benchmark in the process. The callers
// reach it before their timing loops start, so neither loading nor generating it shows up in a
// figure.
const QImage& page() {
    static const QImage image = [] {
        QImage loaded(pagePath());
        // An empty path and a file Qt cannot decode both give a null image, so either one leads to
        // the generated page.
        if (!loaded.isNull()) {
            return loaded.convertToFormat(QImage::Format_RGB32);
        }
        // The same pixel format as the converted JPEG above, so the filters start from 32-bit
        // pixels whichever source is used. The loop below also needs it, since it treats each row
        // as an array of QRgb.
        QImage generated(QSize(2500, 3800), QImage::Format_RGB32);
        QPainter painter(&generated);
        QLinearGradient gradient(0, 0, 2500, 3800);
        gradient.setColorAt(0, QColor(0, 0, 128));
        gradient.setColorAt(1, QColor(255, 165, 0));
        painter.fillRect(generated.rect(), gradient);
        // Painting has to be over before scanLine() hands out raw rows and the loop rewrites them.
        painter.end();
        // A fixed seed gives the same noise in each run, so figures from two runs are for the same
        // pixels.
        QRandomGenerator random(7);
        for (int y = 0; y < generated.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(generated.scanLine(y));
            for (int x = 0; x < generated.width(); ++x) {
                // bounded(21) gives 0 to 20, so n runs from -10 to 10. One n is added to all three
                // channels of a pixel, and the clamp keeps dark and bright ends from wrapping: (0,
                // 0, 128) with n = -7 becomes (0, 0, 121), not a negative red.
                const int n = int(random.bounded(21)) - 10;
                row[x] = qRgb(std::clamp(qRed(row[x]) + n, 0, 255), std::clamp(qGreen(row[x]) + n, 0, 255),
                              std::clamp(qBlue(row[x]) + n, 0, 255));
            }
        }
        return generated;
    }();
    return image;
}

template <class Filter>
void filterPage(benchmark::State& state) {
    // The page is wrapped once, outside the loop. Each pass then builds a new Filter and applies
    // it, so the filter's construction is part of the time measured.
    const Platform::CIImage input(page());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Filter().apply(input));
    }
}

// Apart from filterPage() because this apply() takes a target size as a second argument.
void reduceMoire(benchmark::State& state) {
    const Platform::CIImage input(page());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComicPageImageShader::ReduceMoire().apply(input, ScaledSize{QSizeF(1000, 1500), 2}));
    }
}

// Apart from filterPage() because this transformation takes a Platform::Image, not a CIImage.
void removeBorders(benchmark::State& state) {
    const Platform::Image input(page());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComicPageImageTransformation::RemoveBorders().apply(input));
    }
}

void median(benchmark::State& state) {
    const Platform::CIImage input(page());
    for (auto _ : state) {
        // A new filter each pass, so no state from an earlier pass can shorten a later one. The
        // benchmark must ask for outputImage(), as setting the input alone gives no result to
        // measure.
        const auto filter = Platform::CIFilterBuiltins::medianFilter();
        filter->setValue(QVariant::fromValue(input), Platform::kCIInputImageKey);
        benchmark::DoNotOptimize(filter->outputImage());
    }
}

// The blur as the thumbnail road has it (no OpenCV), and the page filters' one.
void gaussianBlur(benchmark::State& state, bool core) {
    const Platform::CIImage input(page());
    for (auto _ : state) {
        // Only the source of the filter differs between the two runs. Radius and input are set the
        // same way below, so the two figures can be compared directly.
        const auto filter = core ? Platform::CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"))
                                 : Platform::CIFilterBuiltins::gaussianBlurFilter();
        filter->setValue(2.5, Platform::kCIInputRadiusKey);
        filter->setValue(QVariant::fromValue(input), Platform::kCIInputImageKey);
        benchmark::DoNotOptimize(filter->outputImage());
    }
}

void thumbnailOfDecodedPage(benchmark::State& state) {
    const Platform::Image input(page());
    for (auto _ : state) {
        // The thumbnail is made asynchronously, and waiting for it is part of the time. The null
        // filter means no blur, and 500 is the box size, the argument for which blurredThumbnail()
        // passes type.boxSize().
        benchmark::DoNotOptimize(Platform::blockingWait(ImageThumbnailGenerator::thumbnail(input, nullptr, 500)));
    }
}

// A blurred library thumbnail, the blur run by the core layer (as `ThumbnailType::filter`
// makes it) or by the page filters (as the provider makes thumbnails).
void blurredThumbnail(benchmark::State& state, bool core) {
    const Platform::Image input(page());
    // range(0) is the Arg() of the registration: 10, 30 or 90.
    const ThumbnailType type = ThumbnailType::libraryBlur(double(state.range(0)));
    for (auto _ : state) {
        auto blur = core ? type.filter() : Platform::CIFilterBuiltins::gaussianBlurFilter();
        // Set on both kinds of filter and read back from the type, so the two roads blur with the
        // same radius.
        blur->setValue(type.radius(), Platform::kCIInputRadiusKey);
        benchmark::DoNotOptimize(Platform::blockingWait(ImageThumbnailGenerator::thumbnail(input, blur, type.boxSize())));
    }
}

void thumbnailOfFile(benchmark::State& state) {
    // This one needs a real file, because the generated page exists only in memory. The return
    // keeps the benchmark from entering its loop after the error is reported.
    if (pagePath().isEmpty()) {
        state.SkipWithError("set PAGE_IMAGE to a JPEG file");
        return;
    }
    const ImageThumbnailGenerator generator;
    const auto path = CoreFileSystem::Path::fromFilePath(pagePath());
    for (auto _ : state) {
        // Each pass starts again from the path, so unlike ThumbnailOfDecodedPage the figure
        // includes getting the picture out of the file.
        benchmark::DoNotOptimize(Platform::blockingWait(generator.thumbnailFromImage(path, ThumbnailType::library())));
    }
}

// Answers the one page, already decoded.
class PageGenerator final : public ComicPageImageGenerator {
public:
    ComicFormat comicFormat() const override { return ComicFormat::PDF(); }
    bool cacheImagesInternally() const override { return false; }
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return std::nullopt; }
    // Must stay above 3, the page index request() asks for.
    qint64 numberOfPages() const override { return 10; }
    Platform::Async<void> prepareMetadata() override { co_return; }
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override { return loadComicPage(0, decoded); }
    // The index and the decoded flag are ignored: each page is the same shared picture, so a load
    // here costs next to nothing beside the provider's own work.
    Platform::Async<ImageResultPtr> loadComicPage(qint64, bool) override {
        co_return ImageResult::make(Platform::Image(page()), true, ImageResult::LoadMode::extraction);
    }
};

// The provider is called on the main actor, and this thread waits for the result. The body holds
// its own shared_ptr, so the provider lives as long as the task does. The page index 3 is also the
// name of the file decodeCacheFile() opens, so change the two together.
ImageResultPtr request(const std::shared_ptr<ComicPageImageProvider>& provider) {
    auto body = [provider] { return provider->loadComicPage(3, true, true); };
    return Platform::blockingWait(Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(), body));
}

void providerPage(benchmark::State& state, bool fromDisk) {
    // A new folder for each call of this function, so no cache file is left from an earlier one.
    // It is declared before the provider, hence removed only after this function has let the
    // provider go.
    QTemporaryDir folder;
    const auto provider = ComicPageImageProvider::make(std::make_shared<PageGenerator>(),
                                                       CoreFileSystem::Path::fromFolderPath(folder.path()), nullptr,
                                                       CoreFileSystem::SecureFileManager::default_());
    request(provider); // loads, stores in memory and writes the disk file
    for (auto _ : state) {
        // Without the reset the next request could be answered from memory. It runs inside the
        // timed loop, so its own cost is counted in the disk figure.
        if (fromDisk) {
            provider->resetCaches();
        }
        benchmark::DoNotOptimize(request(provider));
    }
}

// One JPEG decode of the provider's own cache file: what a disk hit should cost.
void decodeCacheFile(benchmark::State& state) {
    QTemporaryDir folder;
    const auto provider = ComicPageImageProvider::make(std::make_shared<PageGenerator>(),
                                                       CoreFileSystem::Path::fromFolderPath(folder.path()), nullptr,
                                                       CoreFileSystem::SecureFileManager::default_());
    // Run for its side effect: the provider writes page 3 to its cache folder, and the file has to
    // be there before the loop decodes it.
    request(provider);
    const auto file = CoreFileSystem::Path::fromFilePath(folder.filePath(QStringLiteral("page_cache/3")));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Platform::blockingWait(ComicPageExtraction::decodedImage(file, false)));
    }
}

} // namespace

BENCHMARK_TEMPLATE(filterPage, ComicPageImageFilter::Sharpness)->Name("Sharpness")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(filterPage, ComicPageImageFilter::ReduceNoise)->Name("ReduceNoise")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(filterPage, ComicPageImageFilter::UnsharpMask)->Name("UnsharpMask")->Unit(benchmark::kMillisecond);
BENCHMARK(median)->Name("Median3x3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gaussianBlur, opencv, false)->Name("GaussianBlur2.5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gaussianBlur, core, true)->Name("GaussianBlur2.5Core")->Unit(benchmark::kMillisecond);
BENCHMARK(reduceMoire)->Name("ReduceMoire")->Unit(benchmark::kMillisecond);
BENCHMARK(removeBorders)->Name("RemoveBorders")->Unit(benchmark::kMillisecond);
BENCHMARK(thumbnailOfDecodedPage)->Name("ThumbnailOfDecodedPage")->Unit(benchmark::kMillisecond);
// Each Arg() makes a separate run with that radius, so this line and the next give three pairs to
// compare.
BENCHMARK_CAPTURE(blurredThumbnail, core, true)->Name("BlurredThumbnailCore")->Arg(10)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(blurredThumbnail, filters, false)->Name("BlurredThumbnail")->Arg(10)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);
BENCHMARK(thumbnailOfFile)->Name("ThumbnailOfFile")->Unit(benchmark::kMillisecond);
// Reported in microseconds, while the others are in milliseconds; mind the unit when setting it
// beside the disk figure.
BENCHMARK_CAPTURE(providerPage, memory, false)->Name("ProviderPageFromMemory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(providerPage, disk, true)->Name("ProviderPageFromDisk")->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCacheFile)->Name("DecodeCacheFile")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
