#include <ComicPageExtraction/ZIPFileExtractor.h>

#include "ExtractorSupport.h"

#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>
#include <FileSystem/SecureFileManager.h>
#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using CoreFileSystem::Path;
using FilePacking::UnpackError;
using FilePacking::ZipFileInfo;

namespace {

constexpr int kFolderRetries = 3;

/// The engine's answer to the probe; an error counts as false.
Platform::Async<bool> accepts(std::shared_ptr<ZIPFileExtractor::ZipUnpacker> engine)
{
    try {
        auto probe = engine->isValidFormat();
        co_return co_await std::move(probe);
    } catch (...) {
        // An engine that gives no answer is passed over like one that says no.
    }
    co_return false;
}

} // namespace

Platform::Async<std::shared_ptr<ZIPFileExtractor>> ZIPFileExtractor::make(Path path)
{
    co_await Platform::MainActor::shared().enter();
    std::shared_ptr<ZipUnpacker> engine = std::make_shared<FilePacking::MinizipUnpacker>(path);
    auto minizip = accepts(engine);
    if (!co_await std::move(minizip)) {
        engine = std::make_shared<FilePacking::ZipArchiveUnpacker>(path);
        auto other = accepts(engine);
        if (!co_await std::move(other))
            throw ZIPFileExtractorError::invalidFile();
    }
    auto listing = engine->contentInfo();
    const QList<ZipFileInfo> entries = co_await std::move(listing);
    co_return std::shared_ptr<ZIPFileExtractor>(new ZIPFileExtractor(path, detail::asAnyFileInfo(entries), engine));
}

Platform::Async<void> ZIPFileExtractor::extract(Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto engine = m_zipUnpacker;
    auto operation = detail::wrappingEngineErrors<ZIPFileExtractorError>(engine->unpack(destination));
    co_await std::move(operation);
}

Platform::Async<Path> ZIPFileExtractor::extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination)
{
    co_await Platform::MainActor::shared().enter();
    const auto entry = std::dynamic_pointer_cast<const ZipFileInfo>(fileInfo);
    if (!entry)
        throw ZIPFileExtractorError::invalidFileInfo();
    const auto engine = m_zipUnpacker;
    for (int attempt = 0;; ++attempt) {
        auto operation = detail::wrappingEngineErrors<ZIPFileExtractorError>(engine->unpack(*entry, destination));
        const Path written = co_await std::move(operation);
        if (!written.isLocalDirectory())
            co_return written;
        // A folder is never a page: after the retries it is an error, not a result.
        if (attempt == kFolderRetries)
            throw ZIPFileExtractorError::extractError(UnpackError(std::make_exception_ptr(
                FilePacking::ZipError(FilePacking::ZipError::Case::UnableToExtractDataFromADirectory))));
        try {
            CoreFileSystem::SecureFileManager::default_().removeItem(written);
        } catch (...) {
            // The folder is tried again whatever its removal gave; the next round decides.
        }
    }
}

} // namespace ComicPageExtraction
