#pragma once

#include <ComicPageGeneration/PageImageVocabulary.h>

#include <Fundrel/Logger.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QDateTime>
#include <QList>

#include <memory>

namespace ComicPageGeneration {

class ImageResult;
/// Results are shared by reference and never change.
using ImageResultPtr = std::shared_ptr<const ImageResult>;

/// A loaded page image and how it was obtained. Immutable: every change makes a new result;
/// safe to pass between tasks and threads. Destroying one logs "deinit" at debug level.
class ImageResult {
public:
    /// How the image was obtained.
    enum class LoadMode { extraction, download, memoryCache, diskCache };

    ImageResult(Platform::Image image, bool preDecoded, LoadMode mode, QList<ComicPageImageFilter> filters,
                QList<ComicPageImageTransformation> transformations, QDateTime date);
    ~ImageResult();
    ImageResult(const ImageResult&) = delete;
    ImageResult& operator=(const ImageResult&) = delete;

    /// A new shared result (same arguments as the constructor).
    static ImageResultPtr make(Platform::Image image, bool preDecoded, LoadMode mode,
                               QList<ComicPageImageFilter> filters = {},
                               QList<ComicPageImageTransformation> transformations = {},
                               QDateTime date = QDateTime::currentDateTimeUtc());

    const Platform::Image& image() const { return m_image; }
    /// The pixels are decoded: drawing needs no decoding step.
    bool preDecoded() const { return m_preDecoded; }
    LoadMode mode() const { return m_mode; }
    const QDateTime& date() const { return m_date; }
    const QList<ComicPageImageFilter>& filters() const { return m_filters; }
    const QList<ComicPageImageTransformation>& transformations() const { return m_transformations; }

    /// True when decoding is not needed or the image is already decoded.
    bool meetsDecoding(bool needsDecoding) const { return !needsDecoding || m_preDecoded; }

    /// `result` itself when it meets the decoding; otherwise a new result with a decoded copy
    /// of the image (memory guard first: `Fundrel::ImageMemoryError`; then the decoder's
    /// `UIImageDecodingError`), `preDecoded` true and the current date. Runs in the caller's
    /// task; decoding runs on the pool.
    static Platform::Async<ImageResultPtr> withDecoding(ImageResultPtr result, bool needsDecoding);

    /// A new result equal to this one but for the date.
    ImageResultPtr with(QDateTime date) const;

private:
    Fundrel::Logger m_logger;
    Platform::Image m_image;
    bool m_preDecoded;
    LoadMode m_mode;
    QDateTime m_date;
    QList<ComicPageImageFilter> m_filters;
    QList<ComicPageImageTransformation> m_transformations;
};

} // namespace ComicPageGeneration
