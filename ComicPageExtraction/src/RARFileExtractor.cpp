#include <ComicPageExtraction/RARFileExtractor.h>

#include "ExtractorEntries.h"

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using CoreFileSystem::Path;
using FilePacking::RarFileInfo;
using FilePacking::RarUnpacker;

Platform::Async<std::shared_ptr<RARFileExtractor>> RARFileExtractor::make(Path path)
{
    co_await Platform::MainActor::shared().enter();
    const auto engine = std::make_shared<RarUnpacker>(path);
    auto probe = engine->isValidFormat();
    if (!co_await std::move(probe))
        throw RARFileExtractorError(RARFileExtractorError::Case::invalidRARFile);
    auto listing = engine->contentInfo();
    const QList<RarFileInfo> entries = co_await std::move(listing);
    co_return std::shared_ptr<RARFileExtractor>(new RARFileExtractor(path, detail::asAnyFileInfo(entries), engine));
}

Platform::Async<void> RARFileExtractor::extract(Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto engine = m_rarUnpacker;
    auto operation = engine->unpack(destination);
    co_await std::move(operation);
}

Platform::Async<Path> RARFileExtractor::extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto entry = std::dynamic_pointer_cast<const RarFileInfo>(fileInfo);
    // A folder entry would come back as an empty file of its name: never a page.
    if (!entry || entry->isDirectory())
        throw RARFileExtractorError(RARFileExtractorError::Case::invalidFileInfo);
    const auto engine = m_rarUnpacker;
    auto operation = engine->unpack(*entry, destination);
    co_return co_await std::move(operation);
}

} // namespace ComicPageExtraction
