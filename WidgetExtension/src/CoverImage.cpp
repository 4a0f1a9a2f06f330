#include <Lumetta/CoverImage.h>

#include "Strings.h"

#include <Platform/Views/ImageLoader.h>

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace Lumetta {

using Platform::Widget::WidgetFamily;

double coverSide(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return 158;
    case WidgetFamily::systemMedium: return 250;
    case WidgetFamily::systemLarge: return 400;
    case WidgetFamily::systemExtraLarge: return 500;
    case WidgetFamily::accessoryCircular:
    case WidgetFamily::accessoryRectangular:
    case WidgetFamily::accessoryInline: return 32;
    }
    return 250;
}

Platform::Image scaledToTargetSize(const Platform::Image& image, QSizeF target) {
    const QSizeF size = image.size();
    const double area = size.width() * size.height();
    if (image.isNull() || !(area > 0) || !std::isfinite(area)) return image;
    const double factor = std::sqrt(target.width() * target.height() * 3 / area);
    const QSizeF points(size.width() * factor, size.height() * factor);
    const double scale = image.scale();
    QImage pixels(QSize(std::max(1, static_cast<int>(std::ceil(points.width() * scale))),
                        std::max(1, static_cast<int>(std::ceil(points.height() * scale)))),
                  QImage::Format_RGB32);
    pixels.fill(Qt::black);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels.size())), image.image());
    painter.end();
    return Platform::Image(std::move(pixels), points);
}

Platform::Image coverImage(const WidgetShared::ComicWidgetInfo& comic, WidgetFamily family) {
    const double side = coverSide(family);
    std::optional<Platform::Image> picture = bundleImage(QFileInfo(comic.cover.path()).fileName());
    if (!picture && comic.cover.isLocalFile()) {
        try {
            picture = Platform::Views::ImageLoader::shared().loadFile(comic.cover.toLocalFile());
        } catch (const Platform::Views::ImageLoadError&) {
            // An unreadable, oversized or broken cover shows the placeholder.
        }
    }
    if (!picture) picture = bundleImage(QStringLiteral("cover_placeholder"));
    if (!picture || picture->isNull()) {
        QImage blank(QSize(static_cast<int>(side), static_cast<int>(side)), QImage::Format_RGB32);
        blank.fill(Qt::darkGray);
        return Platform::Image(std::move(blank));
    }
    return scaledToTargetSize(*picture, QSizeF(side, side));
}

std::optional<QColor> averageColor(const Platform::Image& image) {
    if (image.isNull() || image.image().width() == 0 || image.image().height() == 0) return std::nullopt;
    const QImage pixels = image.image().convertToFormat(QImage::Format_RGBA8888);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            r += line[4 * x];
            g += line[4 * x + 1];
            b += line[4 * x + 2];
            a += line[4 * x + 3];
        }
    }
    const double n = static_cast<double>(pixels.width()) * pixels.height();
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n), qRound(a / n));
}

double relativeLuminance(const QColor& color) {
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

Platform::Views::ShapeStyle contrastingTextColor(const Platform::Image& image) {
    const auto average = averageColor(image);
    if (!average) return Platform::Views::ShapeStyle::primary();
    return Platform::Views::ShapeStyle::color(relativeLuminance(*average) > 0.5 ? QColor(Qt::black) : QColor(Qt::white));
}

std::optional<qint64> progressPercent(double progress) {
    const double percent = std::round(progress * 100);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(percent);
}

} // namespace Lumetta
