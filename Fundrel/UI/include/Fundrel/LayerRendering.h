#pragma once

#include <Platform/Image.h>

#include <QColor>
#include <QSizeF>
#include <QString>

class QWidget;

namespace Fundrel {

/// An image of `size` points at the screen's scale into which the widget is drawn with its
/// own bounds from the origin (nothing is scaled to fit). A null image when the size has
/// no pixels or does not fit in memory. Main thread.
Platform::Image renderImage(QWidget& layer, QSizeF size);

/// Shows nothing and changes nothing (debug builds of other products show a banner).
void addDebugBanner(QWidget& viewController, const QString& message, const QColor& backgroundColor,
                    const QColor& textColor);

} // namespace Fundrel
