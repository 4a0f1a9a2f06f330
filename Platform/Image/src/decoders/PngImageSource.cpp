#include "PngImageSource.h"

#include <QColorSpace>
#include <QImage>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <vector>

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
    size_t rowBytes = 0; // as stored, before any transformation
    bool interlaced = false;
    bool alpha = false; // an alpha channel or a transparent colour
    QColorSpace colorSpace; // from an embedded ICC profile or an sRGB chunk, as Qt's reader
};

// Sums of the 8-bit BGR(A) samples of `divisor` × `divisor` blocks of a row band: colours are
// weighted by their alpha, so that a transparent pixel's colour does not bleed into its
// block. Every pixel of the picture passes through `add`, which is kept to plain additions
// for an opaque picture (read as BGR, 3 bytes a pixel).
// The sums live in the caller's vector (a libpng error jumps past this frame's destructors).
struct BlockSums {
    BlockSums(std::vector<quint32>& sums, int blocks, int divisor, bool alpha) : sums(sums), divisor(divisor), alpha(alpha) {
        sums.assign(size_t(blocks) * 4, 0);
    }
    std::vector<quint32>& sums; // 255 × 255 × 64 × 64 still fits
    int divisor;
    bool alpha;

    void add(const uchar* row) {
        if (alpha) {
            addRow<true>(row);
        } else {
            addRow<false>(row);
        }
    }

    template <bool withAlpha>
    void addRow(const uchar* row) {
        constexpr int bytes = withAlpha ? 4 : 3;
        quint32* sum = sums.data();
        quint32* const end = sum + sums.size();
        for (; sum != end; sum += 4) {
            quint32 b = 0, g = 0, r = 0, a = 0;
            for (int i = 0; i < divisor; ++i, row += bytes) {
                if constexpr (withAlpha) {
                    const quint32 weight = row[3];
                    b += row[0] * weight;
                    g += row[1] * weight;
                    r += row[2] * weight;
                    a += weight;
                } else {
                    b += row[0];
                    g += row[1];
                    r += row[2];
                }
            }
            sum[0] += b;
            sum[1] += g;
            sum[2] += r;
            sum[3] += a;
        }
    }

    // One line of the reduced picture (premultiplied when there is alpha); the sums start over.
    void write(uchar* out) {
        const quint32 n = quint32(divisor) * quint32(divisor);
        const quint32 colourDivisor = alpha ? 255 * n : n;
        for (size_t i = 0; i < sums.size(); i += 4, out += 4) {
            for (size_t c = 0; c < 3; ++c) {
                out[c] = uchar((sums[i + c] + colourDivisor / 2) / colourDivisor);
            }
            out[3] = alpha ? uchar((sums[i + 3] + n / 2) / n) : 0xff;
        }
        std::fill(sums.begin(), sums.end(), 0);
    }
};

// What a reduced read allocates, owned outside the function that libpng jumps back into on
// an error, so that it is freed whatever happens.
struct ReductionBuffers {
    std::vector<uchar> row;
    std::vector<quint32> sums;
};

// Reads the header (and, for a header-only read, stops there); with `image`, decodes the
// picture into it, allocated once the size is known, with its sides divided by `askedDivisor`
// (rounded down) by averaging blocks of pixels as the rows arrive, so that only one row of
// the full picture is ever held. An interlaced picture, whose rows arrive in several passes,
// is read whole. False on a fatal error.
bool readPngInto(const QByteArray& data, Header& header, QImage* image, int askedDivisor, ReductionBuffers& buffers) {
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
    header.rowBytes = png_get_rowbytes(png, info);
    header.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    header.alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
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

    const bool alpha = header.alpha;
    // Every layout becomes 8-bit BGRA in memory, which is Qt's 32-bit layout on this
    // little-endian machine; an opaque picture read reduced stays BGR, which its sums read.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    const bool reducible = passes == 1 && askedDivisor > 1 && header.width / uint(askedDivisor) > 0 &&
                           header.height / uint(askedDivisor) > 0;
    const int divisor = reducible ? askedDivisor : 1;
    if (!alpha && divisor == 1) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    if (divisor > 1) {
        // The checksum of the inflated rows (a tenth of the work) is not computed: a read this
        // small gives its averages of whatever rows inflate, as a cut file gives the rows it has.
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(header.width) * (alpha || divisor == 1 ? 4 : 3)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (divisor == 1) {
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
    } else {
        const int width = int(header.width / uint(divisor));
        const int height = int(header.height / uint(divisor));
        *image = QImage(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image->isNull()) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        buffers.row.resize(png_get_rowbytes(png, info));
        BlockSums sums(buffers.sums, width, divisor, alpha);
        // The rows past the last whole band are not read: the reduced sides are rounded down.
        for (int y = 0; y < height * divisor; ++y) {
            png_read_row(png, buffers.row.data(), nullptr);
            sums.add(buffers.row.data());
            if ((y + 1) % divisor == 0) {
                sums.write(image->scanLine(y / divisor));
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (header.colorSpace.isValid()) {
        image->setColorSpace(header.colorSpace);
    }
    return true;
}

bool readPng(const QByteArray& data, Header& header, QImage* image, int divisor = 1) {
    ReductionBuffers buffers;
    return readPngInto(data, header, image, divisor, buffers);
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
    source->m_interlaced = header.interlaced;
    return source;
}

std::optional<ReducedReadCost> PngImageSource::reducedReadCost(const QByteArray& data) {
    Header header;
    if (!readPng(data, header, nullptr)) {
        return std::nullopt;
    }
    ReducedReadCost cost;
    // Each row is inflated with its filter byte (the passes of an interlaced picture add a
    // few more; they are read whole anyway).
    cost.inflatedBytes = qint64(header.height) * (qint64(header.rowBytes) + 1);
    if (header.interlaced) {
        cost.heldBytes = qint64(header.width) * header.height * 4;
    }
    // Every pixel is expanded before it is averaged: a row of a few bits a pixel inflates to
    // little and costs as much as any other.
    cost.expandedBytes = qint64(header.width) * header.height * (header.alpha || header.interlaced ? 4 : 3);
    return cost;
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

QSize PngImageSource::reducedSize(QSize fittingSize) const {
    const int divisor = m_interlaced ? 1 : reductionDivisor(m_size, fittingSize, maximumDivisor);
    return QSize(m_size.width() / divisor, m_size.height() / divisor);
}

std::optional<ImageFrame> PngImageSource::reducedFrame(QSize fittingSize) {
    if (!isDecodableSize(m_size.width(), m_size.height())) {
        return std::nullopt;
    }
    Header header;
    QImage image;
    if (!readPng(m_data, header, &image, reductionDivisor(m_size, fittingSize, maximumDivisor)) || image.isNull()) {
        return std::nullopt;
    }
    return ImageFrame{image, 0};
}

} // namespace Platform::detail
