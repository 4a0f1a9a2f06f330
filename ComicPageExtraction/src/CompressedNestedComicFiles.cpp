/*
 * Finds an extractor for an archive that holds other comics, starting from the path's extension.
 * The public function hands ComicExtension::optimistic a callback that tries one format, and a
 * refused attempt is reported by throwing, never by a null result.
 */
#include <ComicPageExtraction/CompressedNestedComicFiles.h>

#include <ComicPageExtraction/ComicPageError.h>

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using ComicFileFormats::ComicExtension;
using CoreFileSystem::Path;

namespace {

/// One attempt of the fallback: the archive family of `format` must open the file and
/// list at least one comic file.
Platform::Async<std::shared_ptr<CompressedFileExtractor>> openAsContainer(Path path, ComicExtension format)
{
    const auto family = compressedFileFormat(format);
    // PDF and ePUB map to no family, so such an attempt fails before the file is opened.
    if (!family)
        throw ComicPageError::invalidFileFormat(path.absolutePath());
    auto opening = extractor(*family, path);
    std::shared_ptr<CompressedFileExtractor> opened = co_await std::move(opening);
    // An archive of plain images opens without trouble but is still refused here.
    if (opened->nestedComicsFileInfo().isEmpty())
        throw ComicPageError::invalidFileFormat(path.absolutePath());
    co_return opened;
}

} // namespace

Platform::Async<std::shared_ptr<CompressedFileExtractor>>
CompressedNestedComicFiles::comicsCompressedContainerExtractor(Path path)
{
    co_await Platform::MainActor::shared().enter();
    const QString extension = path.pathExtension().toLower();
    // The path is captured by value, so the callback keeps its own copy.
    auto attempt = [path](ComicExtension format) { return openAsContainer(path, format); };
    auto opening = ComicExtension::optimistic(extension, std::move(attempt));
    co_return co_await std::move(opening);
}

} // namespace ComicPageExtraction
