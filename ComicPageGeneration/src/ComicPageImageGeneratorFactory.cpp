#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/CompressedComicPageImageGenerator.h>
#include <ComicPageGeneration/RawImagePageGenerator.h>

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

// One attempt of the fallback: the generator of `format` for the file, or its failure.
Platform::Async<GeneratorPtr> buildGenerator(ComicExtension format, CoreFileSystem::Path path,
                                             CoreFileSystem::Path extractionFolder) {
    co_await Platform::MainActor::shared().enter();
    if (const auto archiveFormat = ComicPageExtraction::compressedFileFormat(format)) {
        auto extractor = co_await ComicPageExtraction::extractor(*archiveFormat, path);
        co_return std::make_shared<CompressedComicPageImageGenerator>(std::move(extractor), extractionFolder,
                                                                      CoreFileSystem::SecureFileManager::default_());
    }
    if (format == ComicExtension::PDF) {
        co_return detail::makePDFGenerator(path);
    }
    // EPUB books are not drawn by this build: the attempt fails so that the fallback goes on
    // (and a ".epub" file reports this error when nothing else opens it).
    throw ComicPageLoadError::unableToLoad();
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
