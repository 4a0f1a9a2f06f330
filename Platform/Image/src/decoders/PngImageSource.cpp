#include "PngImageSource.h"

#include <QColorSpace>
#include <QImage>

#include <climits>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace Platform::detail {

namespace {

// Where libpng reads from: the encoded data in memory.
struct Input {
    const uchar* data;
    size_t size;
    size_t offset;
};

void readInput(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (length > input->size - input->offset) {
        png_error(png, "cut short");
    }
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

// A fatal error jumps back to the decoding function (libpng's own jump buffer).
[[noreturn]] void failDecoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings about damaged ancillary chunks are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    QColorSpace colorSpace; // from an embedded ICC profile or an sRGB chunk, as Qt's reader
};

// Reads the header (and, for a header-only read, stops there); with `image`, decodes the
// whole picture into it, allocated once the size is known. False on a fatal error.
bool readPng(const QByteArray& data, Header& header, QImage* image) {
    Input input{reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecoding, ignoreWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The sides are checked against our own pixel limit, not libpng's smaller default.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(png, &input, readInput);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileLength) != 0 && profile != nullptr) {
        header.colorSpace = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength)));
    } else if (png_get_valid(png, info, PNG_INFO_sRGB) != 0) {
        header.colorSpace = QColorSpace(QColorSpace::SRgb);
    }
    if (image == nullptr || !isDecodableSize(header.width, header.height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return image == nullptr;
    }

    const int colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every layout becomes 8-bit BGRA in memory, which is Qt's 32-bit layout on this
    // little-endian machine.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(header.width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    *image = QImage(int(header.width), int(header.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image->isNull()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < header.height; ++y) {
            png_read_row(png, bits + qsizetype(y) * stride, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (header.colorSpace.isValid()) {
        image->setColorSpace(header.colorSpace);
    }
    return true;
}

} // namespace

bool PngImageSource::recognises(const QByteArray& data) {
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

std::unique_ptr<ImageSource> PngImageSource::open(const QByteArray& data) {
    Header header;
    if (!readPng(data, header, nullptr) || header.width > uint(INT_MAX) ||
        header.height > uint(INT_MAX)) {
        return nullptr;
    }
    std::unique_ptr<PngImageSource> source(new PngImageSource);
    source->m_data = data;
    source->m_size = QSize(int(header.width), int(header.height));
    return source;
}

std::optional<ImageFrame> PngImageSource::frame(int index) {
    if (index != 0 || !isDecodableSize(m_size.width(), m_size.height())) {
        return std::nullopt;
    }
    Header header;
    QImage image;
    if (!readPng(m_data, header, &image) || image.isNull()) {
        return std::nullopt;
    }
    return ImageFrame{image, 0};
}

} // namespace Platform::detail
