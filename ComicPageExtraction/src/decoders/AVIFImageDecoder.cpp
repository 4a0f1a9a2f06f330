/*
 * Decodes an AVIF picture in two stages through a library object that may be absent. `readSize`
 * must succeed before `decode`, which lets a caller judge the size before pixels are allocated.
 * Without the library or a decoder, `readSize` gives nothing and `decode` a null image.
 */
#include "AVIFImageDecoder.h"

#include <Platform/ImageSource.h>

namespace ComicPageExtraction::detail {

AVIFImageDecoder::AVIFImageDecoder(const QByteArray& data)
    : m_data(data), m_library(mayBeAVIF(data) ? AVIFLibrary::shared() : nullptr)
    , m_decoder(m_library != nullptr ? m_library->decoderCreate() : nullptr) {}

std::optional<QSize> AVIFImageDecoder::readSize() {
    // libavif reads this memory in place, so the bytes of `m_data` must stay valid and unchanged
    // until `decode` is done.
    if (!m_decoder || m_data.isEmpty() ||
        m_library->decoderSetIOMemory(m_decoder.get(), reinterpret_cast<const uint8_t*>(m_data.constData()),
                               size_t(m_data.size())) != AVIF_RESULT_OK ||
        m_library->decoderParse(m_decoder.get()) != AVIF_RESULT_OK) {
        return std::nullopt;
    }
    m_parsed = true;
    return QSize(int(m_decoder->image->width), int(m_decoder->image->height));
}

QImage AVIFImageDecoder::decode() {
    // Each call advances the decoder by one frame, so the first call of `decode` yields the first
    // frame.
    if (!m_parsed || m_library->decoderNextImage(m_decoder.get()) != AVIF_RESULT_OK) {
        return {};
    }
    const avifImage* decoded = m_decoder->image;
    if (!Platform::isDecodableSize(decoded->width, decoded->height)) {
        return {};
    }
    // Both formats store four bytes per pixel in the same order, so the RGBA output set below fits
    // either; without alpha, Qt ignores the fourth byte.
    QImage image(int(decoded->width), int(decoded->height),
                 m_decoder->alphaPresent ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) {
        return {};
    }
    avifRGBImage rgb;
    m_library->rgbImageSetDefaults(&rgb, decoded);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = image.bits();
    // The row length comes from `QImage`, which may pad its rows.
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (m_library->imageYUVToRGB(decoded, &rgb) != AVIF_RESULT_OK) {
        return {};
    }
    return image;
}

} // namespace ComicPageExtraction::detail
