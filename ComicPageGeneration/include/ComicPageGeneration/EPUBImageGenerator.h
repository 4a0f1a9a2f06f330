#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>
#include <ComicPageGeneration/EPUBRenderingPage.h>

#include <Fundrel/Logger.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <zEREZed/EPUBReader.h>

#include <memory>
#include <optional>

namespace ComicPageGeneration {

/// The generator of EPUB books, over an `EPUBReader`. Page i is spine document i: in
/// `image` mode the picture that document shows, read by the reader; in `ePUB` mode the
/// document drawn off screen in one reused `EPUBRenderingPage` and captured. The cover is
/// the book's cover image, else page 0. Nothing is cached.
///
/// Main actor: every operation moves there (the getters excepted); resource reads run on
/// the reader's side, shrinking on `ImageSizeLimitFilter`. Keep the generator in a
/// `shared_ptr`. Rendered pages are drawn one at a time, in the order they were asked for.
class EPUBImageGenerator final : public ComicPageImageGenerator,
                                 public std::enable_shared_from_this<EPUBImageGenerator> {
public:
    enum class Mode { image, ePUB };
    static constexpr Mode allModes[] = {Mode::image, Mode::ePUB};

    /// The generator's own failures (a plain error; codes are the cases' positions).
    class Error final : public Platform::Error {
    public:
        enum class Case { pageNotFound, bookIsMissingPageSize, unableToLoadPage, cancelled, unableToAcquireRenderingPage };

        explicit Error(Case errorCase) : m_case(errorCase) {}
        static Error pageNotFound() { return Error(Case::pageNotFound); }
        static Error unableToLoadPage() { return Error(Case::unableToLoadPage); }
        /// No page view to draw with (the web rendering is not available).
        static Error unableToAcquireRenderingPage() { return Error(Case::unableToAcquireRenderingPage); }

        Case errorCase() const { return m_case; }
        QString typeName() const override { return QStringLiteral("EPUBImageGenerator.Error"); }
        QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
        qint64 errorCode() const override { return static_cast<qint64>(m_case); }
        QVariantMap errorUserInfo() const override;
        bool operator==(const Error& other) const { return m_case == other.m_case; }

    private:
        Case m_case;
    };

    /// Keeps the reader; reads nothing.
    explicit EPUBImageGenerator(std::shared_ptr<zEREZed::EPUBReader> reader);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    const std::shared_ptr<zEREZed::EPUBReader>& reader() const { return m_reader; }

    ComicFormat comicFormat() const override { return ComicFormat::ePUB(); }
    bool cacheImagesInternally() const override { return false; }
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return std::nullopt; }
    /// The reader's unzip folder: where the book goes when it is unpacked.
    std::optional<CoreFileSystem::Path> extractionFolder() const override;
    /// `image`: the entries of the book's images table; `ePUB`: the spine documents. Zero
    /// until the metadata is loaded.
    qint64 numberOfPages() const override;

    /// Loads the book's metadata once; a failure is not reported nor retried.
    Platform::Async<void> prepareMetadata() override;
    /// The cover image, always decoded (the result says `decoded`); when the book has none
    /// or it cannot be read or decoded, page 0 decoded (its failure is the cover's).
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override;
    /// The cover for a picture drawn within `fittingPixelSize` pixels: the declared cover's
    /// file decoded only as large as that needs (JPEG), else `loadComicCover(true)`. A cover
    /// (or page-0 picture) refused from its header (the memory guard, a JPEG of too many
    /// scans, a picture over the decoders' size) is refused, without the full road, as the
    /// archives' generator refuses such a page: `ComicPageLoadError::unableToDecodeImage`
    /// with the decoding error, `ComicPageLoadError::unexpected` with the memory guard's; a
    /// cancellation is passed on as it is.
    Platform::Async<ImageResultPtr> loadComicThumbnailCover(QSize fittingPixelSize) override;
    /// Page `index` by the mode. `pageNotFound` past the spine; `unableToLoadPage` when the
    /// picture cannot be read or the drawn page did not load; a page without a picture is
    /// an empty image (`image` mode); the memory guard's error unchanged; a cancellation is
    /// `Platform::CancellationError`. `ePUB` mode without a page view:
    /// `unableToAcquireRenderingPage`.
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool decoded) override;

private:
    Platform::Async<ImageResultPtr> loadImagePage(qint64 index, bool decoded);
    Platform::Async<ImageResultPtr> loadRenderedPage(qint64 index);
    Platform::Async<ImageResultPtr> renderPage(qint64 index);
    Platform::Async<ImageResultPtr> loadCoverImage(bool decoded);
    std::shared_ptr<EPUBRenderingPage> renderingPage();

    Mode m_mode = Mode::image;
    Fundrel::Logger m_logger;
    const std::shared_ptr<zEREZed::EPUBReader> m_reader;
    bool m_metadataLoaded = false;
    std::shared_ptr<EPUBRenderingPage> m_renderingPage;
    struct PreviousTask {
        Platform::Task<ImageResultPtr> task;
        qint64 index;
    };
    std::optional<PreviousTask> m_previousTask;
};

} // namespace ComicPageGeneration
