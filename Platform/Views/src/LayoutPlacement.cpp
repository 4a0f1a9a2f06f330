/*
 * Turns the sizes found by measuring into a tree of frames. `place` records the rectangle it is
 * given, then works out the rectangle for each child by measuring that child again, and calls
 * itself for it, so control runs from parent to child in one descent. All rectangles share the
 * root's coordinate space; nothing is stored relative to a parent. Container backgrounds leave
 * this tree and gather in a list on the pass. `snap` belongs after the whole descent, because it
 * rewrites frames that placement would otherwise go on computing from.
 */
#include "LayoutPass.h"

#include "LayoutHelpers.h"
#include "TextLayout.h"

#include <cmath>

// Placing: each parent proposes again the rectangle it chose and records its children's
// frames (the measuring half is in LayoutPass.cpp).
namespace Platform::Views::detail {

// Fills `out` for this node and appends its children, so `out` should arrive without children.
// `path` must be built the same way as in measuring, since it is part of the key under which sizes
// are memoised.
void LayoutPass::place(const View& view, const EnvPtr& env, QRectF rect, const QString& path, LayoutNode& out) {
    const ViewNode& node = view.node();
    out.view = &node;
    out.environment = env;
    out.frame = rect;
    out.kind = kindName(node.kind);
    if (node.kind == Kind::tag) out.tag = node.text;
    const QString child0 = path + QStringLiteral("/0");
    const ProposedSize p = ProposedSize::of(rect.size());

    // The reference to `children.back()` holds during the recursive call, because that call
    // appends only to the child's own list. It must not be kept afterwards: the next sibling may
    // make the vector move its elements.
    auto placeChild = [&](const View& child, const EnvPtr& childEnv, QRectF childRect, const QString& childPath) {
        out.children.emplace_back();
        place(child, childEnv, childRect, childPath, out.children.back());
    };
    // Measures the child for the proposal `cp`, then positions that size in `within`. The size is
    // not cut to `within`, so a child that answers larger than its space overflows it.
    auto alignedRect = [&](const View& child, const EnvPtr& childEnv, ProposedSize cp, const QRectF& within,
                           Alignment alignment, const QString& childPath) {
        const QSizeF size = measure(child, childEnv, cp, childPath);
        return QRectF(aligned(alignment, within, size, *childEnv), size);
    };

    // These kinds take no space of their own: the child gets the same rectangle, and only its
    // environment may differ.
    if (isTransparent(node.kind)) {
        if (!node.children.empty()) placeChild(node.content(), childEnvironment(node, env), rect, child0);
        return;
    }
    switch (node.kind) {
    case Kind::text: {
        // The text is broken into lines again for the final size, because the proposal it was
        // measured with may have had another width.
        const auto measured = measureText(node.text, *env, p);
        out.lines = measured.lines;
        // The lines are aligned across the frame the text was given, which may be wider.
        alignLines(out.lines, rect.width(), *env);
        out.fontScale = measured.fontScale;
        return;
    }
    case Kind::hstack:
    case Kind::vstack: {
        const bool horizontal = node.kind == Kind::hstack;
        const auto children = stackChildren(node, path);
        double spacing = 0;
        std::vector<double> gaps;
        // The space is shared out again from the final rectangle. `gaps[i]` is the distance before
        // child i, which is why it is added ahead of the child, index 0 included.
        const auto sizes = allocate(node, children, env, p, spacing, gaps);
        // Only the x position is mirrored; `cursor` still grows from the left edge. In a rectangle
        // at x 10 with width 100, a first child 30 wide without a gap lands at 110 - 0 - 30 = 80.
        const bool mirrored = horizontal && env->layoutDirection == LayoutDirection::rightToLeft;
        double cursor = horizontal ? rect.x() : rect.y();
        for (std::size_t i = 0; i < children.size(); ++i) {
            cursor += gaps[i];
            QSizeF size = sizes[i];
            // A divider ignores the size it was allocated: it is one unit thick and runs across
            // the whole stack.
            if (children[i].divider) size = horizontal ? QSizeF(1, rect.height()) : QSizeF(rect.width(), 1);
            // Right to left, the first child is the rightmost.
            const double x = mirrored ? rect.right() - (cursor - rect.x()) - size.width() : cursor;
            const QRectF lane = horizontal ? QRectF(x, rect.y(), size.width(), rect.height())
                                           : QRectF(rect.x(), cursor, rect.width(), size.height());
            // The lane is exactly as long as the child along the stack, so the alignment can move
            // the child only across it.
            const QPointF origin = aligned(node.frame.alignment, lane, size, *env);
            placeChild(children[i].view, stackEnvironment(env, horizontal), QRectF(origin, size), children[i].path);
            cursor += horizontal ? size.width() : size.height();
        }
        return;
    }
    case Kind::zstack:
    case Kind::group:
        // Each child is offered the full rectangle and aligned on its own, so siblings do not
        // affect one another's frames.
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const QString cp = path + QLatin1Char('/') + QString::number(i);
            placeChild(node.children[i], env, alignedRect(node.children[i], env, p, rect, node.frame.alignment, cp), cp);
        }
        return;
    case Kind::geometry:
    case Kind::environmentReader:
    case Kind::asyncImage: {
        const View built = builtContent(node, env, p, path);
        // The child's layout node will hold a plain pointer into the view built here, which is not
        // among this node's own children. Holding its node in `out` keeps that pointer valid after
        // `built` goes out of scope.
        out.keepAlive = built.nodePointer();
        const Alignment alignment = node.kind == Kind::geometry ? Alignment::topLeading() : Alignment::center();
        // (Top leading is the top right corner right to left: `aligned` mirrors it.)
        placeChild(built, env, alignedRect(built, env, p, rect, alignment, child0), child0);
        return;
    }
    case Kind::gauge:
        if (!node.children.empty()) {
            // The inset comes from the width for all four sides: a gauge 100 wide leaves its
            // content the span from 18 to 82.
            const double inset = rect.width() * 0.18;
            const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
            placeChild(node.content(), env, alignedRect(node.content(), env, ProposedSize::of(inner.size()), inner, {}, child0), child0);
        }
        return;
    case Kind::frame:
    case Kind::flexFrame: {
        // The child is measured with the frame's proposal but aligned in the frame's actual
        // rectangle.
        const ProposedSize cp = frameProposal(node, p);
        placeChild(node.content(), env, alignedRect(node.content(), env, cp, rect, node.frame.alignment, child0), child0);
        return;
    }
    case Kind::padding: {
        double l = node.edges & Edge::leading.bits ? node.a : 0, r = node.edges & Edge::trailing.bits ? node.a : 0;
        const double t = node.edges & Edge::top.bits ? node.a : 0, b = node.edges & Edge::bottom.bits ? node.a : 0;
        // Leading and trailing become left and right here. Right to left, a leading padding of 8
        // starts as l = 8, r = 0 and has to end as r = 8, since `adjusted` knows only left and
        // right.
        if (env->layoutDirection == LayoutDirection::rightToLeft) std::swap(l, r);
        const QRectF inner = rect.adjusted(l, t, -r, -b);
        // Padding can exceed the space: 8 on both sides of a width of 10 leaves -6, which becomes
        // 0 so that no negative size is proposed.
        const QRectF safe(inner.topLeft(), QSizeF(std::max(0.0, inner.width()), std::max(0.0, inner.height())));
        placeChild(node.content(), env, alignedRect(node.content(), env, ProposedSize::of(safe.size()), safe, {}, child0), child0);
        return;
    }
    case Kind::aspectRatio:
        placeChild(node.content(), env, alignedRect(node.content(), env, aspectProposal(node, env, p, path), rect, {}, child0), child0);
        return;
    case Kind::fixedSize: {
        // A fixed axis passes no proposal at all, so the child's size there does not depend on
        // this rectangle and may exceed it.
        const ProposedSize cp{node.flag ? std::nullopt : p.width, node.flag2 ? std::nullopt : p.height};
        placeChild(node.content(), env, alignedRect(node.content(), env, cp, rect, {}, child0), child0);
        return;
    }
    case Kind::background:
    case Kind::overlay:
    case Kind::mask: {
        const QString child1 = path + QStringLiteral("/1");
        // Children in drawing order: a background first; the content first otherwise.
        const QRectF secondary = alignedRect(node.children[1], env, p, rect, node.frame.alignment, child1);
        // Only the order in `out.children` changes; the paths stay tied to the position in the
        // view, so a background is the first layout child and still has the path ending in /1.
        if (node.kind == Kind::background) {
            placeChild(node.children[1], env, secondary, child1);
            placeChild(node.content(), env, rect, child0);
        } else {
            placeChild(node.content(), env, rect, child0);
            placeChild(node.children[1], env, secondary, child1);
        }
        return;
    }
    case Kind::containerBackground: {
        // The background is laid out against the root rectangle, not this node's, and goes to the
        // pass's own list. It is pushed before the content is placed, so a container background
        // nested in the content comes later in that list.
        LayoutNode background;
        place(node.children[1], env, m_rootRect, path + QStringLiteral("/1"), background);
        m_containerBackgrounds.push_back(std::move(background));
        placeChild(node.content(), env, rect, child0);
        return;
    }
    // The remaining kinds are leaves here: they keep the fields set at the top and get no
    // children.
    default:
        return;
    }
}

// Rounds edges rather than sizes, so frames that share an edge still share it afterwards. At scale
// 2, edges 10.3 and 30.6 become 10.5 and 30.5, and the width goes from 20.3 to 20. A frame with a
// non-finite edge is left as it is, but its children are still visited.
void snap(LayoutNode& node, double scale) {
    if (scale > 0 && std::isfinite(node.frame.left()) && std::isfinite(node.frame.right())
        && std::isfinite(node.frame.top()) && std::isfinite(node.frame.bottom())) {
        auto round = [scale](double v) { return std::round(v * scale) / scale; };
        node.frame = QRectF(QPointF(round(node.frame.left()), round(node.frame.top())),
                            QPointF(round(node.frame.right()), round(node.frame.bottom())));
    }
    for (auto& child : node.children) snap(child, scale);
}

} // namespace Platform::Views::detail
