/*
 * Bundles a loaded page image with its decoding state, load mode, filters, transformations and
 * date. Results are handed out as shared pointers to const objects, so a change goes through make
 * and yields a new result while existing holders keep theirs.
 */
#include <ComicPageGeneration/ImageResult.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <Fundrel/ImageMemoryGuard.h>

namespace ComicPageGeneration {

ImageResult::ImageResult(Platform::Image image, bool preDecoded, LoadMode mode, QList<ComicPageImageFilter> filters,
                         QList<ComicPageImageTransformation> transformations, QDateTime date)
    : m_logger(QStringLiteral("ComicPageGeneration/ImageResult.cpp"), QStringLiteral("ImageResult"))
    , m_image(std::move(image)), m_preDecoded(preDecoded), m_mode(mode), m_date(std::move(date))
    , m_filters(std::move(filters)), m_transformations(std::move(transformations)) {}

ImageResult::~ImageResult() {
    m_logger.debug(QStringLiteral("deinit"));
}

ImageResultPtr ImageResult::make(Platform::Image image, bool preDecoded, LoadMode mode,
                                 QList<ComicPageImageFilter> filters,
                                 QList<ComicPageImageTransformation> transformations, QDateTime date) {
    return std::make_shared<const ImageResult>(std::move(image), preDecoded, mode, std::move(filters),
                                               std::move(transformations), std::move(date));
}

// Returns the same object when it already meets the request. The pointer is taken by value, so the
// result stays alive while the coroutine is suspended.
Platform::Async<ImageResultPtr> ImageResult::withDecoding(ImageResultPtr result, bool needsDecoding) {
    if (result->meetsDecoding(needsDecoding)) {
        co_return result;
    }
    // Checked before decoding, so that an oversized picture is stopped before its full bitmap is
    // allocated.
    Fundrel::checkFitsInMemory(result->image());
    Platform::Image decoded = co_await ComicPageExtraction::decodedImage(result->image());
    co_return make(std::move(decoded), true, result->mode(), result->filters(), result->transformations());
}

ImageResultPtr ImageResult::with(QDateTime date) const {
    return make(m_image, m_preDecoded, m_mode, m_filters, m_transformations, std::move(date));
}

} // namespace ComicPageGeneration
