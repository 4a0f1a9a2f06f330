/*
 * Finds the main screen's scale and paints a caller's drawing onto a transparent bitmap. Sizes and
 * drawing are in points, the bitmap in pixels.
 */
#include "detail/Rendering.h"

#include <Fundrel/ImageMemoryGuard.h>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Fundrel::detail {

double screenScale()
{
    // The cast gives null without a GUI application, so no screen is requested then.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

Platform::Image render(QSizeF size, double scale, const std::function<void(QPainter&)>& draw)
{
    // Rounding up keeps partial pixels: 10.2 points at scale 2 need 21.
    const double width = std::ceil(size.width() * scale);
    const double height = std::ceil(size.height() * scale);
    // The negated form also rejects NaN, and the limits must hold before the casts to int.
    if (!(width >= 1 && height >= 1) || !imageFitsInMemory(QSizeF(width, height), 1.0)
        || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return {};
    QImage canvas(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is moved out.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        draw(painter);
    }
    return Platform::Image(std::move(canvas), scale);
}

} // namespace Fundrel::detail
