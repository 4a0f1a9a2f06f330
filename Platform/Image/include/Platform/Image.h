#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>

namespace Platform {

/// How a view draws an image: by its context (`automatic`: as it is in an image view, as a
/// template in bars and buttons), always as it is, or always as a template whose shape
/// (its alpha) is filled with the tint colour.
enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

/// One frame of an animated image and how long it is shown, in seconds.
struct ImageFrame {
    QImage image;
    double duration = 0;
};

/// An image value: a bitmap and its scale, or the frames of an animated image.
///
/// Immutable after construction and cheap to copy (QImage shares its pixels); safe to pass
/// between threads. A default-constructed Image is null.
class Image {
public:
    Image() = default;
    /// A still image. `scale` is pixels per point; a non-positive or non-finite scale is 1.
    explicit Image(QImage image, double scale = 1.0);
    /// A still image shown at `pointSize` points whatever its pixels: the bitmap of a larger
    /// picture decoded at a reduced size keeps the picture's size in points exactly, on both
    /// sides (a single scale cannot once the sides were rounded). The scale is then pixel width
    /// ÷ point width. A point size without area, or not finite, is ignored (scale 1). With a
    /// null bitmap it is an image with a size but no bitmap (still `isNull()`, scale 1).
    Image(QImage image, QSizeF pointSize);
    /// An animated image; the first frame is the still image. Frames with a null image are
    /// dropped; negative or non-finite durations count as 0.
    static Image animated(QList<ImageFrame> frames, double scale = 1.0);

    /// True without a bitmap (an image may still have a size, see above).
    bool isNull() const { return m_image.isNull(); }
    /// The still image (the first frame of an animated one).
    const QImage& image() const { return m_image; }
    double scale() const { return m_scale; }
    /// Size in points: the point size given, else pixels divided by the scale.
    QSizeF size() const;
    /// The same image (scale, point size) over other pixels of the same size: what a
    /// conversion of the pixel format keeps.
    Image withPixels(QImage pixels) const;
    /// Size in pixels.
    QSize pixelSize() const { return m_image.size(); }

    /// How views draw the image; `automatic` unless given.
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    /// The same image drawn in `mode`.
    Image withRenderingMode(ImageRenderingMode mode) const;
    /// A symbol image (a glyph of the system's symbol set): an image view with a symbol
    /// configuration sizes and weights it; other images ignore that configuration.
    bool isSymbolImage() const { return m_isSymbol; }
    /// The same image marked as a symbol image (what the symbol lookups give).
    Image asSymbolImage() const;

    bool isAnimated() const { return m_frames.size() > 1; }
    /// The frames of an animated image; empty for a still image.
    const QList<ImageFrame>& frames() const { return m_frames; }
    /// Sum of the frame durations (0 for a still image).
    double duration() const;

private:
    QImage m_image;
    double m_scale = 1.0;
    /// Empty unless given: the size is then derived from the pixels and the scale.
    QSizeF m_pointSize;
    QList<ImageFrame> m_frames;
    ImageRenderingMode m_renderingMode = ImageRenderingMode::automatic;
    bool m_isSymbol = false;
};

} // namespace Platform
