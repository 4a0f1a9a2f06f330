/*
 * Defines the node behind a View tree: one struct serves all kinds of view, and `kind` decides
 * which of its fields carry meaning. Leaves hold their own data, containers list their parts in
 * `children`, and a modifier is a node of its own whose first child is the view it changes, so
 * chained modifiers form a chain of nodes.
 */
#pragma once

#include <Platform/Views/AsyncImage.h>
#include <Platform/Views/View.h>

#include <variant>

namespace Platform::Views::detail {

enum class Kind {
    empty, text, image, namedImage, systemImage, fill, shape, spacer, divider,
    hstack, vstack, zstack, group, geometry, conditional, environmentReader, anyView,
    link, button, progress, gauge, asyncImage,
    // modifiers: children[0] is the content
    frame, flexFrame, padding, aspectRatio, fixedSize, layoutPriority, offset,
    background, overlay, containerBackground, clip, mask, shadow, blur, opacity, saturation,
    scale, rotation, blend, compositing, hidden, environment, imageOptions, widgetURL, tag
};

struct FrameSpec {
    std::optional<double> minWidth, idealWidth, maxWidth, minHeight, idealHeight, maxHeight;
    Alignment alignment;
};

struct ShapeSpec {
    Shape shape;
    std::optional<ShapeStyle> fill;
    std::optional<ShapeStyle> stroke;
    double lineWidth = 1;
    bool strokeInside = false;
};

struct ImageOptions {
    // An unset option stays distinguishable from one explicitly set to false.
    std::optional<bool> resizable;
    std::optional<ImageInterpolation> interpolation;
    std::optional<bool> templateRendering;
    std::optional<bool> accentedFullColor;
};

struct ViewNode {
    Kind kind = Kind::empty;
    std::vector<View> children;

    QString text;                   // text, names, tag
    Platform::Image image;
    ShapeStyle style;               // fill, background style
    ShapeSpec shape;                // shape, clip
    FrameSpec frame;                // frames, stack and layer alignment
    double spacing = 0;
    // Tells a spacing of 0 that was asked for from none given, as `spacing` is 0 in both cases.
    bool hasSpacing = false;
    double a = 0, b = 0, c = 0, d = 0; // numeric arguments (padding amounts, ratio, offsets …)
    bool flag = false, flag2 = false;
    unsigned edges = 0;
    int branch = 0;
    QColor color;
    UnitPoint anchor;
    BlendMode blendMode = BlendMode::normal;
    std::optional<QUrl> url;
    ImageOptions imageOptions;
    std::function<void(EnvironmentValues&)> environmentChange;
    std::function<View(const GeometryProxy&)> geometry;
    std::function<View(const EnvironmentValues&)> environmentContent;
    std::function<void()> action;
    AsyncImageContent asyncContent;

    // Requires at least one child, because front() of an empty vector is undefined. Modifier nodes
    // meet this through children[0].
    const View& content() const { return children.front(); }
};

std::shared_ptr<ViewNode> makeNode(Kind kind);
View wrap(const View& content, std::shared_ptr<ViewNode> node);

} // namespace Platform::Views::detail
