#pragma once

#include <Platform/Views/Layout.h>

#include <QBrush>
#include <QImage>
#include <QPainter>

namespace Platform::Views::detail {

/// A device-sized transparent bitmap at 72 dpi (a point of text is one layout unit).
QImage makeLayer(QSize size);
QBrush brushFor(const ShapeStyle& style, const EnvironmentValues& env, const QRectF& rect);
/// Mixes every pixel toward its luminance: 0 grey, 1 unchanged, above 1 more saturated.
void adjustSaturation(QImage& image, double amount);
QImage blurred(const QImage& image, double radiusInPixels);
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QBrush& brush);

} // namespace Platform::Views::detail
