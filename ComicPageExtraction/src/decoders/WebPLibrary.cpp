#include "WebPLibrary.h"

#include <memory>

#include <dlfcn.h>

namespace ComicPageExtraction::detail {

namespace {

template <class Function>
bool resolve(void* handle, Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(::dlsym(handle, name));
    return function != nullptr;
}

std::unique_ptr<WebPLibrary> load() {
    // Never closed: decoders made from them may live until the process ends.
    void* decoding = ::dlopen(COMIC_PAGE_EXTRACTION_LIBWEBP_NAME, RTLD_NOW | RTLD_LOCAL);
    void* demuxing = ::dlopen(COMIC_PAGE_EXTRACTION_LIBWEBPDEMUX_NAME, RTLD_NOW | RTLD_LOCAL);
    if (decoding == nullptr || demuxing == nullptr) {
        return nullptr;
    }
    auto webp = std::make_unique<WebPLibrary>();
    const bool complete = resolve(decoding, webp->getFeaturesInternal, "WebPGetFeaturesInternal") &&
                          resolve(decoding, webp->decodeRGBAInto, "WebPDecodeRGBAInto") &&
                          resolve(demuxing, webp->demuxInternal, "WebPDemuxInternal") &&
                          resolve(demuxing, webp->demuxGetI, "WebPDemuxGetI") &&
                          resolve(demuxing, webp->demuxDelete, "WebPDemuxDelete") &&
                          resolve(demuxing, webp->animDecoderOptionsInitInternal, "WebPAnimDecoderOptionsInitInternal") &&
                          resolve(demuxing, webp->animDecoderNewInternal, "WebPAnimDecoderNewInternal") &&
                          resolve(demuxing, webp->animDecoderGetInfo, "WebPAnimDecoderGetInfo") &&
                          resolve(demuxing, webp->animDecoderHasMoreFrames, "WebPAnimDecoderHasMoreFrames") &&
                          resolve(demuxing, webp->animDecoderGetNext, "WebPAnimDecoderGetNext") &&
                          resolve(demuxing, webp->animDecoderDelete, "WebPAnimDecoderDelete");
    return complete ? std::move(webp) : nullptr;
}

} // namespace

const WebPLibrary* WebPLibrary::shared() {
    static const std::unique_ptr<WebPLibrary> library = load();
    return library.get();
}

} // namespace ComicPageExtraction::detail
