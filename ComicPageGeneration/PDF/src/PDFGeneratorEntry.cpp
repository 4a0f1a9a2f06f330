#include <ComicPageGeneration/PDFPageImageGenerator.h>

// The one symbol the generator factory looks up in this library: the PDF generator of the
// file, built as `PDFPageImageGenerator::with(path:)` does; its errors pass through.
extern "C" __attribute__((visibility("default"))) void
comicPageGenerationMakePDFGenerator(const CoreFileSystem::Path* path,
                                    std::shared_ptr<ComicPageGeneration::ComicPageImageGenerator>* generator) {
    *generator = ComicPageGeneration::PDFPageImageGenerator::with(*path);
}
