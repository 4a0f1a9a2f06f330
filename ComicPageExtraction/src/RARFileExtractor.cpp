/*
 * Opens an archive through `RarUnpacker` and extracts it whole or one entry at a time. `make`
 * hands out an extractor only once the probe and the listing have succeeded. Each operation enters
 * the main actor before it uses the engine, and errors of the engine pass through unchanged.
 */
#include <ComicPageExtraction/RARFileExtractor.h>

#include "ExtractorSupport.h"

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using CoreFileSystem::Path;
using FilePacking::RarFileInfo;
using FilePacking::RarUnpacker;

Platform::Async<std::shared_ptr<RARFileExtractor>> RARFileExtractor::make(Path path)
{
    co_await Platform::MainActor::shared().enter();
    auto opening = detail::probedAndListed<RarUnpacker>(
        path, RARFileExtractorError(RARFileExtractorError::Case::invalidRARFile));
    auto [engine, entries] = co_await std::move(opening);
    co_return std::shared_ptr<RARFileExtractor>(new RARFileExtractor(path, std::move(entries), std::move(engine)));
}

Platform::Async<void> RARFileExtractor::extract(Path destination)
{
    co_await Platform::MainActor::shared().enter();
    // Holding the engine in a local keeps it alive across the suspension, whatever happens to the
    // extractor meanwhile.
    const auto engine = m_rarUnpacker;
    auto operation = engine->unpack(destination);
    co_await std::move(operation);
}

Platform::Async<Path> RARFileExtractor::extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination)
{
    co_await Platform::MainActor::shared().enter();
    // Only entries of the RAR engine's own type are accepted; a null `fileInfo` or one from
    // another engine casts to null and is refused below.
    const auto entry = std::dynamic_pointer_cast<const RarFileInfo>(fileInfo);
    // A folder entry would come back as an empty file of its name: never a page.
    if (!entry || entry->isDirectory())
        throw RARFileExtractorError(RARFileExtractorError::Case::invalidFileInfo);
    const auto engine = m_rarUnpacker;
    auto operation = engine->unpack(*entry, destination);
    co_return co_await std::move(operation);
}

} // namespace ComicPageExtraction
