/*
 * Draws a widget's child widgets into an image of the given size at the screen's scale, leaving
 * out the window background.
 */
#include <Fundrel/LayerRendering.h>

#include "detail/Rendering.h"

#include <QWidget>

namespace Fundrel {

Platform::Image renderImage(QWidget& layer, QSizeF size)
{
    return detail::render(size, detail::screenScale(), [&](QPainter& painter) {
        layer.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}

void addDebugBanner(QWidget&, const QString&, const QColor&, const QColor&) {}

} // namespace Fundrel
