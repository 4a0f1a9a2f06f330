#pragma once

#include <Platform/Image.h>

#include <QByteArray>
#include <QSize>

#include <memory>
#include <optional>

namespace Platform {

/// The system's image decoders: one encoded image (PNG, JPEG, GIF, BMP, TIFF, WebP and the
/// other formats of Qt's image plugins, HEIC/HEIF through libheif, JPEG XL through libjxl),
/// described cheaply and decoded on demand.
///
/// Making a source reads the header only (size, frame count): callers run their memory guard
/// on that description before asking for a frame, which is when the pixels are allocated.
/// Sizes above `maximumPixelCount` are refused by every decoder whatever the caller's guard
/// says, so a forged header never reaches an allocation.
///
/// A source is used by one thread at a time (it may move between threads). It keeps its own
/// copy of the data (a shared QByteArray).
class ImageSource {
public:
    /// The largest image any decoder allocates: 16384 × 16384 pixels (1 GiB at 4 bytes each).
    static constexpr qint64 maximumPixelCount = qint64(16384) * 16384;
    /// The most scans of a JPEG any decoder reads. Each scan passes over every block of the
    /// picture (or of one of its colours), however small the picture is read and however few
    /// bytes the scan takes: one scan of a few dozen bytes repeated 3,000 times costs minutes.
    /// Real encoders write about ten (libjpeg's progressive script: 10 for colour, 18 for CMYK;
    /// those that search for the smallest script a few more).
    static constexpr int maximumScanCount = 24;

    /// Recognises the data by their content and reads their header. Null when no decoder
    /// knows the data or the header cannot be read. Never throws.
    static std::unique_ptr<ImageSource> create(const QByteArray& data);

    virtual ~ImageSource() = default;

    /// Pixel size of the first frame, as it will be shown (orientation applied).
    virtual QSize size() const = 0;
    /// Number of frames; 1 for a still image.
    virtual int frameCount() const = 0;
    /// Short lower-case name of the format ("png", "jpeg", "gif", "heif", "jxl", …).
    virtual QByteArray format() const = 0;

    /// Decodes frame `index` (0-based; reading frames in order is cheapest) with the time it
    /// is shown, in seconds (only GIF images carry delays; other formats give 0). Nothing when
    /// the frame cannot be decoded, is outside the frame count, is larger than
    /// `maximumPixelCount` or is a JPEG of more than `maximumScanCount` scans. Never throws.
    virtual std::optional<ImageFrame> frame(int index) = 0;

    /// Frame 0 for a picture that is to fit within `fittingSize` pixels: the one reduced-size
    /// read of the system. A decoder that can decode at a reduced size cheaply (JPEG's DCT
    /// scaling; PNG of every colour type and depth, averaged in blocks while its rows are read)
    /// answers a bitmap smaller than `size()`, same aspect but for the rounding of the sides,
    /// and never smaller on either side than `size()` fitted within `fittingSize` (rounded up);
    /// any other decoder, or a fitting size without area, answers `frame(0)`. The colours are
    /// those of `frame(0)` (Qt's own scaled read of a palette PNG is not used: it loses them).
    /// Nothing as `frame(0)`. Never throws.
    virtual std::optional<ImageFrame> reducedFrame(QSize fittingSize);
    /// The pixel size `reducedFrame(fittingSize)` answers, told from the header alone: what a
    /// caller's memory guard works on before the read. `size()` for a decoder that reads
    /// whole. Never throws.
    virtual QSize reducedSize(QSize fittingSize) const;

protected:
    ImageSource() = default;
};

/// The factor (1, 1/2, 1/4, …, at most `1 / maximumDivisor`) by which an image of `size`
/// pixels can be divided, with its sides rounded down, and still cover `size` fitted within
/// `fittingSize` (rounded up) on both sides; the divisor is a power of two. 1 when the fitting
/// size has no area or is not smaller. Any thread.
int reductionDivisor(QSize size, QSize fittingSize, int maximumDivisor);

/// What reading data at a reduced size costs whatever the divisor, told by their header alone,
/// so that a caller bounds it before decoding, as it bounds `ImageSource::size()`.
struct ReducedReadCost {
    /// Bytes the decoder holds besides the reduced picture and a few rows: the DCT
    /// coefficients of the whole picture for a JPEG stored in several scans (progressive),
    /// which every scan refines whatever the output's scale; the whole picture for an
    /// interlaced PNG, which is read whole.
    qint64 heldBytes = 0;
    /// Bytes the compressed data inflate to, which are all inflated however small the picture
    /// is read: a PNG's rows (and their filter bytes). 0 for JPEG.
    qint64 inflatedBytes = 0;
    /// Bytes the decoder expands the rows to before it reduces them, which is every pixel
    /// however small the picture is read: a PNG's pixels at 8 bits a sample, 3 bytes each (4
    /// with alpha, or interlaced, read whole). A 1-bit palette PNG of 16384 × 16384 pixels
    /// inflates to 34 MB and expands to 805 MB. 0 for JPEG, whose DCT scaling decodes the
    /// blocks at the reduced size.
    qint64 expandedBytes = 0;
};

/// The cost of a reduced read of a PNG or JPEG; nothing for other data or a header that
/// cannot be read. Reads the header only. Any thread.
std::optional<ReducedReadCost> reducedReadCost(const QByteArray& data);

/// True when a width × height image stays within `ImageSource::maximumPixelCount` and has
/// positive sides.
bool isDecodableSize(qint64 width, qint64 height);

/// True when the data start as a JPEG does to libjpeg and to Qt's JPEG reader: with the
/// start-of-image marker (0xFF 0xD8), whatever follows it. Both step over stray bytes and fill
/// bytes on their way to the next marker, so a check that wants a marker right after it
/// (0xFF 0xD8 0xFF) misses pictures they decode. Any thread.
bool isJpegData(const QByteArray& data);

/// False when the data are a JPEG of more than `ImageSource::maximumScanCount` scans, which no
/// decoder reads: counted from the markers, as libjpeg reads them, without decoding. True for
/// any other data. For a caller that hands JPEG data to a decoder of its own (Qt's reader).
/// Any thread.
bool hasDecodableScanCount(const QByteArray& data);

} // namespace Platform
