/*
 * Creates filters by name, keeps their inputs and renders their results into bitmaps. Inputs go
 * into a map through setValue; outputImage, or valueForKey with the output key, runs the
 * subclass's makeOutput again at each call, as no result is kept here. CIContext then cuts a
 * rectangle of the plane out of such a result.
 */
#include <Platform/CIFilter.h>

#include "GaussianBlurFilter.h"

#include <QPainter>

#include <cmath>

namespace Platform {

CIImage::CIImage(QImage image) : m_pixels(std::move(image)) {
    // Measured on m_pixels because the argument has already been moved from; a null image gets an
    // empty extent.
    m_extent = QRectF(QPointF(0, 0), QSizeF(m_pixels.size()));
}

std::shared_ptr<CIFilter> CIFilter::filterWithName(const QString& name) {
    if (name == QStringLiteral("CIGaussianBlur")) {
        return std::make_shared<detail::GaussianBlurFilter>();
    }
    return nullptr;
}

void CIFilter::setValue(const QVariant& value, const QString& key) {
    m_inputs.insert(key, value);
}

QVariant CIFilter::valueForKey(const QString& key) const {
    if (key == kCIOutputImageKey) {
        const std::optional<CIImage> output = outputImage();
        return output ? QVariant::fromValue(*output) : QVariant();
    }
    return m_inputs.value(key);
}

std::optional<CIImage> CIFilter::outputImage() const {
    return makeOutput();
}

std::optional<QImage> CIContext::createCGImage(const CIImage& image, const QRectF& rect) const {
    // Rounds outwards to whole pixels: a span from 0.5 to 2.5 becomes 0 to 3.
    const QRect pixels = rect.toAlignedRect();
    if (pixels.isEmpty() || image.isNull()) {
        return std::nullopt;
    }
    QImage result(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return std::nullopt;
    }
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Moves the plane so that the rectangle's corner lands on (0, 0); the painter clips whatever
    // falls outside the bitmap.
    painter.drawImage(image.extent().translated(-pixels.topLeft()), image.pixels());
    painter.end();
    return result;
}

} // namespace Platform
