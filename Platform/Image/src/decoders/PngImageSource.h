#pragma once

#include <Platform/ImageSource.h>

namespace Platform::detail {

/// PNG pictures decoded by libpng directly: read without Qt's image plugins being looked up.
/// The pixels are the file's own (no gamma applied, as with Qt's reader), 16-bit samples
/// scaled to 8 bits; an embedded colour profile or sRGB chunk is kept with them.
class PngImageSource final : public ImageSource {
public:
    static bool recognises(const QByteArray& data);
    /// Null when the data are not a PNG this decoder takes, or their header cannot be read.
    static std::unique_ptr<ImageSource> open(const QByteArray& data);
    /// What a reduced read of the data costs; nothing when their header cannot be read.
    static std::optional<ReducedReadCost> reducedReadCost(const QByteArray& data);

    QSize size() const override { return m_size; }
    int frameCount() const override { return 1; }
    QByteArray format() const override { return QByteArrayLiteral("png"); }
    std::optional<ImageFrame> frame(int index) override;
    /// Averages blocks of pixels while the rows are read (any colour type and bit depth), so
    /// that a large picture read small never takes its full size in memory.
    std::optional<ImageFrame> reducedFrame(QSize fittingSize) override;
    /// Reduced unless interlaced (its rows arrive in several passes: read whole).
    QSize reducedSize(QSize fittingSize) const override;

    /// The largest block averaged into one pixel is this many pixels on a side.
    static constexpr int maximumDivisor = 64;

private:
    PngImageSource() = default;

    QByteArray m_data;
    QSize m_size;
    bool m_interlaced = false;
};

} // namespace Platform::detail
