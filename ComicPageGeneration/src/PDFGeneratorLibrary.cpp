#include "PDFGeneratorLibrary.h"

#include <ComicPageGeneration/ComicPageLoadError.h>

#include <Fundrel/Logger.h>

#include <dlfcn.h>

namespace ComicPageGeneration::detail {

namespace {

using MakeGenerator = void(const CoreFileSystem::Path*, std::shared_ptr<ComicPageImageGenerator>*);

MakeGenerator* load() {
    // Found through the search path of the library or program that holds the factory (its
    // run path in the build, the system's library folders once installed).
    void* handle = ::dlopen(COMIC_PAGE_GENERATION_PDF_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    void* symbol = handle != nullptr ? ::dlsym(handle, "comicPageGenerationMakePDFGenerator") : nullptr;
    if (symbol == nullptr) {
        const char* reason = ::dlerror();
        const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/ComicPageImageGeneratorFactory.cpp"),
                                     QStringLiteral("ComicPageImageGeneratorFactory"));
        logger.error(QStringLiteral("Unable to open the PDF generator: %s"),
                     QString::fromLocal8Bit(reason != nullptr ? reason : "missing"));
        return nullptr;
    }
    return reinterpret_cast<MakeGenerator*>(symbol);
}

} // namespace

std::shared_ptr<ComicPageImageGenerator> makePDFGenerator(const CoreFileSystem::Path& path) {
    static MakeGenerator* const make = load();
    if (make == nullptr) {
        throw ComicPageLoadError::unableToLoad();
    }
    std::shared_ptr<ComicPageImageGenerator> generator;
    make(&path, &generator);
    return generator;
}

} // namespace ComicPageGeneration::detail
