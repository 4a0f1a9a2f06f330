/*
 * Runs a page through the enabled filters and then the enabled transformations, and on a separate
 * path applies the shaders for one display size. The input of filter() carries the lists of steps
 * already applied to it: if they equal the current pipelines it goes back as it is, otherwise a
 * new result is built that lists the steps that succeeded. A failing step on that path leaves the
 * picture as it was, while applyImageShader() can throw to its caller. The coroutines enter the
 * main actor before they read the pipelines, so turn() belongs there too.
 */
#include <ComicPageGeneration/ComicPageImageFilterManager.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>

namespace ComicPageGeneration {

ComicPageImageFilterManager::ComicPageImageFilterManager(QList<ComicPageImageFilter> filters,
                                                         QList<ComicPageImageShader> shaders,
                                                         QList<ComicPageImageTransformation> transformations)
    : filtersPipeline(std::move(filters)), shadersPipeline(std::move(shaders)), transformationsPipeline(std::move(transformations)) {}

namespace {

// Entries run in the order they were turned on. Turning one on twice lists it twice, and turning
// it off takes out the first match; removing an absent entry does nothing.
template <class T>
void turnIn(QList<T>& pipeline, ComicPageImageFilterManager::FilterState state, T entry) {
    if (state == ComicPageImageFilterManager::FilterState::on) {
        pipeline.append(entry);
    } else {
        pipeline.removeOne(entry);
    }
}

// A new filter case needs its own line here, because applyFilters() dereferences the result
// without a null test.
std::unique_ptr<ImageFilter> filterFor(ComicPageImageFilter filter) {
    switch (filter.value()) {
    case ComicPageImageFilter::reduceNoise: return std::make_unique<ComicPageImageFilter::ReduceNoise>();
    case ComicPageImageFilter::sharpness: return std::make_unique<ComicPageImageFilter::Sharpness>();
    }
    return nullptr;
}

// A fully decoded copy, or none when decoding fails. An image without a bitmap has nothing
// to decode and comes back as it is.
Platform::Async<std::optional<Platform::Image>> decodedOrNone(Platform::Image image) {
    if (image.isNull()) {
        co_return image;
    }
    std::optional<Platform::Image> decoded;
    try {
        // The image is moved into the decoder, so a failure leaves nothing to return here; callers
        // keep their own copy to fall back on.
        decoded = co_await ComicPageExtraction::decodedImage(std::move(image));
    } catch (const std::exception&) {
    }
    co_return decoded;
}

} // namespace

void ComicPageImageFilterManager::turn(FilterState state, ComicPageImageFilter filter) { turnIn(filtersPipeline, state, filter); }
void ComicPageImageFilterManager::turn(FilterState state, ComicPageImageTransformation transformation) {
    turnIn(transformationsPipeline, state, transformation);
}
void ComicPageImageFilterManager::turn(FilterState state, ComicPageImageShader shader) { turnIn(shadersPipeline, state, shader); }

// Order counts: [reduceNoise, sharpness] does not equal [sharpness, reduceNoise]. Shaders are left
// out because they depend on the display size and are not recorded in a result.
bool ComicPageImageFilterManager::checkIfCorrectFiltersAreApplied(const ImageResult& result) const {
    return result.filters() == filtersPipeline && result.transformations() == transformationsPipeline;
}

Platform::Async<ImageResultPtr> ComicPageImageFilterManager::filter(ImageResultPtr imageResult) {
    co_await Platform::MainActor::shared().enter();
    // With no hook set, pages are processed.
    if (shouldProcessFiltersAndTransformations && !shouldProcessFiltersAndTransformations()) {
        co_return imageResult;
    }
    if (checkIfCorrectFiltersAreApplied(*imageResult)) {
        co_return imageResult;
    }
    // Each stage starts from a pair that means "nothing done", so when the filters fail as a whole
    // the transformations still run, on the unfiltered picture.
    std::pair<Platform::Image, QList<ComicPageImageFilter>> filtered{imageResult->image(), {}};
    try {
        filtered = co_await applyFilters(imageResult->image());
    } catch (const std::exception&) {
        filtered = {imageResult->image(), {}};
    }
    std::pair<Platform::Image, QList<ComicPageImageTransformation>> transformed{filtered.first, {}};
    try {
        transformed = co_await applyTransformations(filtered.first);
    } catch (const std::exception&) {
        transformed = {filtered.first, {}};
    }
    // Mode and date come from the input: processing changes neither where the page came from nor
    // its age, by which the provider trims its memory cache.
    co_return ImageResult::make(transformed.first, true, imageResult->mode(), filtered.second, transformed.second,
                                imageResult->date());
}

Platform::Async<std::pair<Platform::Image, QList<ComicPageImageFilter>>> ComicPageImageFilterManager::applyFilters(Platform::Image image) {
    co_await Platform::MainActor::shared().enter();
    if (filtersPipeline.isEmpty()) {
        co_return std::pair{image, QList<ComicPageImageFilter>{}};
    }
    const Platform::CIContext context;
    Platform::CIImage current(image.image());
    if (current.isNull()) {
        throw Error(Error::Case::unableToGetCGImageFromImage);
    }
    QList<ComicPageImageFilter> applied;
    // Nothing in this loop suspends, so turn() on the main actor cannot change the list during the
    // iteration.
    for (const ComicPageImageFilter entry : filtersPipeline) {
        try {
            // If apply() throws, current still holds the last good output. With reduceNoise
            // failing and sharpness working, the page is sharpened only and applied is
            // [sharpness].
            current = filterFor(entry)->apply(current);
            applied << entry;
        } catch (const std::exception&) {
            // A filter that fails is skipped and not recorded.
        }
    }
    const std::optional<QImage> bitmap = context.createCGImage(current, current.extent());
    if (!bitmap) {
        throw Error(Error::Case::unableToCreateFilteredCGImage);
    }
    const std::optional<Platform::Image> decoded = co_await decodedOrNone(Platform::Image(*bitmap));
    if (!decoded) {
        // The filtered picture is given up together with its list, so that the record matches the
        // picture returned.
        co_return std::pair{image, QList<ComicPageImageFilter>{}};
    }
    co_return std::pair{*decoded, applied};
}

Platform::Async<std::pair<Platform::Image, QList<ComicPageImageTransformation>>>
ComicPageImageFilterManager::applyTransformations(Platform::Image image) {
    co_await Platform::MainActor::shared().enter();
    if (transformationsPipeline.isEmpty()) {
        co_return std::pair{image, QList<ComicPageImageTransformation>{}};
    }
    Platform::Image current = image;
    QList<ComicPageImageTransformation> applied;
    for (const ComicPageImageTransformation entry : transformationsPipeline) {
        // Every entry is border removal; its failures leave the image as it is, unrecorded.
        try {
            // The entry's value is not consulted, so a second kind of transformation needs a
            // choice here, as in filterFor(). An image that RemoveBorders hands back uncropped
            // without throwing still counts as applied.
            current = ComicPageImageTransformation::RemoveBorders().apply(current);
            applied << entry;
        } catch (const std::exception&) {
        }
    }
    const std::optional<Platform::Image> decoded = co_await decodedOrNone(current);
    if (!decoded) {
        co_return std::pair{image, QList<ComicPageImageTransformation>{}};
    }
    co_return std::pair{*decoded, applied};
}

Platform::Async<Platform::Image> ComicPageImageFilterManager::applyImageShader(Platform::Image image, ScaledSize size) {
    co_await Platform::MainActor::shared().enter();
    if (shadersPipeline.isEmpty()) {
        co_return image;
    }
    const Platform::CIContext context;
    Platform::CIImage current(image.image());
    if (current.isNull()) {
        throw Error(Error::Case::unableToGetCGImageFromImage);
    }
    for (qsizetype i = 0; i < shadersPipeline.size(); ++i) {
        // Every entry is moiré reduction; one whose output fails is skipped.
        try {
            current = ComicPageImageShader::ReduceMoire().apply(current, size);
        } catch (const std::exception&) {
            continue;
        }
        // Outside the try, so that the handler above cannot take a cancellation for a failing
        // shader.
        Platform::checkCancellation();
    }
    Platform::checkCancellation();
    // Renders the extent of the output, not of the input: moiré reduction widens it, so the bitmap
    // can be larger than the page.
    const std::optional<QImage> bitmap = context.createCGImage(current, current.extent());
    if (!bitmap) {
        throw Error(Error::Case::unableToCreateFilteredCGImage);
    }
    Platform::checkCancellation();
    const Platform::Image rendered(*bitmap);
    Platform::checkCancellation();
    const std::optional<Platform::Image> decoded = co_await decodedOrNone(rendered);
    if (!decoded) {
        // Without a decoded rendering the caller gets the unshaded input, not an error.
        co_return image;
    }
    Platform::checkCancellation();
    co_return *decoded;
}

} // namespace ComicPageGeneration
