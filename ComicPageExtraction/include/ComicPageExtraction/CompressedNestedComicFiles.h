#pragma once

#include <ComicPageExtraction/CompressedFileExtractor.h>

#include <memory>

namespace ComicPageExtraction {

/// Comic archives that hold comic files (a series packed volume by volume).
struct CompressedNestedComicFiles {
    /// Opens the file at `path` as a container of comic files, trying its extension's format
    /// first and then every other (`ComicExtension::optimistic`). An attempt fails with
    /// `ComicPageError::invalidFileFormat` (the absolute path) for PDF and EPUB, without
    /// opening anything, and for an archive without comic entries; the error reported is
    /// the first attempt's, or the `ComicExtensionError` of an extension that names no
    /// format. Isolated to the main actor.
    static Platform::Async<std::shared_ptr<CompressedFileExtractor>>
    comicsCompressedContainerExtractor(CoreFileSystem::Path path);
};

} // namespace ComicPageExtraction
