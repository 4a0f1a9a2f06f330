#include <ComicPageExtraction/LZMAFileExtractor.h>

#include "ExtractorEntries.h"

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using CoreFileSystem::Path;
using FilePacking::LZMAFileInfo;
using FilePacking::LZMAUnpacker;

Platform::Async<std::shared_ptr<LZMAFileExtractor>> LZMAFileExtractor::make(Path path)
{
    co_await Platform::MainActor::shared().enter();
    const auto engine = std::make_shared<LZMAUnpacker>(path);
    auto probe = engine->isValidFormat();
    if (!co_await std::move(probe))
        throw LZMAFileExtractorError::invalidFile();
    auto listing = engine->contentInfo();
    const QList<LZMAFileInfo> entries = co_await std::move(listing);
    co_return std::shared_ptr<LZMAFileExtractor>(new LZMAFileExtractor(path, detail::asAnyFileInfo(entries), engine));
}

Platform::Async<void> LZMAFileExtractor::extract(Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto engine = m_lzmaUnpacker;
    std::optional<LZMAFileExtractorError> failure;
    try {
        auto operation = engine->unpack(destination);
        co_await std::move(operation);
    } catch (const FilePacking::UnpackError& error) {
        failure = LZMAFileExtractorError::extractError(error);
    } catch (...) {
        // Any other failure is reported as unexpected; its detail is not carried.
        failure = LZMAFileExtractorError::unexpected();
    }
    if (failure)
        throw *failure;
}

Platform::Async<Path> LZMAFileExtractor::extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto entry = std::dynamic_pointer_cast<const LZMAFileInfo>(fileInfo);
    // A folder entry would come back as a folder: never a page.
    if (!entry || entry->isDirectory())
        throw LZMAFileExtractorError::invalidFileInfo();
    const auto engine = m_lzmaUnpacker;
    auto operation = engine->unpack(*entry, destination);
    co_return co_await std::move(operation);
}

} // namespace ComicPageExtraction
