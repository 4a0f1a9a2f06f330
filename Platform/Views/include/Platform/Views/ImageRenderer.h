#pragma once

#include <Platform/Views/Layout.h>
#include <Platform/Views/ViewStateStore.h>

#include <QImage>

#include <memory>

class QPainter;

namespace Platform::Views {

/// Draws a laid-out tree with `painter`, whose device is `deviceSize` pixels and whose
/// transform maps points to pixels (scaled by `displayScale`). Container backgrounds first,
/// then the tree; effects that need a layer (opacity, blur, shadow, clipping, masks, blend
/// modes) draw into a device-sized layer of their own and composite it.
void drawLayout(QPainter& painter, const Layout& layout, QSize deviceSize, double displayScale);

/// Renders a view into a bitmap at a pixel scale: lays it out in `size` points and draws it
/// into an ARGB image of size × scale pixels (device pixel ratio = scale), transparent where
/// nothing is drawn. Keeps the state of asynchronous images between renders. Main thread.
class ImageRenderer {
public:
    explicit ImageRenderer(View content, ImageLoader& loader = ImageLoader::shared());

    void setScale(double scale);
    double scale() const { return m_scale; }
    void setEnvironment(EnvironmentValues environment) { m_environment = std::move(environment); }
    const EnvironmentValues& environment() const { return m_environment; }

    /// The layout of the last render.
    const Layout& lastLayout() const { return m_layout; }

    /// One render with what has loaded so far; a null image for a size that is not finite or
    /// beyond 100 million pixels.
    QImage render(QSizeF size);
    /// Renders, waits for the asynchronous images the render started (turning the event
    /// loop; synchronous code only) and renders again with them.
    QImage renderLoaded(QSizeF size);

    ViewStateStore& state() { return *m_state; }

private:
    View m_content;
    double m_scale = 1.0;
    EnvironmentValues m_environment;
    std::unique_ptr<ViewStateStore> m_state;
    Layout m_layout;
};

} // namespace Platform::Views
