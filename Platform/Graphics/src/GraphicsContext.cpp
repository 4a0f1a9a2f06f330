/*
 * Keeps one current painter per thread and draws images into it. Nested scopes form a stack
 * without a container: each scope object remembers the painter it displaced, so scopes must end in
 * reverse order of their creation.
 */
#include <Platform/GraphicsContext.h>

#include <QPainter>

namespace Platform {

namespace {
thread_local QPainter* t_current = nullptr;
} // namespace

QPainter* currentContext() {
    return t_current;
}

ScopedCurrentContext::ScopedCurrentContext(QPainter& painter) : m_previous(t_current) {
    t_current = &painter;
}

ScopedCurrentContext::~ScopedCurrentContext() {
    t_current = m_previous;
}

bool drawInCurrentContext(const Image& image, const QRectF& rect) {
    QPainter* painter = currentContext();
    if (painter == nullptr || image.isNull()) {
        return false;
    }
    // Save and restore keep the smoothing hint from changing the caller's later drawing.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(rect, image.image());
    painter->restore();
    return true;
}

} // namespace Platform
