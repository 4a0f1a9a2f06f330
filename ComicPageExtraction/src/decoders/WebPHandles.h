#pragma once

#include <webp/demux.h>

#include <memory>

namespace ComicPageExtraction::detail {

// Owners of libwebp's demuxing and animation handles.
struct WebPDemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct WebPAnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

using WebPDemuxerPtr = std::unique_ptr<WebPDemuxer, WebPDemuxerDeleter>;
using WebPAnimDecoderPtr = std::unique_ptr<WebPAnimDecoder, WebPAnimDecoderDeleter>;

} // namespace ComicPageExtraction::detail
