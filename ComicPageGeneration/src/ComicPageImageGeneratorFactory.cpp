#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/CompressedComicPageImageGenerator.h>
#include <ComicPageGeneration/EPUBImageGenerator.h>
#include <ComicPageGeneration/RawImagePageGenerator.h>

#include <ComicEPUBSupport/EPUBReaderForPageImages.h>
#include <ComicEPUBSupport/ePUBFileDecompressor.h>

#include "PDFGeneratorLibrary.h"

#include <ComicFileFormats/ComicExtension.h>
#include <ComicFileFormats/ComicPageImageSupportedExtension.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>
#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>
#include <Platform/Concurrency/MainActor.h>

#include <QUuid>

namespace ComicPageGeneration {

using ComicFileFormats::ComicExtension;
using GeneratorPtr = std::shared_ptr<ComicPageImageGenerator>;

namespace {

Platform::Async<GeneratorPtr> buildEPUBGenerator(CoreFileSystem::Path path, CoreFileSystem::Path extractionFolder) {
    auto reader = co_await ComicEPUBSupport::makeEPUBReader(path, extractionFolder);
    // Any ZIP opens as far as the reader goes; one that is not a book is left to the other
    // formats, as the archive it is.
    if (!co_await ComicEPUBSupport::holdsEPUBBook(reader->parser()->decompressor())) {
        throw ComicEPUBSupport::ePUBFileDecompressor::Error::invalidFormat();
    }
    co_await Platform::MainActor::shared().enter();
    co_return std::make_shared<EPUBImageGenerator>(std::move(reader));
}

// A ZIP archive that may be an EPUB book: it has the book's container or a "mimetype" entry.
// A book is read as a book whatever its name: its pictures in name order are not its pages,
// nor is the first one its cover.
bool mayBeEPUBBook(const ComicPageExtraction::CompressedFileExtractor& extractor) {
    if (extractor.format() != ComicPageExtraction::CompressedFileFormat::zip) {
        return false;
    }
    for (const FilePacking::AnyFileInfo& entry : extractor.contentInfo()) {
        const QString name = entry->archivePath();
        if (name == QStringLiteral("META-INF/container.xml") || name == QStringLiteral("mimetype")) {
            return true;
        }
    }
    return false;
}

// One attempt of the fallback: the generator of `format` for the file, or its failure.
Platform::Async<GeneratorPtr> buildGenerator(ComicExtension format, CoreFileSystem::Path path,
                                             CoreFileSystem::Path extractionFolder) {
    co_await Platform::MainActor::shared().enter();
    if (const auto archiveFormat = ComicPageExtraction::compressedFileFormat(format)) {
        auto extractor = co_await ComicPageExtraction::extractor(*archiveFormat, path);
        if (mayBeEPUBBook(*extractor)) {
            GeneratorPtr book;
            try {
                book = co_await buildEPUBGenerator(path, extractionFolder);
            } catch (const ComicEPUBSupport::DecompressorError& error) {
                // Not a book after all (its "mimetype" says otherwise): the archive it is.
                if (error.errorCase() != ComicEPUBSupport::DecompressorError::Case::invalidFormat) {
                    throw;
                }
            }
            if (book) {
                co_return book;
            }
            co_await Platform::MainActor::shared().enter();
        }
        co_return std::make_shared<CompressedComicPageImageGenerator>(std::move(extractor), extractionFolder,
                                                                      CoreFileSystem::SecureFileManager::default_());
    }
    if (format == ComicExtension::PDF) {
        co_return detail::makePDFGenerator(path);
    }
    co_return co_await buildEPUBGenerator(path, extractionFolder);
}

} // namespace

CoreFileSystem::Path ComicPageImageGeneratorFactory::temporaryExtractionContainerPath() {
    return CoreFileSystem::Path::temporaryFolder().appendingFolder(QStringLiteral("ComicPageImageGenerator"));
}

Platform::Async<GeneratorPtr> ComicPageImageGeneratorFactory::pageImageGenerator(CoreFileSystem::Path path) {
    co_await Platform::MainActor::shared().enter();
    const QString fileExtension = path.pathExtension().toLower();

    if (ComicFileFormats::ComicPageImageSupportedExtension::fromRawValue(fileExtension)) {
        co_return std::make_shared<RawImagePageGenerator>(path, CoreFileSystem::SecureFileManager::default_());
    }

    const CoreFileSystem::Path extractionFolder = temporaryExtractionContainerPath().appendingFolder(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    auto build = [path, extractionFolder](ComicExtension format) { return buildGenerator(format, path, extractionFolder); };

    std::exception_ptr failure;
    GeneratorPtr generator;
    try {
        generator = co_await ComicExtension::optimistic(fileExtension, build);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        CoreFileSystem::SecureFileManager::default_().removeItem(extractionFolder);
    } catch (const std::exception& error) {
        // The answer stands; the folder is only litter.
        static const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/ComicPageImageGeneratorFactory.cpp"),
                                            QStringLiteral("ComicPageImageGeneratorFactory"));
        logger.error(QStringLiteral("Unable to remove %s: %s"), extractionFolder.absolutePath(), error.what());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return generator;
}

} // namespace ComicPageGeneration
