#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "AVIFLibrary.h"

#include <memory>
#include <optional>

namespace ComicPageExtraction::detail {

/// libavif's decoder for one AVIF file: first its size reader (the container's header), then
/// the whole first image at full size. Used by one thread at a time; reads the data in place,
/// so the data outlive the decoder.
class AVIFImageDecoder {
public:
    explicit AVIFImageDecoder(const QByteArray& data);

    /// Parses the container; the image's pixel size, or nothing when libavif cannot parse it
    /// (not AVIF, damaged, or larger than libavif's own limits) or is not installed.
    std::optional<QSize> readSize();
    /// Decodes the image after a successful `readSize()`; a null image when libavif fails.
    QImage decode();

private:
    struct Deleter {
        void operator()(avifDecoder* decoder) const { AVIFLibrary::shared()->decoderDestroy(decoder); }
    };

    QByteArray m_data;
    const AVIFLibrary* m_library;
    std::unique_ptr<avifDecoder, Deleter> m_decoder;
    bool m_parsed = false;
};

} // namespace ComicPageExtraction::detail
