#include "JpegImageSource.h"

#include <QColorSpace>
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace Platform::detail {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decoding function, whose frame holds nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void failDecoding(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings about damaged data (a cut file is decoded as far as it goes) are not printed.
void ignoreMessage(j_common_ptr) {}

// Ends a decode whose scans pass the limit, at the first scan over it: libjpeg's own count as
// it reads, should the count from the markers ever miss a scan that libjpeg finds.
void stopPastScanLimit(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > ImageSource::maximumScanCount) {
        info->err->error_exit(info);
    }
}

// The orientation an Exif block asks for: 1 (none) when there is no Exif block or no
// orientation entry; 0 when the block cannot be read.
int exifOrientation(const jpeg_saved_marker_ptr marker) {
    const JOCTET* data = marker->data;
    const unsigned length = marker->data_length;
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return 1;
    }
    const JOCTET* tiff = data + 6;
    const unsigned size = length - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
        return 0;
    }
    auto read16 = [&](unsigned at) -> unsigned {
        return little ? unsigned(tiff[at]) | unsigned(tiff[at + 1]) << 8 : unsigned(tiff[at]) << 8 | unsigned(tiff[at + 1]);
    };
    auto read32 = [&](unsigned at) -> unsigned { return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2); };
    const unsigned directory = read32(4);
    if (directory > size - 2) {
        return 0;
    }
    const unsigned entries = read16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const unsigned entry = directory + 2 + i * 12;
        if (entry > size - 12) {
            return 0;
        }
        if (read16(entry) == 0x0112) {
            return int(read16(entry + 8));
        }
    }
    return 1;
}

// True when the header shows a picture this decoder takes: its colours need no conversion
// beyond libjpeg's own, and it carries no orientation for Qt to apply.
bool isPlain(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        return false;
    }
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && exifOrientation(marker) != 1) {
            return false;
        }
    }
    return true;
}

struct Header {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    bool grey = false;
    bool plain = false;
    // What a decoder reading the picture in several scans holds whatever the output's scale.
    qint64 coefficientBytes = 0;
    QByteArray profile; // the embedded colour profile (ICC), reassembled from its markers
};

// Reads the header only. False when libjpeg cannot.
bool readHeader(const QByteArray& data, Header& header) {
    jpeg_decompress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = failDecoding;
    error.manager.output_message = ignoreMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (read) {
        header.width = info.image_width;
        header.height = info.image_height;
        header.grey = info.jpeg_color_space == JCS_GRAYSCALE;
        header.plain = isPlain(info);
        // A picture stored in several scans (progressive, or one component a scan) is
        // refined scan after scan, so libjpeg keeps every DCT coefficient of it: 64 of 2
        // bytes a block, the blocks of each component rounded up to its sampling factors.
        if (info.progressive_mode || info.comps_in_scan < info.num_components) {
            for (int c = 0; c < info.num_components; ++c) {
                const jpeg_component_info& component = info.comp_info[c];
                auto roundedUp = [](qint64 blocks, qint64 factor) { return (blocks + factor - 1) / factor * factor; };
                header.coefficientBytes += roundedUp(component.width_in_blocks, component.h_samp_factor) *
                                           roundedUp(component.height_in_blocks, component.v_samp_factor) *
                                           qint64(DCTSIZE2 * sizeof(JCOEF));
            }
        }
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        if (jpeg_read_icc_profile(&info, &profile, &length) && profile != nullptr) {
            header.profile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
        }
        std::free(profile);
    }
    jpeg_destroy_decompress(&info);
    return read;
}

// Decodes at 1/divisor of the sides into `image`, which this allocates once the output size
// is known. False on a fatal error; a cut picture is decoded as far as it goes.
bool decodeInto(const QByteArray& data, int divisor, bool grey, QImage& image) {
    jpeg_decompress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = failDecoding;
    error.manager.output_message = ignoreMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = stopPastScanLimit;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = unsigned(divisor);
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    info.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&info);
    if (!isDecodableSize(info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bits + qsizetype(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// How the scans are counted: as libjpeg reads the markers. A segment that libjpeg reads (the
// frame and scan headers, tables, application data, comments) is skipped by its length; the
// scan's data that follow are skipped up to the next 0xFF that starts a marker (0xFF 0x00 is
// a stuffed data byte, further 0xFF bytes are fill); restart markers, and the codes libjpeg
// does not know (which end its read, or which it steps over while looking for a restart),
// have no length. A count is never below libjpeg's, however damaged the data.
int JpegImageSource::scanCount(const QByteArray& data, int limit) {
    const auto* const bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    int scans = 0;
    qsizetype at = 2; // past the start of image
    while (at < size && scans <= limit) {
        const void* found = std::memchr(bytes + at, 0xff, size_t(size - at));
        if (found == nullptr) {
            break;
        }
        at = static_cast<const uchar*>(found) - bytes;
        while (at < size && bytes[at] == 0xff) {
            ++at;
        }
        if (at >= size) {
            break;
        }
        const uchar code = bytes[at++];
        if (code == 0xd9) { // end of image
            break;
        }
        const bool segment = (code >= 0xc0 && code <= 0xcf) || (code >= 0xda && code <= 0xdf) ||
                             (code >= 0xe0 && code <= 0xef) || code == 0xfe;
        if (!segment) {
            continue;
        }
        if (code == 0xda) {
            ++scans;
        }
        if (size - at < 2) {
            break;
        }
        // The length counts its own two bytes; a shorter one is an error to libjpeg.
        at += std::max(2, bytes[at] << 8 | bytes[at + 1]);
    }
    return scans;
}

bool JpegImageSource::recognises(const QByteArray& data) {
    // libjpeg wants the start of image first and nothing else: what comes before the next
    // marker it skips with a warning.
    return data.startsWith("\xff\xd8");
}

std::unique_ptr<ImageSource> JpegImageSource::open(const QByteArray& data) {
    Header header;
    if (!readHeader(data, header) || !header.plain) {
        return nullptr;
    }
    std::unique_ptr<JpegImageSource> source(new JpegImageSource);
    source->m_data = data;
    // libjpeg's sides are at most 65500.
    source->m_size = QSize(int(header.width), int(header.height));
    source->m_grey = header.grey;
    // Kept with the pixels, as Qt's reader keeps it.
    if (!header.profile.isEmpty()) {
        source->m_colorSpace = QColorSpace::fromIccProfile(header.profile);
    }
    return source;
}

std::optional<ReducedReadCost> JpegImageSource::reducedReadCost(const QByteArray& data) {
    Header header;
    if (!readHeader(data, header)) {
        return std::nullopt;
    }
    return ReducedReadCost{header.coefficientBytes, 0, 0};
}

std::optional<ImageFrame> JpegImageSource::frame(int index) {
    if (index != 0) {
        return std::nullopt;
    }
    return decode(1);
}

std::optional<ImageFrame> JpegImageSource::reducedFrame(QSize fittingSize) {
    return decode(reductionDivisor(m_size, fittingSize, 8));
}

QSize JpegImageSource::reducedSize(QSize fittingSize) const {
    const int divisor = reductionDivisor(m_size, fittingSize, 8);
    return QSize(m_size.width() / divisor, m_size.height() / divisor);
}

std::optional<ImageFrame> JpegImageSource::decode(int divisor) {
    // The full size is checked whatever the divisor, as every decoder refuses a picture over
    // the limit; so are the scans, each of which passes over the whole picture.
    if (!isDecodableSize(m_size.width(), m_size.height()) || scanCount(m_data, maximumScanCount) > maximumScanCount) {
        return std::nullopt;
    }
    QImage image;
    if (!decodeInto(m_data, divisor, m_grey, image) || image.isNull()) {
        return std::nullopt;
    }
    // libjpeg rounds the divided sides up; the sides are the divided ones rounded down, as Qt's
    // reader gives them, so that a picture's reduced size does not depend on its decoder.
    const QSize divided(m_size.width() / divisor, m_size.height() / divisor);
    if (divisor > 1 && image.size() != divided && !divided.isEmpty()) {
        image = image.copy(QRect(QPoint(0, 0), divided));
    }
    if (m_colorSpace.isValid()) {
        image.setColorSpace(m_colorSpace);
    }
    return ImageFrame{image, 0};
}

} // namespace Platform::detail
