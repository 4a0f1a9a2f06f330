/*
 * Maps comic extensions to archive families and opens a file with the extractor of a given family.
 * The two steps are separate: the opening function follows the format it is handed and does not
 * compare it with the path's extension.
 */
#include <ComicPageExtraction/CompressedFileFormat.h>

#include <ComicPageExtraction/LZMAFileExtractor.h>
#include <ComicPageExtraction/RARFileExtractor.h>
#include <ComicPageExtraction/ZIPFileExtractor.h>

#include <Platform/Concurrency/MainActor.h>

namespace ComicPageExtraction {

using ComicFileFormats::ComicExtension;

QString formatName(CompressedFileFormat format)
{
    switch (format) {
    case CompressedFileFormat::rar: return QStringLiteral("RAR");
    case CompressedFileFormat::zip: return QStringLiteral("ZIP");
    case CompressedFileFormat::lzma: break;
    }
    return QStringLiteral("LZMA");
}

QList<CompressedFileFormat> allCompressedFileFormats()
{
    return {CompressedFileFormat::rar, CompressedFileFormat::zip, CompressedFileFormat::lzma};
}

std::optional<CompressedFileFormat> compressedFileFormat(ComicExtension extension)
{
    switch (extension.value()) {
    case ComicExtension::CBR:
    case ComicExtension::RAR: return CompressedFileFormat::rar;
    case ComicExtension::CBZ:
    case ComicExtension::ZIP: return CompressedFileFormat::zip;
    case ComicExtension::sevenZ:
    case ComicExtension::CB7: return CompressedFileFormat::lzma;
    // These formats have no archive family here, so callers must be ready for an empty result.
    case ComicExtension::PDF:
    case ComicExtension::ePUB: break;
    }
    return std::nullopt;
}

Platform::Async<std::shared_ptr<CompressedFileExtractor>> extractor(CompressedFileFormat format, CoreFileSystem::Path path)
{
    co_await Platform::MainActor::shared().enter();
    switch (format) {
    case CompressedFileFormat::rar: {
        // A failure to open reaches the caller as thrown; no other family is tried from here.
        auto opening = RARFileExtractor::make(path);
        co_return co_await std::move(opening);
    }
    case CompressedFileFormat::zip: {
        auto opening = ZIPFileExtractor::make(path);
        co_return co_await std::move(opening);
    }
    // LZMA is opened after the switch, so every path through the function ends in a co_return.
    case CompressedFileFormat::lzma: break;
    }
    auto opening = LZMAFileExtractor::make(path);
    co_return co_await std::move(opening);
}

} // namespace ComicPageExtraction
