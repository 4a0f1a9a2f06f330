#include "AVIFImageDecoder.h"

#include <Platform/ImageSource.h>

namespace ComicPageExtraction::detail {

AVIFImageDecoder::AVIFImageDecoder(const QByteArray& data) : m_data(data), m_decoder(avifDecoderCreate()) {}

std::optional<QSize> AVIFImageDecoder::readSize() {
    if (!m_decoder || m_data.isEmpty() ||
        avifDecoderSetIOMemory(m_decoder.get(), reinterpret_cast<const uint8_t*>(m_data.constData()),
                               size_t(m_data.size())) != AVIF_RESULT_OK ||
        avifDecoderParse(m_decoder.get()) != AVIF_RESULT_OK) {
        return std::nullopt;
    }
    m_parsed = true;
    return QSize(int(m_decoder->image->width), int(m_decoder->image->height));
}

QImage AVIFImageDecoder::decode() {
    if (!m_parsed || avifDecoderNextImage(m_decoder.get()) != AVIF_RESULT_OK) {
        return {};
    }
    const avifImage* decoded = m_decoder->image;
    if (!Platform::isDecodableSize(decoded->width, decoded->height)) {
        return {};
    }
    QImage image(int(decoded->width), int(decoded->height),
                 m_decoder->alphaPresent ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) {
        return {};
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoded);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avifImageYUVToRGB(decoded, &rgb) != AVIF_RESULT_OK) {
        return {};
    }
    return image;
}

} // namespace ComicPageExtraction::detail
