#include "PDFGeneratorLibrary.h"

#include <ComicPageGeneration/ComicPageLoadError.h>

#include <Fundrel/Logger.h>

#include <QByteArray>
#include <QList>

#include <dlfcn.h>

namespace ComicPageGeneration::detail {

namespace {

using MakeGenerator = void(const CoreFileSystem::Path*, std::shared_ptr<ComicPageImageGenerator>*);

// Where the library may lie: beside the object that holds this code (the extension's library,
// or a program linked with the module), in the "lib" folder beside a program's "bin", and
// last wherever the dynamic loader finds it. The loader's own search is not enough: it
// follows the run path of the object that calls dlopen, which is not this one when a
// sanitizer's runtime wraps dlopen.
QList<QByteArray> candidatePaths() {
    const QByteArray name = COMIC_PAGE_GENERATION_PDF_LIBRARY;
    QList<QByteArray> paths;
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&candidatePaths), &info) != 0 && info.dli_fname != nullptr) {
        const QByteArray self = info.dli_fname;
        const qsizetype slash = self.lastIndexOf('/');
        if (slash >= 0) {
            const QByteArray folder = self.left(slash);
            paths << folder + '/' + name << folder + "/../lib/" + name;
        }
    }
    paths << name;
    return paths;
}

MakeGenerator* load() {
    void* handle = nullptr;
    for (const QByteArray& path : candidatePaths()) {
        handle = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (handle != nullptr) {
            break;
        }
    }
    void* symbol = handle != nullptr ? ::dlsym(handle, "comicPageGenerationMakePDFGenerator") : nullptr;
    if (symbol == nullptr) {
        // Reported by the attempt's error; the reason is for the debug log.
        const char* reason = ::dlerror();
        const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/ComicPageImageGeneratorFactory.cpp"),
                                     QStringLiteral("ComicPageImageGeneratorFactory"));
        logger.debug(QStringLiteral("Unable to open the PDF generator: %s"),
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
