/*
 * Turns an archive's entry list into ordered pages and extracts single pages to disk on demand.
 * prepareMetadata has to finish before pageAtIndex can find anything, because it alone fills the
 * page list here. extractPage does not consult that list: it works from the page it is given, and
 * asks the file extractor only when the image is not yet on disk. Both coroutines begin by
 * entering the main actor.
 */
#include <ComicPageExtraction/ComicPageExtractor.h>

#include <ComicPageExtraction/ComicPageError.h>

#include "PageListing.h"

#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/EntryLimits.h>

#include <Fundrel/StringPath.h>
#include <Fundrel/TaskCancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/ThreadPool.h>

#include <QElapsedTimer>

namespace ComicPageExtraction {

namespace {

QList<Page> pagesOf(const QList<FilePacking::AnyFileInfo>& entries, const CoreFileSystem::Path& extractionPath) {
    QList<Page> pages;
    for (const detail::ListedPage& listed : detail::orderedPageEntries(entries)) {
        // The size is read before the append, so pages are numbered 0, 1, 2 in the order of the
        // listing.
        pages.append(Page(pages.size(), extractionPath.appendingFolder(listed.entryPath), listed.record));
    }
    return pages;
}

// Makes the page's folder chain. The extraction folders of all generators share one
// container, which a finished request removes when it finds it empty; one that vanishes
// between the steps of the chain is made again.
void createPageFolder(CoreFileSystem::SecureFileManager& fileManager, const CoreFileSystem::Path& folder) {
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            fileManager.createFolderAtPathIfNeeded(folder);
            return;
        } catch (...) {
            // With three attempts, the first and second failures loop again at once, and the third
            // is rethrown unchanged.
            if (attempt == attempts) {
                throw;
            }
        }
    }
}

} // namespace

ComicPageExtractor::ComicPageExtractor(std::shared_ptr<CompressedFileExtractor> fileExtractor,
                                       CoreFileSystem::Path extractionPath)
    : m_logger(QStringLiteral("ComicPageExtraction/ComicPageExtractor.cpp"), QStringLiteral("ComicPageExtractor"))
    , m_fileExtractor(std::move(fileExtractor)), m_extractionPath(std::move(extractionPath)) {}

ComicPageExtractor::~ComicPageExtractor() = default;

// Created on first use, so a manager set beforehand is used instead of a default one. After
// setFileManager receives null, the next call here builds a new manager.
CoreFileSystem::SecureFileManager& ComicPageExtractor::fileManager() {
    if (!m_fileManager) {
        m_fileManager = std::make_shared<CoreFileSystem::SecureFileManager>();
    }
    return *m_fileManager;
}

void ComicPageExtractor::setFileManager(std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager) {
    m_fileManager = std::move(fileManager);
}

std::optional<Page> ComicPageExtractor::pageAtIndex(qint64 index) const {
    if (index < 0 || index >= m_pages.size()) {
        return std::nullopt;
    }
    return m_pages[index];
}

Platform::Async<void> ComicPageExtractor::prepareMetadata() {
    co_await Platform::MainActor::shared().enter();
    // Only a non-empty list ends the call early; an archive without pages is listed again on the
    // next call.
    if (!m_pages.isEmpty()) {
        co_return;
    }
    // The listing holds the extractor and the folder, not this object.
    const auto listing = Platform::Task<QList<Page>>::run(
        [extractor = m_fileExtractor, extractionPath = m_extractionPath]() -> Platform::Async<QList<Page>> {
            co_await Platform::MainActor::shared().enter();
            const QList<FilePacking::AnyFileInfo> entries = extractor->contentInfo();
            // The entries were copied while on the main actor, so ordering them on the thread pool
            // needs no further access to the extractor.
            co_await Platform::ThreadPool::shared().enter();
            co_return pagesOf(entries, extractionPath);
        });
    // The pages are stored only once the listing has succeeded. If the wait throws, the list stays
    // as it was and a later call can start over.
    QList<Page> pages = co_await Fundrel::cancellableValue(listing);
    m_pages = std::move(pages);
}

Platform::Async<CoreFileSystem::Path> ComicPageExtractor::extractPage(Page page) {
    co_await Platform::MainActor::shared().enter();
    // The reference outlives the suspension below because the page is a by-value parameter, kept
    // in the coroutine's frame.
    const CoreFileSystem::Path& imagePath = page.imagePath;
    if (fileManager().fileExists(imagePath)) {
        co_return imagePath;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    m_logger.debug(QStringLiteral("Extraction started %s"), Fundrel::lastPathComponent(imagePath.url().path()));
    std::exception_ptr failure;
    try {
        // Nothing that large is a page: an archive of a few kilobytes may declare gigabytes.
        const auto size = page.fileInfo ? FilePacking::declaredSize(*page.fileInfo) : std::nullopt;
        // An entry that declares no size passes, and so does one of exactly the maximum. The error
        // is thrown inside the try block, so the caller receives it wrapped as unableToExtract.
        if (size && *size > FilePacking::maximumEntrySize) {
            throw FilePacking::ArchiveLibraryError(
                FilePacking::ArchiveLibraryError::Kind::tooLarge,
                QStringLiteral("The entry %1 is too large to be a page").arg(page.fileInfo->archivePath()));
        }
        // An entry path may contain folders: for "a/1.jpg" the folder "a" must exist below the
        // extraction path, not just the extraction path itself.
        createPageFolder(fileManager(), imagePath.deletingLastPathComponent());
        const CoreFileSystem::Path extracted =
            co_await m_fileExtractor->extractFileWithFileInfo(page.fileInfo, m_extractionPath);
        m_logger.debug(QStringLiteral("Extracted %s in %f"),
                       Fundrel::deletingPrefix(extracted.absolutePath(), m_extractionPath.absolutePath()),
                       double(elapsed.nsecsElapsed()) / 1e9);
        co_return extracted;
    } catch (const ComicPageError&) {
        // Passed on unchanged, so that a page error is not wrapped in a second one.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    throw ComicPageError::unableToExtract(failure);
}

} // namespace ComicPageExtraction
