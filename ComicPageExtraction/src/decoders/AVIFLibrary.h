#pragma once

#include <QByteArray>

#include <avif/avif.h>

namespace ComicPageExtraction::detail {

/// The functions of libavif the decoder calls, from the library opened on the first AVIF
/// page: libavif brings its AV1 codecs and their allocators, which a process that never
/// meets an AVIF page (a thumbnailer on a JPEG comic) should not load.
struct AVIFLibrary {
    decltype(&avifDecoderCreate) decoderCreate;
    decltype(&avifDecoderDestroy) decoderDestroy;
    decltype(&avifDecoderSetIOMemory) decoderSetIOMemory;
    decltype(&avifDecoderParse) decoderParse;
    decltype(&avifDecoderNextImage) decoderNextImage;
    decltype(&avifRGBImageSetDefaults) rgbImageSetDefaults;
    decltype(&avifImageYUVToRGB) imageYUVToRGB;

    /// The library, opened once per process and kept (thread-safe); null when it or one of
    /// its functions is missing (AVIF pages then go to the system's decoders).
    static const AVIFLibrary* shared();
};

/// Whether the data begin like an ISO media file (a "ftyp" box first), the only data
/// libavif's size reader accepts: anything else is passed over without opening libavif.
bool mayBeAVIF(const QByteArray& data);

} // namespace ComicPageExtraction::detail
