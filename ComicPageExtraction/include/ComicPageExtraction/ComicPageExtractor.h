#pragma once

#include <ComicPageExtraction/CompressedFileExtractor.h>
#include <ComicPageExtraction/Page.h>

#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManager.h>
#include <Platform/Concurrency/Async.h>
#include <Fundrel/Logger.h>

#include <QList>

#include <memory>
#include <optional>

namespace ComicPageExtraction {

/// Turns one opened comic archive into an ordered list of pages and extracts single pages
/// to files on demand. Page 0 is the cover.
///
/// Main actor: `prepareMetadata()` and `extractPage()` run there and `pages` is written only
/// there; the listing's filtering, sorting and page building run on the pool. The caller
/// keeps the object alive while it awaits either operation. Overlapping calls are allowed:
/// each listing assigns its own result, and two extractions of the same missing page both
/// extract it (callers funnel extraction through a limiter).
class ComicPageExtractor {
public:
    /// Stores the extractor and the folder pages are extracted into; touches no file.
    ComicPageExtractor(std::shared_ptr<CompressedFileExtractor> fileExtractor, CoreFileSystem::Path extractionPath);
    virtual ~ComicPageExtractor();

    const std::shared_ptr<CompressedFileExtractor>& fileExtractor() const { return m_fileExtractor; }
    const CoreFileSystem::Path& extractionPath() const { return m_extractionPath; }
    /// A file manager of its own, made on first use.
    virtual CoreFileSystem::SecureFileManager& fileManager();
    virtual void setFileManager(std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager);
    virtual const QList<Page>& pages() const { return m_pages; }
    virtual void setPages(QList<Page> pages) { m_pages = std::move(pages); }

    /// The number of pages; 0 before the listing.
    virtual qint64 numberOfPages() const { return m_pages.size(); }
    /// The page at that position; nothing outside the list.
    virtual std::optional<Page> pageAtIndex(qint64 index) const;

    /// Lists the archive's page images once, in page order; does nothing when pages are
    /// already listed. Never fails: an archive without page images gives no pages (and the
    /// next call lists again). Cancelling the awaiting task does not stop the listing.
    virtual Platform::Async<void> prepareMetadata();

    /// The page's image file on disk: the existing file when it was extracted before,
    /// otherwise the file the extractor writes below the extraction folder. Throws
    /// `ComicPageError::unableToExtract` with the engine's or file layer's error (a
    /// `ComicPageError` from below unchanged).
    virtual Platform::Async<CoreFileSystem::Path> extractPage(Page page);

private:
    Fundrel::Logger m_logger;
    std::shared_ptr<CompressedFileExtractor> m_fileExtractor;
    std::shared_ptr<CoreFileSystem::SecureFileManager> m_fileManager;
    CoreFileSystem::Path m_extractionPath;
    QList<Page> m_pages;
};

} // namespace ComicPageExtraction
