/*
 * Checks how the filter manager edits its pipelines, applies them to a page result and runs
 * shaders for display. Asynchronous calls are waited for on the spot, so each test reads as a
 * plain sequence. Whether the manager did any work is judged by identity: an untouched page must
 * come back as the very same result, a processed one as a new one. The test page has margins that
 * border removal can take off, so its pixel size shows which steps ran.
 */
#include <ComicPageGeneration/ComicPageImageFilterManager.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace ComicPageGeneration;
using State = ComicPageImageFilterManager::FilterState;

namespace {

const ComicPageImageFilter sharpness = ComicPageImageFilter::sharpness;
const ComicPageImageFilter reduceNoise = ComicPageImageFilter::reduceNoise;
const ComicPageImageTransformation removeBorders = ComicPageImageTransformation::removeBorders;

// A white page with a grey block: border removal crops it to (10, 20, 80, 160) at most.
ImageResultPtr borderedPage(QList<ComicPageImageFilter> filters = {}) {
    QImage image(QSize(100, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The margins are 5 columns on either side, 12 rows above and 18 below, each within a tenth of
    // its side, so a crop can reach the block itself and leave 90 × 170. The temporary painter
    // ends with this statement, before the image is handed on.
    QPainter(&image).fillRect(QRect(5, 12, 90, 170), QColor(120, 90, 60));
    // The filters are merely recorded, while the pixels stay as drawn; a test can thus pass in a
    // page that claims to be filtered. The fixed date gives the tests a known value to find again
    // on the processed result.
    return ImageResult::make(Platform::Image(image), false, ImageResult::LoadMode::diskCache, std::move(filters), {},
                             QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
}

ImageResultPtr filtered(const std::shared_ptr<ComicPageImageFilterManager>& manager, ImageResultPtr result) {
    return Platform::blockingWait(manager->filter(std::move(result)));
}

} // namespace

TEST(FilterManager, TurnsEntriesOnAndOff) {
    ComicPageImageFilterManager manager;
    manager.turn(State::on, sharpness);
    // Turning on a filter that is already there adds a second entry. Turning it off below removes
    // one entry, so one of the two remains.
    manager.turn(State::on, sharpness);
    EXPECT_EQ(manager.filtersPipeline, (QList<ComicPageImageFilter>{sharpness, sharpness}));
    manager.turn(State::off, sharpness);
    manager.turn(State::off, reduceNoise); // not there: nothing changes
    EXPECT_EQ(manager.filtersPipeline, QList<ComicPageImageFilter>{sharpness});
    // The argument's type picks the pipeline, so neither of these calls touches the list of
    // filters.
    manager.turn(State::on, ComicPageImageShader::reduceMoire);
    manager.turn(State::on, removeBorders);
    EXPECT_EQ(manager.shadersPipeline.size(), 1);
    EXPECT_EQ(manager.transformationsPipeline.size(), 1);
}

TEST(FilterManager, FiltersThenTransformsAndRecordsWhatTookEffect) {
    const auto manager = std::make_shared<ComicPageImageFilterManager>(QList<ComicPageImageFilter>{reduceNoise, sharpness},
                                                                       QList<ComicPageImageShader>{},
                                                                       QList<ComicPageImageTransformation>{removeBorders});
    const ImageResultPtr page = borderedPage();
    const ImageResultPtr result = filtered(manager, page);
    // The pipelines hold work that the page does not record, so a new result must appear. The
    // checks after it separate what changes (filters, transformations, decoding, size) from what
    // is carried over (load mode and date).
    EXPECT_NE(result, page);
    EXPECT_EQ(result->filters(), manager->filtersPipeline);
    EXPECT_EQ(result->transformations(), manager->transformationsPipeline);
    EXPECT_TRUE(result->preDecoded());
    EXPECT_EQ(result->mode(), ImageResult::LoadMode::diskCache);
    EXPECT_EQ(result->date(), page->date());
    EXPECT_EQ(result->image().pixelSize(), QSize(90, 170));
    EXPECT_TRUE(manager->checkIfCorrectFiltersAreApplied(*result));
    // Already carrying the pipelines: the very same result.
    EXPECT_EQ(filtered(manager, result), result);
    // Order matters: the same filters the other way round are applied again.
    const ImageResultPtr reversed = borderedPage({sharpness, reduceNoise});
    EXPECT_NE(filtered(manager, reversed), reversed);
}

TEST(FilterManager, EmptyPipelinesAndVetoes) {
    const auto manager = std::make_shared<ComicPageImageFilterManager>();
    const ImageResultPtr plain = borderedPage();
    // Nothing is recorded and nothing is wanted, so the pointer itself comes back.
    EXPECT_EQ(filtered(manager, plain), plain);
    // A result that records filters is brought back to none.
    const ImageResultPtr old = borderedPage({sharpness});
    // The record [sharpness] differs from the empty pipeline, which is enough to make a new
    // result. No transformation is on, so the page keeps its 100 × 200 pixels.
    const ImageResultPtr cleared = filtered(manager, old);
    EXPECT_TRUE(cleared->filters().isEmpty());
    EXPECT_TRUE(cleared->preDecoded());
    EXPECT_EQ(cleared->image().pixelSize(), QSize(100, 200));

    manager->turn(State::on, sharpness);
    // The plain page lacks the sharpness filter just turned on and would be processed; the hook's
    // answer alone makes the manager return its input.
    manager->shouldProcessFiltersAndTransformations = [] { return false; };
    EXPECT_EQ(filtered(manager, plain), plain);
}

TEST(FilterManager, AnImageWithoutBitmapIsRecordedAsTransformedButUnchanged) {
    const auto manager = std::make_shared<ComicPageImageFilterManager>(QList<ComicPageImageFilter>{},
                                                                       QList<ComicPageImageShader>{},
                                                                       QList<ComicPageImageTransformation>{removeBorders});
    // Border removal returns a null image early instead of throwing, so the step counts as applied
    // although there was nothing to crop.
    const auto [image, applied] = Platform::blockingWait(manager->applyTransformations(Platform::Image()));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(applied, QList<ComicPageImageTransformation>{removeBorders});
}

TEST(FilterManager, ShadersApplyAtDisplayTime) {
    const auto manager = std::make_shared<ComicPageImageFilterManager>();
    const Platform::Image image = borderedPage()->image();
    // At 10 points wide this page would qualify for moiré reduction, so the empty shader pipeline
    // is what leaves it alone. Equal data pointers show that both images still share one buffer.
    const Platform::Image same = Platform::blockingWait(manager->applyImageShader(image, ScaledSize{QSizeF(10, 10), 1}));
    EXPECT_EQ(same.image().constBits(), image.image().constBits()); // not even re-rendered

    manager->turn(State::on, ComicPageImageShader::reduceMoire);
    // Shown wider than its pixels: re-rendered, not blurred.
    const Platform::Image wide = Platform::blockingWait(manager->applyImageShader(image, ScaledSize{QSizeF(200, 400), 1}));
    EXPECT_EQ(wide.pixelSize(), QSize(100, 200));
    // Columns 4 and 5 lie on either side of the block's left edge. A blur would mix the two
    // colours there, so exact values show that none ran.
    EXPECT_EQ(QColor(wide.image().pixel(4, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(wide.image().pixel(5, 100)), QColor(120, 90, 60));
    // Shown narrower: blurred, its spread kept.
    const Platform::Image narrow = Platform::blockingWait(manager->applyImageShader(image, ScaledSize{QSizeF(50, 100), 1}));
    // 100 pixels exceed the 50 shown, so the shader runs, and its blur adds 8 pixels on each side:
    // 100 + 16 by 200 + 16.
    EXPECT_EQ(narrow.pixelSize(), QSize(116, 216));

    // A cancelled task ends with the cancellation, not with the input.
    auto body = [manager, image] { return manager->applyImageShader(image, ScaledSize{QSizeF(50, 100), 1}); };
    // The size asked for gives the shader real work, and the cancellation is requested before
    // anything waits on the task.
    const auto task = Platform::Task<Platform::Image>::on(Platform::MainActor::shared(), body);
    task.cancel();
    EXPECT_THROW(Platform::blockingWait(task), Platform::CancellationError);
}
