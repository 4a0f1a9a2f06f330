/*
 * Works out how large a symbol image is drawn and renders it at that size in a chosen weight.
 * Configurations can be layered with applying, symbolSize turns one into a size, and symbolPixels
 * scales the image and then thickens or thins its outline. Weight affects only the pixels, not the
 * size.
 */
#include <Platform/UI/UIImageSymbolConfiguration.h>

#include <QPainter>

#include <cmath>

namespace Platform {

// Fields set in other win; fields it leaves unset keep this configuration's values.
UIImageSymbolConfiguration UIImageSymbolConfiguration::applying(const UIImageSymbolConfiguration& other) const {
    UIImageSymbolConfiguration result = *this;
    if (other.pointSize) {
        result.pointSize = other.pointSize;
    }
    if (other.weight != UIImageSymbolWeight::unspecified) {
        result.weight = other.weight;
    }
    if (other.scale != UIImageSymbolScale::unspecified) {
        result.scale = other.scale;
    }
    return result;
}

double symbolScaleFactor(UIImageSymbolScale scale) {
    switch (scale) {
    case UIImageSymbolScale::small: return 0.8;
    case UIImageSymbolScale::large: return 1.3;
    case UIImageSymbolScale::unspecified:
    case UIImageSymbolScale::medium: return 1.0;
    }
    return 1.0;
}

QSizeF symbolSize(QSizeF imageSize, const UIImageSymbolConfiguration& configuration) {
    const double factor = symbolScaleFactor(configuration.scale);
    // Without a finite, positive point size, or with an image of no height, only the scale factor
    // applies to the image's own size.
    if (!configuration.pointSize || !std::isfinite(*configuration.pointSize) || *configuration.pointSize <= 0 ||
        imageSize.height() <= 0) {
        return imageSize * factor;
    }
    const double height = *configuration.pointSize * factor;
    // The point size sets the height and the width keeps the proportions: a 20 by 10 image at
    // point size 30 and large scale becomes 39 high and 78 wide.
    return QSizeF(imageSize.width() * height / imageSize.height(), height);
}

namespace {

// Steps from the regular weight: negative lighter, positive heavier.
int weightSteps(UIImageSymbolWeight weight) {
    return weight == UIImageSymbolWeight::unspecified ? 0 : int(weight) - int(UIImageSymbolWeight::regular);
}

} // namespace

QImage symbolPixels(const Image& image, QSize pixelSize, UIImageSymbolWeight weight) {
    QImage base(pixelSize, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    if (image.isNull() || pixelSize.isEmpty()) {
        return base;
    }
    {
        // The enclosing block ends this painter before base is copied and drawn from below.
        QPainter painter(&base);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), QSizeF(pixelSize)), image.image());
    }
    const int steps = weightSteps(weight);
    if (steps == 0) {
        return base;
    }
    // The radius grows with weight and height, but is at least 1 so that small symbols still
    // change. Two steps at 100 pixels give 2; at 20 pixels, 0.4 rounds to 0 and is raised to 1.
    const int radius = std::max(1, int(std::lround(std::abs(steps) * pixelSize.height() / 100.0)));
    // Heavier: the union of the shape moved within the radius (its outline grows). Lighter:
    // the intersection of those moves (its outline shrinks); taken on the alpha, the colour
    // of each pixel comes from the original where it stays.
    QImage result = base.copy();
    QPainter painter(&result);
    painter.setCompositionMode(steps > 0 ? QPainter::CompositionMode_DestinationOver
                                         : QPainter::CompositionMode_DestinationIn);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // Keeps to a disc and leaves out the unmoved copy: radius 1 gives 4 draws, radius 2
            // gives 12.
            if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= radius * radius) {
                painter.drawImage(QPoint(dx, dy), base);
            }
        }
    }
    return result;
}

} // namespace Platform
