/*
 * Opens libwebp and libwebpdemux at run time and resolves the decoder's entry points into one
 * table shared by the process. The table is complete or absent: with either library or any listed
 * symbol missing, callers get null and need no check for each function.
 */
#include "WebPLibrary.h"

#include "LibrarySymbol.h"

#include <memory>

#include <dlfcn.h>

namespace ComicPageExtraction::detail {

namespace {

std::unique_ptr<WebPLibrary> load() {
    // Never closed: decoders made from them may live until the process ends.
    void* decoding = ::dlopen(COMIC_PAGE_EXTRACTION_LIBWEBP_NAME, RTLD_NOW | RTLD_LOCAL);
    void* demuxing = ::dlopen(COMIC_PAGE_EXTRACTION_LIBWEBPDEMUX_NAME, RTLD_NOW | RTLD_LOCAL);
    // Both are required even for a still picture, whose functions come from the first library
    // alone.
    if (decoding == nullptr || demuxing == nullptr) {
        return nullptr;
    }
    auto webp = std::make_unique<WebPLibrary>();
    // Each symbol is looked up in the library that exports it: header reading and still decoding
    // in the first, demuxing and animation in the second. The first failure ends the chain.
    const bool complete = resolveSymbol(decoding, webp->getFeaturesInternal, "WebPGetFeaturesInternal") &&
                          resolveSymbol(decoding, webp->decodeRGBAInto, "WebPDecodeRGBAInto") &&
                          resolveSymbol(decoding, webp->initDecoderConfigInternal, "WebPInitDecoderConfigInternal") &&
                          resolveSymbol(decoding, webp->decodeWithConfig, "WebPDecode") &&
                          resolveSymbol(demuxing, webp->demuxInternal, "WebPDemuxInternal") &&
                          resolveSymbol(demuxing, webp->demuxGetI, "WebPDemuxGetI") &&
                          resolveSymbol(demuxing, webp->demuxDelete, "WebPDemuxDelete") &&
                          resolveSymbol(demuxing, webp->animDecoderOptionsInitInternal, "WebPAnimDecoderOptionsInitInternal") &&
                          resolveSymbol(demuxing, webp->animDecoderNewInternal, "WebPAnimDecoderNewInternal") &&
                          resolveSymbol(demuxing, webp->animDecoderGetInfo, "WebPAnimDecoderGetInfo") &&
                          resolveSymbol(demuxing, webp->animDecoderHasMoreFrames, "WebPAnimDecoderHasMoreFrames") &&
                          resolveSymbol(demuxing, webp->animDecoderGetNext, "WebPAnimDecoderGetNext") &&
                          resolveSymbol(demuxing, webp->animDecoderDelete, "WebPAnimDecoderDelete");
    return complete ? std::move(webp) : nullptr;
}

} // namespace

const WebPLibrary* WebPLibrary::shared() {
    // Initialised once, even when several threads arrive together; a null result is kept and not
    // retried.
    static const std::unique_ptr<WebPLibrary> library = load();
    return library.get();
}

} // namespace ComicPageExtraction::detail
