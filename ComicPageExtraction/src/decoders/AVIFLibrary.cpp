/*
 * Opens libavif at run time on first use and gathers its entry points into one table that the
 * whole process shares. The table is handed out only when each listed symbol was found, so callers
 * test one pointer and not every function.
 */
#include "AVIFLibrary.h"

#include "LibrarySymbol.h"

#include <memory>

#include <dlfcn.h>

namespace ComicPageExtraction::detail {

namespace {

std::unique_ptr<AVIFLibrary> load() {
    // Never closed: decoders made from it may live until the process ends.
    void* handle = ::dlopen(COMIC_PAGE_EXTRACTION_LIBAVIF_NAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    auto avif = std::make_unique<AVIFLibrary>();
    // The chain stops at the first missing symbol; the partly filled table is then freed and null
    // returned.
    const bool complete = resolveSymbol(handle, avif->decoderCreate, "avifDecoderCreate") &&
                          resolveSymbol(handle, avif->decoderDestroy, "avifDecoderDestroy") &&
                          resolveSymbol(handle, avif->decoderSetIOMemory, "avifDecoderSetIOMemory") &&
                          resolveSymbol(handle, avif->decoderParse, "avifDecoderParse") &&
                          resolveSymbol(handle, avif->decoderNextImage, "avifDecoderNextImage") &&
                          resolveSymbol(handle, avif->rgbImageSetDefaults, "avifRGBImageSetDefaults") &&
                          resolveSymbol(handle, avif->imageYUVToRGB, "avifImageYUVToRGB");
    return complete ? std::move(avif) : nullptr;
}

} // namespace

const AVIFLibrary* AVIFLibrary::shared() {
    // A failed load is kept as well: null stays the answer and dlopen is not tried again.
    static const std::unique_ptr<AVIFLibrary> library = load();
    return library.get();
}

bool mayBeAVIF(const QByteArray& data) {
    return data.size() >= 12 && data.mid(4, 4) == QByteArrayLiteral("ftyp");
}

} // namespace ComicPageExtraction::detail
