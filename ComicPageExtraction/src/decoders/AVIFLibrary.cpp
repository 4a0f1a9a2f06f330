#include "AVIFLibrary.h"

#include <memory>

#include <dlfcn.h>

namespace ComicPageExtraction::detail {

namespace {

template <class Function>
bool resolve(void* handle, Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(::dlsym(handle, name));
    return function != nullptr;
}

std::unique_ptr<AVIFLibrary> load() {
    // Never closed: decoders made from it may live until the process ends.
    void* handle = ::dlopen(COMIC_PAGE_EXTRACTION_LIBAVIF_NAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    auto avif = std::make_unique<AVIFLibrary>();
    const bool complete = resolve(handle, avif->decoderCreate, "avifDecoderCreate") &&
                          resolve(handle, avif->decoderDestroy, "avifDecoderDestroy") &&
                          resolve(handle, avif->decoderSetIOMemory, "avifDecoderSetIOMemory") &&
                          resolve(handle, avif->decoderParse, "avifDecoderParse") &&
                          resolve(handle, avif->decoderNextImage, "avifDecoderNextImage") &&
                          resolve(handle, avif->rgbImageSetDefaults, "avifRGBImageSetDefaults") &&
                          resolve(handle, avif->imageYUVToRGB, "avifImageYUVToRGB");
    return complete ? std::move(avif) : nullptr;
}

} // namespace

const AVIFLibrary* AVIFLibrary::shared() {
    static const std::unique_ptr<AVIFLibrary> library = load();
    return library.get();
}

bool mayBeAVIF(const QByteArray& data) {
    return data.size() >= 12 && data.mid(4, 4) == QByteArrayLiteral("ftyp");
}

} // namespace ComicPageExtraction::detail
