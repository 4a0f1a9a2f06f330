#pragma once

#include "WebPLibrary.h"

#include <memory>

namespace ComicPageExtraction::detail {

// Owners of libwebp's demuxing and animation handles, released through the opened library.
struct WebPDemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPLibrary::shared()->demuxDelete(demuxer); }
};
struct WebPAnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPLibrary::shared()->animDecoderDelete(decoder); }
};

using WebPDemuxerPtr = std::unique_ptr<WebPDemuxer, WebPDemuxerDeleter>;
using WebPAnimDecoderPtr = std::unique_ptr<WebPAnimDecoder, WebPAnimDecoderDeleter>;

} // namespace ComicPageExtraction::detail
