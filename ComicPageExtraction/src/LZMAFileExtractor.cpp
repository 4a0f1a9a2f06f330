/*
 * Opens an archive through `LZMAUnpacker` and extracts it whole or one entry at a time. `make`
 * builds the extractor only after the engine has passed its probe and given its listing, so an
 * instance holds both from the start. Each operation first enters the main actor, then awaits the
 * engine.
 */
#include <ComicPageExtraction/LZMAFileExtractor.h>

#include "ExtractorSupport.h"

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using CoreFileSystem::Path;
using FilePacking::LZMAFileInfo;
using FilePacking::LZMAUnpacker;

Platform::Async<std::shared_ptr<LZMAFileExtractor>> LZMAFileExtractor::make(Path path)
{
    co_await Platform::MainActor::shared().enter();
    auto opening = detail::probedAndListed<LZMAUnpacker>(path, LZMAFileExtractorError::invalidFile());
    auto [engine, entries] = co_await std::move(opening);
    co_return std::shared_ptr<LZMAFileExtractor>(new LZMAFileExtractor(path, std::move(entries), std::move(engine)));
}

Platform::Async<void> LZMAFileExtractor::extract(Path destination)
{
    co_await Platform::MainActor::shared().enter();
    // The local copy shares ownership of the engine, so the engine stays alive while this
    // coroutine is suspended.
    const auto engine = m_lzmaUnpacker;
    auto operation = detail::wrappingEngineErrors<LZMAFileExtractorError>(engine->unpack(destination));
    co_await std::move(operation);
}

Platform::Async<Path> LZMAFileExtractor::extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination)
{
    co_await Platform::MainActor::shared().enter();
    // The cast gives null both for a null `fileInfo` and for an entry of another archive type, so
    // the check below covers the two cases.
    const auto entry = std::dynamic_pointer_cast<const LZMAFileInfo>(fileInfo);
    // A folder entry would come back as a folder: never a page.
    if (!entry || entry->isDirectory())
        throw LZMAFileExtractorError::invalidFileInfo();
    const auto engine = m_lzmaUnpacker;
    auto operation = engine->unpack(*entry, destination);
    co_return co_await std::move(operation);
}

} // namespace ComicPageExtraction
