/*
 * Decodes the primary picture of a HEIF file through libheif. open() reads the file's structure
 * and the picture's size, and frame() later decodes the pixels and copies them into a QImage. The
 * context and the primary handle stay with the source between the two calls.
 */
#include "HeifImageSource.h"

#include <cstring>

namespace Platform::detail {

bool HeifImageSource::recognises(const QByteArray& data) {
    // A HEIF file begins with an ISO file-type box: other data never open the library.
    if (data.size() < 12 || data.mid(4, 4) != "ftyp") {
        return false;
    }
    // Null when the library is not available; the data then count as not recognised.
    const HeifLibrary* heif = HeifLibrary::shared();
    if (heif == nullptr) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // At most the first 64 bytes are shown to libheif, which answers yes only for a type it can
    // decode.
    return heif->check_filetype(bytes, int(std::min<qsizetype>(data.size(), 64))) ==
           heif_filetype_yes_supported;
}

std::unique_ptr<ImageSource> HeifImageSource::open(const QByteArray& data) {
    const HeifLibrary* heif = HeifLibrary::shared();
    if (heif == nullptr) {
        return nullptr;
    }
    std::unique_ptr<HeifImageSource> source(new HeifImageSource);
    // The context reads these bytes in place, so the source keeps them for as long as it uses the
    // context, and they must not be modified or replaced.
    source->m_data = data;
    source->m_context.reset(heif->context_alloc());
    if (!source->m_context) {
        return nullptr;
    }
    // libheif's own guard on a side, besides ours on the area.
    heif->context_set_maximum_image_size_limit(source->m_context.get(), 32768);
    if (heif->context_read_from_memory_without_copy(source->m_context.get(), source->m_data.constData(),
                                                   size_t(source->m_data.size()), nullptr)
            .code != heif_error_Ok) {
        return nullptr;
    }
    heif_image_handle* primary = nullptr;
    if (heif->context_get_primary_image_handle(source->m_context.get(), &primary).code != heif_error_Ok) {
        return nullptr;
    }
    // From here the source releases the handle; the raw pointer stays usable for the two calls
    // below.
    source->m_primary.reset(primary);
    source->m_size = QSize(heif->image_handle_get_width(primary), heif->image_handle_get_height(primary));
    return source;
}

std::optional<ImageFrame> HeifImageSource::frame(int index) {
    if (index != 0 || !isDecodableSize(m_size.width(), m_size.height())) {
        return std::nullopt;
    }
    const HeifLibrary* heif = HeifLibrary::shared();
    const bool alpha = heif->image_handle_has_alpha_channel(m_primary.get());
    heif_image* decoded = nullptr;
    if (heif->decode_image(m_primary.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok) {
        return std::nullopt;
    }
    // Owned before the checks below, so that each early return releases the decoded picture.
    const HeifImagePtr image(decoded);
    const int width = heif->image_get_width(decoded, heif_channel_interleaved);
    const int height = heif->image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif->image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // The decoded picture's own sides are checked again, since they size the allocation and the
    // copy, not those read in open().
    if (!pixels || !isDecodableSize(width, height)) {
        return std::nullopt;
    }
    QImage result(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (result.isNull()) {
        return std::nullopt;
    }
    // Rows are copied one at a time because the two sides may pad them differently: 5 RGB pixels
    // take 15 bytes, while QImage aligns its rows to 4 bytes and uses 16.
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.scanLine(y), pixels + size_t(y) * size_t(stride), rowBytes);
    }
    return ImageFrame{result, 0};
}

} // namespace Platform::detail
