#pragma once

#include <Platform/Image.h>

#include <QRectF>

class QPainter;

namespace Platform {

/// The painter that drawing blocks draw into on this thread, or null when none was pushed.
QPainter* currentContext();

/// Makes a painter the current context of this thread for the object's lifetime; contexts
/// nest, and the previous one is current again when this one ends. Not movable.
class ScopedCurrentContext {
public:
    explicit ScopedCurrentContext(QPainter& painter);
    ~ScopedCurrentContext();
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

private:
    QPainter* m_previous;
};

/// Draws the image scaled into `rect` (in points) of the current context, smoothly.
/// Returns false, drawing nothing, when there is no current context or the image is null.
bool drawInCurrentContext(const Image& image, const QRectF& rect);

} // namespace Platform
