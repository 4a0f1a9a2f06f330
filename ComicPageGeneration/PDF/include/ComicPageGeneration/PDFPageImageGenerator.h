#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <Fundrel/Logger.h>
#include <Platform/Concurrency/Task.h>
#include <Utilities/EnumerableError.h>
#include <Utilities/TaskStorage.h>

#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace ComicPageGeneration {

namespace detail {
class PDFFile;
}

/// The generator of a PDF document: draws a page's crop box, as the page's rotation shows
/// it, into a bitmap (shrunk to the memory share when it is over it), encodes it as a JPEG of
/// the highest quality and answers the image of that JPEG. One poppler document, parsed once,
/// gives the page count, the crop boxes and rotations, and draws the pages.
///
/// Main actor: every operation; drawing runs in a detached task on the pool, the size
/// computation on `ImageSizeLimitFilter`. Loads run one after another in the order asked
/// for. Keep it in a `shared_ptr`; a load still running when it is released fails with
/// `Platform::CancellationError`.
class PDFPageImageGenerator final : public ComicPageImageGenerator,
                                    public std::enable_shared_from_this<PDFPageImageGenerator> {
public:
    /// The generator's errors.
    ///
    /// | case                          | code | user information |
    /// | `unableToCreatePDFDocument`   | 0    | none             |
    /// | `pageAtIndexNotFound(index)`  | 1    | "pageIndex"      |
    /// | `unableToRenderImage`         | 2    | none             |
    /// | `unableToCreateCGPDFDocument` | 3    | none             |
    class Error final : public Utilities::EnumerableError {
    public:
        enum class Case { unableToCreatePDFDocument, pageAtIndexNotFound, unableToRenderImage, unableToCreateCGPDFDocument };

        explicit Error(Case errorCase, qint64 pageIndex = 0) : m_case(errorCase), m_pageIndex(pageIndex) {}
        static Error pageAtIndexNotFound(qint64 index) { return Error(Case::pageAtIndexNotFound, index); }

        Case errorCase() const { return m_case; }
        qint64 pageIndex() const { return m_pageIndex; }

        QString typeName() const override { return QStringLiteral("PDFPageImageGenerator.Error"); }
        QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
        /// The platform's standard bridging: the case with a value first, then the others.
        qint64 errorCode() const override;
        QString caseLabel() const override;
        qint64 transformableErrorCode() const override { return qint64(m_case); }
        std::optional<QVariantMap> transformableUserInfo() const override;

    protected:
        QString transformableTypeName() const override { return QStringLiteral("Error"); }

    private:
        Case m_case;
        qint64 m_pageIndex;
    };

    /// Opens the PDF file inside a coordinated read; throws `unableToCreatePDFDocument` when
    /// it is not a PDF document (no "%PDF-" within its first 1024 bytes, or nothing poppler
    /// can open), or the read's error. Main thread.
    static std::shared_ptr<PDFPageImageGenerator> with(const CoreFileSystem::Path& path);

    explicit PDFPageImageGenerator(std::shared_ptr<const detail::PDFFile> document);
    ~PDFPageImageGenerator() override;

    ComicFormat comicFormat() const override { return ComicFormat::PDF(); }
    bool cacheImagesInternally() const override { return false; }
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return std::nullopt; }
    /// The document's page count.
    qint64 numberOfPages() const override;

    Platform::Async<void> prepareMetadata() override;
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override;
    /// `decoded` changes nothing: every result is decoded, mode `extraction`. Errors:
    /// `pageAtIndexNotFound`, `unableToRenderImage` (also for an empty, non-finite or absurdly
    /// large page box), `Platform::CancellationError`.
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool decoded) override;
    /// The cover drawn at the reduced size that covers it fitted within `fittingPixelSize`;
    /// its size in points is the one of the full drawing.
    Platform::Async<ImageResultPtr> loadComicThumbnailCover(QSize fittingPixelSize) override;

    /// The bitmap size in points for a box of `boxSize` points: the box itself, or both sides
    /// times share ÷ ratio, rounded up, when its 4-bytes-per-point estimate exceeds the memory
    /// share of `physicalMemory`. Any thread.
    static QSizeF renderSize(QSizeF boxSize, quint64 physicalMemory);

private:
    using PageTask = Platform::Task<ImageResultPtr>;
    using PageTaskStorage = Utilities::TaskStorage<ImageResultPtr>;

    /// Draws for a picture within `fittingSize` pixels when it is not empty.
    Platform::Async<ImageResultPtr> loadPage(qint64 index, QSize fittingSize);
    static Platform::Async<ImageResultPtr> pageTaskBody(std::weak_ptr<PDFPageImageGenerator> generator,
                                                        std::shared_ptr<PageTaskStorage> predecessor, qint64 index,
                                                        QSize fittingSize, Fundrel::Logger logger);
    /// The page's rotated crop box, in points; none when the page does not exist.
    std::optional<QRectF> rotatedCropBox(qint64 index) const;

    Fundrel::Logger m_logger;
    std::shared_ptr<const detail::PDFFile> m_document;
    /// Read when opened: a count asked for on the main actor never waits for a render
    /// holding the document (a read-only document's count does not change).
    qint64 m_numberOfPages;
    /// The storage of the page load started last, and its page index; main actor only.
    std::shared_ptr<PageTaskStorage> m_previousTask;
    qint64 m_previousIndex = -1;
};

} // namespace ComicPageGeneration
