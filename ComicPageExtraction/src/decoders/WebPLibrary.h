#pragma once

#include <webp/decode.h>
#include <webp/demux.h>

namespace ComicPageExtraction::detail {

/// The functions of libwebp and libwebpdemux the decoder calls, from the libraries opened on
/// the first WebP page rather than linked: a process that never meets a WebP page (a
/// thumbnailer on a JPEG comic or a PNG picture) does not load them. The header's inline
/// helpers call the "Internal" entry points with the header's ABI version, as here.
struct WebPLibrary {
    decltype(&WebPGetFeaturesInternal) getFeaturesInternal;
    decltype(&WebPDecodeRGBAInto) decodeRGBAInto;
    decltype(&WebPInitDecoderConfigInternal) initDecoderConfigInternal;
    decltype(&WebPDecode) decodeWithConfig;
    decltype(&WebPDemuxInternal) demuxInternal;
    decltype(&WebPDemuxGetI) demuxGetI;
    decltype(&WebPDemuxDelete) demuxDelete;
    decltype(&WebPAnimDecoderOptionsInitInternal) animDecoderOptionsInitInternal;
    decltype(&WebPAnimDecoderNewInternal) animDecoderNewInternal;
    decltype(&WebPAnimDecoderGetInfo) animDecoderGetInfo;
    decltype(&WebPAnimDecoderHasMoreFrames) animDecoderHasMoreFrames;
    decltype(&WebPAnimDecoderGetNext) animDecoderGetNext;
    decltype(&WebPAnimDecoderDelete) animDecoderDelete;

    VP8StatusCode getFeatures(const uint8_t* data, size_t size, WebPBitstreamFeatures* features) const {
        return getFeaturesInternal(data, size, features, WEBP_DECODER_ABI_VERSION);
    }
    int initDecoderConfig(WebPDecoderConfig* config) const {
        return initDecoderConfigInternal(config, WEBP_DECODER_ABI_VERSION);
    }
    WebPDemuxer* demux(const WebPData* data) const {
        return demuxInternal(data, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
    }
    int animDecoderOptionsInit(WebPAnimDecoderOptions* options) const {
        return animDecoderOptionsInitInternal(options, WEBP_DEMUX_ABI_VERSION);
    }
    WebPAnimDecoder* animDecoderNew(const WebPData* data, const WebPAnimDecoderOptions* options) const {
        return animDecoderNewInternal(data, options, WEBP_DEMUX_ABI_VERSION);
    }

    /// The libraries, opened once per process and kept (thread-safe); null when one of them
    /// or of their functions is missing (a WebP page then cannot be decoded).
    static const WebPLibrary* shared();
};

} // namespace ComicPageExtraction::detail
