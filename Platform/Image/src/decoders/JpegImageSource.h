#pragma once

#include <Platform/ImageSource.h>

#include <QColorSpace>

namespace Platform::detail {

/// Plain JPEG pictures (grey, YCbCr or RGB; no orientation to apply) decoded by libjpeg
/// directly: the common page of a comic, which is then read without Qt's image plugins being
/// looked up and loaded. An embedded colour profile is kept with the pixels, as Qt's reader
/// keeps it. Anything else (CMYK, an Exif orientation) is left to Qt's reader.
class JpegImageSource final : public ImageSource {
public:
    static bool recognises(const QByteArray& data);
    /// Null when the data are not a JPEG this decoder takes, or their header cannot be read.
    static std::unique_ptr<ImageSource> open(const QByteArray& data);
    /// What a reduced read of the data costs (any JPEG libjpeg reads, whether or not this
    /// decoder takes it); nothing when their header cannot be read.
    static std::optional<ReducedReadCost> reducedReadCost(const QByteArray& data);
    /// The scans of any JPEG data, counted from their markers without decoding; the count
    /// stops once past `limit`.
    static int scanCount(const QByteArray& data, int limit);

    QSize size() const override { return m_size; }
    int frameCount() const override { return 1; }
    QByteArray format() const override { return QByteArrayLiteral("jpeg"); }
    std::optional<ImageFrame> frame(int index) override;
    /// Decoded at 1/2, 1/4 or 1/8 of its sides (libjpeg's DCT scaling) when that still covers
    /// the fitting size.
    std::optional<ImageFrame> reducedFrame(QSize fittingSize) override;
    QSize reducedSize(QSize fittingSize) const override;

private:
    JpegImageSource() = default;
    std::optional<ImageFrame> decode(int divisor);

    QByteArray m_data;
    QSize m_size;
    bool m_grey = false;
    QColorSpace m_colorSpace;
};

} // namespace Platform::detail
