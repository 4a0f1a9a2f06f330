/*
 * Turns a view tree into a picture: the view is laid out for a size, and the laid-out nodes are
 * then painted into a QImage. render runs the layout and keeps it in m_layout, drawLayout goes
 * through the container backgrounds and then the root, and Canvas recurses through the nodes,
 * choosing by kind what to draw. Effects that act on a whole subtree draw it into a transparent
 * layer first, change that layer's pixels and composite it back with the painter's transform
 * reset. Layers take over the parent's transform, so node frames stay in points throughout, while
 * lengths used on finished pixels must be multiplied by the scale.
 */
#include <Platform/Views/ImageRenderer.h>

#include "Painting.h"
#include "TextLayout.h"
#include "ViewNode.h"

#include <QPainterPath>

#include <cmath>

namespace Platform::Views {

using detail::Kind;

namespace {

// Recursive painter for laid-out nodes. Frames reach the device through the painter's transform,
// whereas blur radii and shadow offsets work on finished layers in device pixels and so take
// m_scale by hand.
class Canvas {
public:
    Canvas(QSize deviceSize, double scale) : m_size(deviceSize), m_scale(scale) {}

    // A node without a view draws nothing, its children included. The environment is dereferenced
    // for every node that has a view, so layout must set both together.
    void paint(QPainter& painter, const LayoutNode& node) {
        if (!node.view) return;
        const detail::ViewNode& view = *node.view;
        const EnvironmentValues& env = *node.environment;
        switch (view.kind) {
        case Kind::hidden:
            return;
        case Kind::text:
            paintText(painter, node, env);
            return;
        case Kind::image:
        case Kind::namedImage:
            paintImage(painter, node, env);
            return;
        case Kind::systemImage:
            if (env.redactionReasons) {
                painter.fillRect(node.frame, redactionBrush(env, node.frame));
            } else {
                detail::drawSymbol(painter, view.text, node.frame, detail::brushFor(env.foregroundStyle, env, node.frame));
            }
            return;
        case Kind::fill:
            painter.fillRect(node.frame, detail::brushFor(view.style, env, node.frame));
            return;
        case Kind::shape:
            paintShape(painter, node, env);
            return;
        case Kind::divider:
            painter.fillRect(node.frame, env.hierarchicalColor(3));
            return;
        case Kind::progress:
            paintProgress(painter, node, env);
            return;
        // The children are painted after the ring and so lie on top of it.
        case Kind::gauge:
            paintGauge(painter, node, env);
            paintChildren(painter, node);
            return;
        case Kind::offset:
            painter.save();
            painter.translate(view.a, view.b);
            paintChildren(painter, node);
            painter.restore();
            return;
        // Moving the origin to the anchor, transforming and moving back leaves the anchor where it
        // was. With the anchor at (50, 20) and a scale of 2, the point (60, 20) lands at (70, 20).
        case Kind::scale:
        case Kind::rotation: {
            const QPointF anchor = view.anchor.in(node.frame);
            painter.save();
            painter.translate(anchor);
            // A rotation holds its angle in radians and QPainter wants degrees, so pi / 2 becomes
            // 90.
            if (view.kind == Kind::scale) painter.scale(view.a, view.b);
            else painter.rotate(view.a * 180.0 / M_PI);
            painter.translate(-anchor);
            paintChildren(painter, node);
            painter.restore();
            return;
        }
        // The children are flattened into one picture before the opacity applies. Faded one by
        // one, overlapping children would show through each other.
        case Kind::opacity:
            composite(painter, layer(painter, [&](QPainter& p) { paintChildren(p, node); }), view.a);
            return;
        // Flattening alone has an effect too: blend modes used inside mix with the layer's own
        // content and not with what the painter already holds.
        case Kind::compositing:
            composite(painter, layer(painter, [&](QPainter& p) { paintChildren(p, node); }));
            return;
        case Kind::blend:
            composite(painter, layer(painter, [&](QPainter& p) { paintChildren(p, node); }), 1.0, compositionMode(view.blendMode));
            return;
        case Kind::saturation: {
            QImage content = layer(painter, [&](QPainter& p) { paintChildren(p, node); });
            detail::adjustSaturation(content, view.a);
            composite(painter, content);
            return;
        }
        case Kind::blur: {
            // The layer reaches beyond the surface by the blur's spread, so that content just
            // outside it still blurs into the edges instead of fading them to nothing.
            const int margin = static_cast<int>(std::ceil(view.a * m_scale * 3));
            // The radius is turned into pixels here. A radius of 4 at scale 2 blurs by 8 pixels
            // with a margin of 24, which makes the layer 48 pixels wider and higher than its base.
            // The same margin must go to composite, which shifts the layer back by it.
            QImage content = detail::blurred(layer(painter, [&](QPainter& p) { paintChildren(p, node); }, margin), view.a * m_scale);
            if (view.flag) {
                // An opaque blur keeps its frame filled: no fading at the edges.
                QImage solid = layer(painter, [&](QPainter& p) { p.fillRect(node.frame, Qt::black); }, margin);
                // Drawn with the same margin, the filled frame lines up with the content at (0,
                // 0), and DestinationIn drops the spread outside the frame. The painter ends with
                // this block, before the content is composited.
                QPainter mp(&content);
                mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                mp.drawImage(0, 0, solid);
            }
            composite(painter, content, 1.0, QPainter::CompositionMode_SourceOver, margin);
            return;
        }
        case Kind::shadow:
            paintShadow(painter, node);
            return;
        // Cutting with an antialiased mask gives soft edges. The path is built in points and the
        // layer applies the painter's transform, so under a rotation the outline turns with the
        // content.
        case Kind::clip: {
            QImage content = layer(painter, [&](QPainter& p) { paintChildren(p, node); });
            const QPainterPath path = view.shape.shape.path(node.frame);
            QImage mask = layer(painter, [&](QPainter& p) { p.fillPath(path, Qt::black); });
            masked(content, mask);
            composite(painter, content);
            return;
        }
        // Child 0 is the content and child 1 the mask, of which only the alpha counts. With fewer
        // than two children nothing is drawn.
        case Kind::mask: {
            if (node.children.size() < 2) return;
            QImage content = layer(painter, [&](QPainter& p) { paint(p, node.children[0]); });
            QImage mask = layer(painter, [&](QPainter& p) { paint(p, node.children[1]); });
            masked(content, mask);
            composite(painter, content);
            return;
        }
        default:
            paintChildren(painter, node);
            return;
        }
    }

    // Paints in list order, so later children cover earlier ones. Hit testing in Layout searches
    // backwards for this reason, and the two orders must stay opposite.
    void paintChildren(QPainter& painter, const LayoutNode& node) {
        for (const auto& child : node.children) paint(painter, child);
    }

private:
    /// A transparent layer of the surface's size (grown by `margin` pixels on every side)
    /// drawn with the parent's transform.
    template <class Draw>
    QImage layer(QPainter& parent, Draw draw, int margin = 0) {
        // As large as what it is drawn into (plus the margin): a layer inside the margin of
        // another reaches as far as that one does.
        const QPaintDevice* device = parent.device();
        // A 100 by 100 surface with a margin of 24 gives a layer of 148 by 148, and a layer nested
        // in that one starts from 148 instead of m_size.
        const QSize base = device ? QSize(device->width(), device->height()) : m_size;
        QImage image = detail::makeLayer(base + QSize(2 * margin, 2 * margin));
        // Only the transform comes from the parent. Opacity and composition mode start fresh,
        // since composite applies them once when the layer is drawn back.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // The translation comes after the parent's transform, so the margin counts in device
        // pixels whatever scale or rotation is in force. What falls on (0, 0) in the parent falls
        // on (margin, margin) here.
        p.setTransform(parent.transform() * QTransform::fromTranslate(margin, margin));
        draw(p);
        p.end();
        return image;
    }

    // Multiplies the content's alpha by the mask's and ignores the mask's colours. Both images
    // must have been made with the same size and margin, as they are matched pixel for pixel from
    // the top left.
    static void masked(QImage& content, const QImage& mask) {
        QPainter p(&content);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }

    // The layer already holds device pixels, so the transform is reset; left on, scale and offsets
    // would apply a second time. Opacity multiplies with the painter's own: 0.5 drawn under 0.5
    // gives 0.25. `margin` must be the one the layer was made with.
    static void composite(QPainter& painter, const QImage& image, double opacity = 1.0,
                          QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, int margin = 0) {
        painter.save();
        painter.resetTransform();
        painter.setOpacity(painter.opacity() * opacity);
        painter.setCompositionMode(mode);
        painter.drawImage(-margin, -margin, image);
        painter.restore();
    }

    static QPainter::CompositionMode compositionMode(BlendMode mode) {
        switch (mode) {
        case BlendMode::multiply: return QPainter::CompositionMode_Multiply;
        case BlendMode::screen: return QPainter::CompositionMode_Screen;
        case BlendMode::overlay: return QPainter::CompositionMode_Overlay;
        case BlendMode::darken: return QPainter::CompositionMode_Darken;
        case BlendMode::lighten: return QPainter::CompositionMode_Lighten;
        case BlendMode::destinationOut: return QPainter::CompositionMode_DestinationOut;
        case BlendMode::sourceAtop: return QPainter::CompositionMode_SourceAtop;
        case BlendMode::normal: break;
        }
        return QPainter::CompositionMode_SourceOver;
    }

    // Uses the foreground colour at a fifth of its alpha, so 0.5 becomes 0.1. A brush that is not
    // solid, such as a gradient, has no single colour to take, and the first hierarchical colour
    // stands in for it.
    static QBrush redactionBrush(const EnvironmentValues& env, const QRectF& rect) {
        const QBrush base = detail::brushFor(env.foregroundStyle, env, rect);
        QColor color = base.style() == Qt::SolidPattern ? base.color() : env.hierarchicalColor(0);
        color.setAlphaF(color.alphaF() * 0.2);
        return color;
    }

    void paintText(QPainter& painter, const LayoutNode& node, const EnvironmentValues& env) {
        const Font font = detail::resolvedFont(env);
        if (env.redactionReasons) {
            // Redacted text is drawn as a rounded bar per line.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            // The bar sits around the baseline held in line.origin. A font size of 20 at a
            // fontScale of 1 gives a height of 16, from 13.6 above the baseline to 2.4 below it.
            const double height = font.size() * node.fontScale * 0.8;
            for (const auto& line : node.lines) {
                // A line shorter than the bar is high is widened to that height, so even an empty
                // line leaves a visible mark.
                const QRectF bar(node.frame.x() + line.origin.x(), node.frame.y() + line.origin.y() - height * 0.85,
                                 std::max(line.width, height), height);
                QPainterPath path;
                path.addRoundedRect(bar, height * 0.3, height * 0.3);
                painter.fillPath(path, redactionBrush(env, node.frame));
            }
            painter.restore();
            return;
        }
        painter.save();
        painter.setFont(font.qfont(node.fontScale));
        painter.setPen(QPen(detail::brushFor(env.foregroundStyle, env, node.frame), 0));
        for (const auto& line : node.lines) {
            // The line's own direction orders its runs as its paragraph was laid out.
            painter.setLayoutDirection(line.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            painter.drawText(node.frame.topLeft() + line.origin, line.text);
        }
        painter.restore();
    }

    void paintImage(QPainter& painter, const LayoutNode& node, const EnvironmentValues& env) {
        const detail::ViewNode& view = *node.view;
        std::optional<Platform::Image> image;
        // The image stays unset for a null picture and for a name when the environment has no
        // lookup. Nothing is drawn then, not even the redaction block, because this check comes
        // before it.
        if (view.kind == Kind::image && !view.image.isNull()) image = view.image;
        if (view.kind == Kind::namedImage && env.imageNamed) image = env.imageNamed(view.text);
        if (!image || image->isNull()) return;
        if (env.redactionReasons) {
            painter.fillRect(node.frame, redactionBrush(env, node.frame));
            return;
        }
        const QVariantMap options = env.custom.value(QStringLiteral("__imageOptions")).toMap();
        // A missing option reads as 2, and only the value of none switches smoothing off.
        const bool smooth = options.value(QStringLiteral("interpolation"), 2).toInt() != static_cast<int>(ImageInterpolation::none);
        QImage pixels = image->image();
        const bool fullColor = options.value(QStringLiteral("accentedFullColor")).toBool();
        // Accented widgets show pictures without their colours unless the picture opts out. The
        // conversion hands adjustSaturation a premultiplied 32-bit image whatever format the
        // source had.
        if (env.widgetRenderingMode == WidgetRenderingMode::accented && !fullColor) {
            pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            detail::adjustSaturation(pixels, 0);
        }
        // Only the picture's alpha counts for a template: SourceIn puts the foreground style
        // wherever the picture is opaque. This needs a layer of its own, because on the shared
        // painter the mode would act on everything already drawn inside the frame.
        if (options.value(QStringLiteral("template")).toBool()) {
            QImage tinted = layer(painter, [&](QPainter& p) {
                p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                p.drawImage(node.frame, pixels);
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(node.frame, detail::brushFor(env.foregroundStyle, env, node.frame));
            });
            composite(painter, tinted);
            return;
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(node.frame, pixels);
        painter.restore();
    }

    void paintShape(QPainter& painter, const LayoutNode& node, const EnvironmentValues& env) {
        const detail::ShapeSpec& spec = node.view->shape;
        const QPainterPath path = spec.shape.path(node.frame);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (spec.fill) {
            // The flag lets the environment's foreground replace the shape's fill, but only for a
            // shape that states a fill at all.
            const ShapeStyle style = node.view->flag ? env.foregroundStyle : *spec.fill;
            painter.fillPath(path, detail::brushFor(style, env, node.frame));
        }
        // The stroke is drawn after the fill and centred on the path: a line width of 4 covers 2
        // points of the fill and reaches 2 points outside the outline.
        if (spec.stroke && spec.lineWidth > 0) {
            QPen pen(detail::brushFor(*spec.stroke, env, node.frame), spec.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.strokePath(path, pen);
        }
        painter.restore();
    }

    void paintProgress(QPainter& painter, const LayoutNode& node, const EnvironmentValues& env) {
        const detail::ViewNode& view = *node.view;
        // A total of zero or less counts as no progress. Non-finite results are replaced before
        // the clamp, which would not remove a NaN; 150 of 100 is then held at 1.
        double fraction = view.b > 0 ? view.a / view.b : 0;
        if (!std::isfinite(fraction)) fraction = 0;
        fraction = std::clamp(fraction, 0.0, 1.0);
        const QRectF& r = node.frame;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(track, env.hierarchicalColor(3));
        QPainterPath fill;
        fill.addRoundedRect(QRectF(r.topLeft(), QSizeF(r.width() * fraction, r.height())), r.height() / 2, r.height() / 2);
        painter.fillPath(fill, env.redactionReasons ? redactionBrush(env, r) : QBrush(env.tint.value_or(QColor(0, 122, 255))));
        painter.restore();
    }

    // The value's place between the lower and upper bound becomes the fraction: 30 in a range from
    // 20 to 60 gives 0.25. A range without positive span shows an empty ring.
    void paintGauge(QPainter& painter, const LayoutNode& node, const EnvironmentValues& env) {
        const detail::ViewNode& view = *node.view;
        const double span = view.c - view.b;
        double fraction = span > 0 ? (view.a - view.b) / span : 0;
        if (!std::isfinite(fraction)) fraction = 0;
        fraction = std::clamp(fraction, 0.0, 1.0);
        const double width = node.frame.width() * 0.1;
        // A pen is centred on its path, so the ring is inset by half the pen's width to keep the
        // stroke inside the frame. A frame 100 wide has a pen of 10 and an inset of 5.
        const QRectF ring = node.frame.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(env.hierarchicalColor(2), width));
        painter.drawEllipse(ring);
        QPen pen(env.tint ? QBrush(*env.tint) : detail::brushFor(env.foregroundStyle, env, node.frame), width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. 90 *
        // 16 is therefore the top, and a negative span runs clockwise: 0.25 gives -1440, a quarter
        // turn.
        if (fraction > 0) painter.drawArc(ring, 90 * 16, static_cast<int>(-fraction * 360 * 16));
        painter.restore();
    }

    // The shadow is the flattened content recoloured by SourceIn, which keeps its alpha, then
    // blurred and drawn beneath the content. Flattening first gives a group one common shadow
    // instead of one per child.
    void paintShadow(QPainter& painter, const LayoutNode& node) {
        const detail::ViewNode& view = *node.view;
        QImage content = layer(painter, [&](QPainter& p) { paintChildren(p, node); });
        QImage shadow = content;
        {
            QPainter sp(&shadow);
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(shadow.rect(), view.color);
        }
        shadow = detail::blurred(shadow, view.a * m_scale / 2);
        painter.save();
        painter.resetTransform();
        // With the transform reset, the offset has to be brought to pixels here: 2 points at scale
        // 3 move the shadow by 6 pixels.
        painter.drawImage(QPointF(view.b * m_scale, view.c * m_scale), shadow);
        painter.restore();
        composite(painter, content);
    }

    // Size for layers when the painter has no device to ask.
    QSize m_size;
    double m_scale;
};

} // namespace

// The painter's transform must already map points to pixels, and displayScale must be that same
// factor, since blurs and shadows read the number and not the transform.
void drawLayout(QPainter& painter, const Layout& layout, QSize deviceSize, double displayScale) {
    Canvas canvas(deviceSize, displayScale);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const bool vibrant = layout.root.environment
                      && layout.root.environment->widgetRenderingMode == WidgetRenderingMode::vibrant;
    auto drawAll = [&](QPainter& p) {
        for (const auto& background : layout.containerBackgrounds) canvas.paint(p, background);
        canvas.paint(p, layout.root);
    };
    if (!vibrant) {
        drawAll(painter);
        return;
    }
    // The vibrant mode shows content by its lightness only.
    QImage image = detail::makeLayer(deviceSize);
    {
        QPainter p(&image);
        p.setRenderHints(painter.renderHints());
        p.setTransform(painter.transform());
        drawAll(p);
    }
    // Lightness can only be taken from finished pixels, so the block above ends its painter first.
    // The image is in device pixels by then and is drawn back without a transform.
    detail::adjustSaturation(image, 0);
    painter.save();
    painter.resetTransform();
    painter.drawImage(0, 0, image);
    painter.restore();
}

// The state store lives as long as the renderer, so loads begun in one render are known to the
// next. renderLoaded depends on that.
ImageRenderer::ImageRenderer(View content, ImageLoader& loader)
    : m_content(std::move(content)), m_state(std::make_unique<ViewStateStore>(loader)) {}

// Zero, negative, infinite and NaN scales become 1, so render can multiply and scale by the stored
// value.
void ImageRenderer::setScale(double scale) { m_scale = std::isfinite(scale) && scale > 0 ? scale : 1.0; }

QImage ImageRenderer::render(QSizeF size) {
    // A surface must be finite and of a size a bitmap can have: none is drawn otherwise.
    constexpr double kMaxPixels = 100'000'000;
    // The limit counts device pixels: 5000 by 5000 points at scale 2 is exactly 100,000,000 and
    // still drawn. A refused size also clears m_layout, so no earlier layout is left beside the
    // null image.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 0 || size.height() < 0
        || size.width() * m_scale * size.height() * m_scale > kMaxPixels) {
        m_layout = {};
        return {};
    }
    EnvironmentValues env = m_environment;
    env.displayScale = m_scale;
    m_layout = layout(m_content, size, env, m_state.get());
    // Part of a pixel counts as a whole one, but the small subtraction keeps rounding noise from
    // adding another: 100.5 gives 101 and 100.0000001 gives 100.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * m_scale - 1e-6)),
                       static_cast<int>(std::ceil(size.height() * m_scale - 1e-6)));
    // An image without width or height cannot be painted on, so an empty size still gets one
    // pixel.
    QImage image = detail::makeLayer(pixels.expandedTo(QSize(1, 1)));
    {
        QPainter painter(&image);
        painter.scale(m_scale, m_scale);
        drawLayout(painter, m_layout, image.size(), m_scale);
    }
    // The ratio is set after painting. Set earlier, Qt would scale the painter by it on top of the
    // explicit scale above.
    image.setDevicePixelRatio(m_scale);
    return image;
}

// The first render is what discovers the loads. Each round waits for them and renders again, since
// loaded content may ask for further images. After four rounds the latest picture is returned even
// if loads are still pending.
QImage ImageRenderer::renderLoaded(QSizeF size) {
    QImage image = render(size);
    for (int round = 0; round < 4 && m_state->hasPendingLoads(); ++round) {
        m_state->waitForLoads();
        image = render(size);
    }
    return image;
}

} // namespace Platform::Views
