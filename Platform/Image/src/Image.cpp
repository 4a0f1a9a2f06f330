/*
 * Holds a bitmap, or a list of timed frames, with the scale that turns pixels into points. Scales
 * passed in go through one check that turns zero, negative or non-finite values into 1, so size()
 * can divide by them. The methods that change something copy the whole object and alter the copy,
 * leaving the receiver as it was.
 */
#include <Platform/Image.h>

#include <cmath>

namespace Platform {

namespace {
double sanitisedScale(double scale) {
    return (std::isfinite(scale) && scale > 0) ? scale : 1.0;
}
} // namespace

Image::Image(QImage image, double scale) : m_image(std::move(image)), m_scale(sanitisedScale(scale)) {}

Image::Image(QImage image, QSizeF pointSize) : m_image(std::move(image)) {
    const bool usable = pointSize.width() > 0 && pointSize.height() > 0 && std::isfinite(pointSize.width()) &&
                        std::isfinite(pointSize.height());
    if (usable) {
        // Only the width sets the scale: 200 pixels shown at 100 × 50 points give 2.
        m_pointSize = pointSize;
        // Without a bitmap the image keeps its size alone, at scale 1.
        m_scale = m_image.isNull() ? 1.0 : sanitisedScale(m_image.width() / pointSize.width());
    }
}

// Scale and point size carry over; the frames are dropped because they would still hold the old
// pixels.
Image Image::withPixels(QImage pixels) const {
    Image result = *this;
    result.m_image = std::move(pixels);
    result.m_frames.clear();
    return result;
}

Image Image::withRenderingMode(ImageRenderingMode mode) const {
    Image result = *this;
    result.m_renderingMode = mode;
    return result;
}

Image Image::asSymbolImage() const {
    Image result = *this;
    result.m_isSymbol = true;
    return result;
}

Image Image::animated(QList<ImageFrame> frames, double scale) {
    Image result;
    result.m_scale = sanitisedScale(scale);
    for (ImageFrame& frame : frames) {
        if (frame.image.isNull()) {
            continue;
        }
        if (!std::isfinite(frame.duration) || frame.duration < 0) {
            frame.duration = 0;
        }
        result.m_frames.append(std::move(frame));
    }
    if (!result.m_frames.isEmpty()) {
        result.m_image = result.m_frames.first().image;
    }
    // One usable frame makes a still image. Its bitmap was taken just above, so the list can go.
    if (result.m_frames.size() == 1) {
        result.m_frames.clear();
    }
    return result;
}

QSizeF Image::size() const {
    // A recorded point size wins over the bitmap; without one, 300 pixels at scale 2 measure 150.
    if (!m_pointSize.isEmpty()) {
        return m_pointSize;
    }
    return QSizeF(m_image.width() / m_scale, m_image.height() / m_scale);
}

double Image::duration() const {
    double total = 0;
    for (const ImageFrame& frame : m_frames) {
        total += frame.duration;
    }
    return total;
}

} // namespace Platform
