/*
 * Builds a tree of immutable-style view descriptions: each function makes a fresh node, fills in
 * the fields its kind uses and returns a View holding it. Modifiers leave the receiver untouched
 * and put it as the first child of the new node, so in a chain of calls the last one is the
 * outermost node. Environment modifiers store a function that edits the environment values, and
 * reader views and buttons store callbacks; none of these run here. Many numeric arguments are
 * made finite or brought into range before they are stored, with a fallback chosen to suit the
 * field.
 */
#include "ViewNode.h"

#include <cmath>

namespace Platform::Views {

namespace detail {

// Sets the kind and nothing else. The general fields (a, b, c, flag, flag2) change meaning with
// the kind, so a builder and whatever reads its node must agree on them.
std::shared_ptr<ViewNode> makeNode(Kind kind) {
    auto node = std::make_shared<ViewNode>();
    node->kind = kind;
    return node;
}

// Replaces the node's whole child list with the one content view. Modifiers that need a second
// child, such as background or mask, therefore fill in the list themselves instead of calling
// this.
View wrap(const View& content, std::shared_ptr<ViewNode> node) {
    node->children = {content};
    return View(std::move(node));
}

} // namespace detail

using detail::Kind;
using detail::makeNode;
using detail::wrap;

namespace {

// Catches NaN as well as both infinities. It has to run before a clamp, because std::clamp hands
// NaN back unchanged.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Runs the setter at once on the options of a new node, leaving the other options at their
// defaults. Two chained options give two nested nodes with one change each, not one node with
// both.
View imageOption(const View& view, const std::function<void(detail::ImageOptions&)>& set) {
    auto node = makeNode(Kind::imageOptions);
    set(node->imageOptions);
    return wrap(view, node);
}

// Shared by the three stack kinds. The alignment always carries both axes, even where a caller can
// choose only one of them.
View stack(Kind kind, Alignment alignment, std::optional<double> spacing, ViewList children) {
    auto node = makeNode(kind);
    node->frame.alignment = alignment;
    // Records whether a usable spacing was given, since the number alone cannot tell: an explicit
    // 0 is kept with hasSpacing true, while a missing or NaN spacing stores defaultSpacing with
    // hasSpacing false.
    node->hasSpacing = spacing.has_value() && std::isfinite(*spacing);
    node->spacing = node->hasSpacing ? *spacing : defaultSpacing;
    node->children = std::move(children);
    return View(std::move(node));
}

} // namespace

// Even a default view owns a node, of kind empty, which lets the queries below read m_node without
// a null check.
View::View() : m_node(makeNode(Kind::empty)) {}

bool View::isEmptyView() const { return m_node->kind == Kind::empty; }

// Gives 0 when ConditionalContent took its first view and 1 when it took the second, and no value
// for a view of another kind.
std::optional<int> View::conditionalBranch() const {
    return m_node->kind == Kind::conditional ? std::optional<int>(m_node->branch) : std::nullopt;
}

bool View::isTypeErased() const { return m_node->kind == Kind::anyView; }

// Returns the first child whatever the kind: the modified view for a modifier, the label for a
// link or button, but just the first of several children for a stack or group.
std::optional<View> View::wrappedContent() const {
    return m_node->children.empty() ? std::nullopt : std::optional<View>(m_node->children.front());
}

// A fixed size is stored in the ideal fields; the frame kind is what sets it apart from the
// flexible overload. Each axis is checked alone: frame(100, -5) stores a width of 100 and no
// height. Zero is a valid size.
View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    auto node = makeNode(Kind::frame);
    // Negative or non-finite fixed sizes are meaningless: such an axis stays unconstrained.
    auto valid = [](std::optional<double> v) { return v && std::isfinite(*v) && *v >= 0 ? v : std::nullopt; };
    node->frame.idealWidth = valid(width);
    node->frame.idealHeight = valid(height);
    node->frame.alignment = alignment;
    return wrap(*this, node);
}

View View::frame(std::optional<double> minWidth, std::optional<double> idealWidth, std::optional<double> maxWidth,
                 std::optional<double> minHeight, std::optional<double> idealHeight, std::optional<double> maxHeight,
                 Alignment alignment) const {
    auto node = makeNode(Kind::flexFrame);
    // Sizes that mean nothing (NaN, negative, an infinite minimum or ideal) leave the bound out.
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) && *v >= 0 ? v : std::nullopt; };
    // Unlike the other bounds, a maximum may be infinite; only NaN and negative values are
    // dropped.
    auto maximum = [](std::optional<double> v) { return v && !std::isnan(*v) && *v >= 0 ? v : std::nullopt; };
    // The values are matched to the fields by position, so this order must follow the declaration
    // order of the frame's members.
    node->frame = {finite(minWidth), finite(idealWidth), maximum(maxWidth), finite(minHeight), finite(idealHeight),
                   maximum(maxHeight), alignment};
    return wrap(*this, node);
}

// A negative amount is kept as it is; only NaN and infinity turn into 0.
View View::padding(Edges edges, double amount) const {
    auto node = makeNode(Kind::padding);
    node->edges = edges.bits;
    node->a = finiteOr(amount, 0);
    return wrap(*this, node);
}

View View::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    auto node = makeNode(Kind::aspectRatio);
    // The flag says whether a usable ratio was given. A zero, negative or non-finite ratio is
    // treated just like a missing one, and the 0 then stored in a is only a placeholder.
    node->flag = ratio && std::isfinite(*ratio) && *ratio > 0;
    node->a = node->flag ? *ratio : 0;
    node->flag2 = mode == ContentMode::fill;
    return wrap(*this, node);
}

View View::fixedSize(bool horizontal, bool vertical) const {
    auto node = makeNode(Kind::fixedSize);
    node->flag = horizontal;
    node->flag2 = vertical;
    return wrap(*this, node);
}

View View::layoutPriority(double priority) const {
    auto node = makeNode(Kind::layoutPriority);
    node->a = finiteOr(priority, 0);
    return wrap(*this, node);
}

View View::offset(double x, double y) const {
    auto node = makeNode(Kind::offset);
    node->a = finiteOr(x, 0);
    node->b = finiteOr(y, 0);
    return wrap(*this, node);
}

View View::background(View view, Alignment alignment) const {
    auto node = makeNode(Kind::background);
    // The modified view comes first and the added one second. Overlay, containerBackground and
    // mask keep the same order, so the kind alone tells what the second child is for, and
    // wrappedContent finds the modified view in all of them.
    node->children = {*this, std::move(view)};
    node->frame.alignment = alignment;
    return View(std::move(node));
}

// Turns the style into a Fill view and passes it to the overload that takes a view, so both forms
// give the same kind of node.
View View::background(ShapeStyle style) const { return background(Fill(std::move(style))); }

View View::background(ShapeStyle style, Shape shape) const { return background(ShapeView(std::move(shape), std::move(style))); }

View View::tint(QColor color) const {
    return environment([color](EnvironmentValues& env) { env.tint = color; });
}

View View::layoutDirection(LayoutDirection direction) const {
    return environment([direction](EnvironmentValues& env) { env.layoutDirection = direction; });
}

View View::overlay(View view, Alignment alignment) const {
    auto node = makeNode(Kind::overlay);
    node->children = {*this, std::move(view)};
    node->frame.alignment = alignment;
    return View(std::move(node));
}

View View::containerBackground(View view) const {
    auto node = makeNode(Kind::containerBackground);
    node->children = {*this, std::move(view)};
    return View(std::move(node));
}

View View::clipShape(Shape shape) const {
    auto node = makeNode(Kind::clip);
    node->shape.shape = std::move(shape);
    return wrap(*this, node);
}

View View::mask(View mask, Alignment alignment) const {
    auto node = makeNode(Kind::mask);
    node->children = {*this, std::move(mask)};
    node->frame.alignment = alignment;
    return View(std::move(node));
}

// The radius goes in a and the offsets in b and c. A negative radius becomes 0, while negative
// offsets are kept because they are directions.
View View::shadow(QColor color, double radius, double x, double y) const {
    auto node = makeNode(Kind::shadow);
    node->color = color;
    node->a = std::max(0.0, finiteOr(radius, 0));
    node->b = finiteOr(x, 0);
    node->c = finiteOr(y, 0);
    return wrap(*this, node);
}

View View::blur(double radius, bool opaque) const {
    auto node = makeNode(Kind::blur);
    node->a = std::max(0.0, finiteOr(radius, 0));
    node->flag = opaque;
    return wrap(*this, node);
}

View View::opacity(double opacity) const {
    auto node = makeNode(Kind::opacity);
    // The finite check comes first, so an infinite opacity of either sign falls back to 1 rather
    // than being clamped to an end; a finite 1.5 becomes 1 and -0.2 becomes 0.
    node->a = std::clamp(finiteOr(opacity, 1), 0.0, 1.0);
    return wrap(*this, node);
}

// There is no upper bound: amounts above 1 are kept. A non-finite amount falls back to 1, not 0.
View View::saturation(double amount) const {
    auto node = makeNode(Kind::saturation);
    node->a = std::max(0.0, finiteOr(amount, 1));
    return wrap(*this, node);
}

// The fallback is 1 on each axis, so a non-finite factor leaves that axis at its size. Zero and
// negative factors pass through.
View View::scaleEffect(double x, double y, UnitPoint anchor) const {
    auto node = makeNode(Kind::scale);
    node->a = finiteOr(x, 1);
    node->b = finiteOr(y, 1);
    node->anchor = anchor;
    return wrap(*this, node);
}

View View::rotationEffect(double radians, UnitPoint anchor) const {
    auto node = makeNode(Kind::rotation);
    node->a = finiteOr(radians, 0);
    node->anchor = anchor;
    return wrap(*this, node);
}

View View::blendMode(BlendMode mode) const {
    auto node = makeNode(Kind::blend);
    node->blendMode = mode;
    return wrap(*this, node);
}

View View::compositingGroup() const { return wrap(*this, makeNode(Kind::compositing)); }

View View::hidden() const { return wrap(*this, makeNode(Kind::hidden)); }

// Only stores the change; it is not called here. The modifiers built on this capture their
// arguments by value, because the function outlives the call that made it.
View View::environment(std::function<void(EnvironmentValues&)> change) const {
    auto node = makeNode(Kind::environment);
    node->environmentChange = std::move(change);
    return wrap(*this, node);
}

View View::environment(const QString& key, QVariant value) const {
    return environment([key, value](EnvironmentValues& env) { env.custom.insert(key, value); });
}

View View::font(Font font) const {
    return environment([font](EnvironmentValues& env) { env.font = font; });
}

View View::fontWeight(Font::Weight weight) const {
    return environment([weight](EnvironmentValues& env) { env.fontWeight = weight; });
}

View View::foregroundStyle(ShapeStyle style) const {
    return environment([style](EnvironmentValues& env) { env.foregroundStyle = style; });
}

// A missing, zero or negative limit clears the limit in the environment rather than leaving the
// inherited one in place. measureText then reads the empty value as no line limit.
View View::lineLimit(std::optional<int> limit) const {
    return environment([limit](EnvironmentValues& env) { env.lineLimit = limit && *limit > 0 ? limit : std::nullopt; });
}

// Uses the same 0.01 to 1 range as measureText. NaN becomes 1, which means the text may not shrink
// at all.
View View::minimumScaleFactor(double factor) const {
    const double f = std::clamp(finiteOr(factor, 1), 0.01, 1.0);
    return environment([f](EnvironmentValues& env) { env.minimumScaleFactor = f; });
}

View View::multilineTextAlignment(TextAlignment alignment) const {
    return environment([alignment](EnvironmentValues& env) { env.multilineTextAlignment = alignment; });
}

View View::truncationMode(TruncationMode mode) const {
    return environment([mode](EnvironmentValues& env) { env.truncationMode = mode; });
}

// Adds its reasons to those already in the environment, so nested calls accumulate; unredacted
// sets them back to 0 for its content.
View View::redacted(RedactionReasons reasons) const {
    return environment([reasons](EnvironmentValues& env) { env.redactionReasons |= reasons; });
}

View View::unredacted() const {
    return environment([](EnvironmentValues& env) { env.redactionReasons = 0; });
}

View View::resizable() const { return imageOption(*this, [](auto& o) { o.resizable = true; }); }
View View::interpolation(ImageInterpolation q) const { return imageOption(*this, [q](auto& o) { o.interpolation = q; }); }
View View::renderingModeTemplate() const { return imageOption(*this, [](auto& o) { o.templateRendering = true; }); }
View View::widgetAccentedFullColor() const { return imageOption(*this, [](auto& o) { o.accentedFullColor = true; }); }

View View::widgetURL(std::optional<QUrl> url) const {
    auto node = makeNode(Kind::widgetURL);
    node->url = std::move(url);
    return wrap(*this, node);
}

View View::tag(QString name) const {
    auto node = makeNode(Kind::tag);
    node->text = std::move(name);
    return wrap(*this, node);
}

View EmptyView() { return View(); }

// Adds a layer of its own around the view, which isTypeErased recognises and wrappedContent looks
// through.
View AnyView(View view) { return wrap(view, makeNode(Kind::anyView)); }

View Text(QString text) {
    auto node = makeNode(Kind::text);
    node->text = std::move(text);
    return View(std::move(node));
}

View Image(Platform::Image image) {
    auto node = makeNode(Kind::image);
    node->image = std::move(image);
    return View(std::move(node));
}

View NamedImage(QString name) {
    auto node = makeNode(Kind::namedImage);
    node->text = std::move(name);
    return View(std::move(node));
}

// Keeps only the name; no image is looked up here. The separate kind is what distinguishes it from
// NamedImage, which uses the same text field.
View SystemImage(QString name) {
    auto node = makeNode(Kind::systemImage);
    node->text = std::move(name);
    return View(std::move(node));
}

View Fill(ShapeStyle style) {
    auto node = makeNode(Kind::fill);
    node->style = std::move(style);
    return View(std::move(node));
}

View Color(QColor color) { return Fill(ShapeStyle::color(color)); }

View LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end) {
    return Fill(ShapeStyle::linearGradient(std::move(stops), start, end));
}

View LinearGradient(std::vector<QColor> colors, UnitPoint start, UnitPoint end) {
    return Fill(ShapeStyle::linearGradient(std::move(colors), start, end));
}

View MaterialView(Material material) { return Fill(ShapeStyle::material(material)); }

// The flag separates a shape given no fill from one explicitly filled with the primary style,
// since both store the same fill.
View ShapeView(Shape shape, std::optional<ShapeStyle> fill) {
    auto node = makeNode(Kind::shape);
    node->shape.shape = std::move(shape);
    node->shape.fill = fill ? fill : std::optional<ShapeStyle>(ShapeStyle::primary());
    node->flag = !fill.has_value(); // the foreground style of the environment
    return View(std::move(node));
}

View StrokedShape(Shape shape, ShapeStyle style, double lineWidth) {
    auto node = makeNode(Kind::shape);
    node->shape.shape = std::move(shape);
    node->shape.stroke = std::move(style);
    node->shape.lineWidth = std::max(0.0, finiteOr(lineWidth, 1));
    return View(std::move(node));
}

// Insets the shape by half the line width so that a stroke centred on the path stays inside the
// original outline: a width of 4 insets by 2, and the stroke reaches 2 outwards, back to the edge.
// The width is cleaned before use because the inset needs it too, not just the stroke.
View StrokeBorder(Shape shape, ShapeStyle style, double lineWidth) {
    const double width = std::max(0.0, finiteOr(lineWidth, 1));
    View view = StrokedShape(shape.inset(width / 2), std::move(style), width);
    return view;
}

// An explicit minimum of 0 is kept with the flag set and a negative one is raised to 0. Without a
// finite minimum the flag is false and a holds defaultSpacing.
View Spacer(std::optional<double> minLength) {
    auto node = makeNode(Kind::spacer);
    node->flag = minLength.has_value() && std::isfinite(*minLength);
    node->a = node->flag ? std::max(0.0, *minLength) : defaultSpacing;
    return View(std::move(node));
}

View Divider() { return View(makeNode(Kind::divider)); }

View HStack(ViewList children) { return HStack({}, std::move(children)); }
View HStack(HStackOptions options, ViewList children) {
    // Only the vertical alignment is the caller's choice; the horizontal half is filled with
    // center to complete the pair. VStack does the reverse.
    return stack(Kind::hstack, {HorizontalAlignment::center, options.alignment}, options.spacing, std::move(children));
}
View VStack(ViewList children) { return VStack({}, std::move(children)); }
View VStack(VStackOptions options, ViewList children) {
    return stack(Kind::vstack, {options.alignment, VerticalAlignment::center}, options.spacing, std::move(children));
}
View ZStack(ViewList children) { return ZStack({}, std::move(children)); }
View ZStack(Alignment alignment, ViewList children) {
    // Passing no spacing leaves hasSpacing false, since this stack offers no spacing option.
    return stack(Kind::zstack, alignment, std::nullopt, std::move(children));
}

View Group(ViewList children) {
    auto node = makeNode(Kind::group);
    node->children = std::move(children);
    return View(std::move(node));
}

// The content is kept as a function of the geometry and not called here, so this node is given no
// child.
View GeometryReader(std::function<View(const GeometryProxy&)> content) {
    auto node = makeNode(Kind::geometry);
    node->geometry = std::move(content);
    return View(std::move(node));
}

// Both views are already built when this is called, but only the chosen one is kept. The branch
// number still tells which side was taken when the two views are alike.
View ConditionalContent(bool first, View a, View b) {
    auto node = makeNode(Kind::conditional);
    node->branch = first ? 0 : 1;
    node->children = {first ? std::move(a) : std::move(b)};
    return View(std::move(node));
}

View EnvironmentReader(std::function<View(const EnvironmentValues&)> content) {
    auto node = makeNode(Kind::environmentReader);
    node->environmentContent = std::move(content);
    return View(std::move(node));
}

View Link(QUrl destination, View label) {
    auto node = makeNode(Kind::link);
    node->url = std::move(destination);
    node->children = {std::move(label)};
    return View(std::move(node));
}

View Button(View label, std::function<void()> action) {
    auto node = makeNode(Kind::button);
    node->action = std::move(action);
    node->children = {std::move(label)};
    return View(std::move(node));
}

View ProgressView(double value, double total) {
    auto node = makeNode(Kind::progress);
    node->a = value;
    node->b = total;
    return View(std::move(node));
}

// The label is the only child; the numbers go into a, b and c as value, minimum and maximum, which
// differs from the parameter order.
View CircularGauge(double value, View label, double minimum, double maximum) {
    auto node = makeNode(Kind::gauge);
    node->a = value;
    node->b = minimum;
    node->c = maximum;
    node->children = {std::move(label)};
    return View(std::move(node));
}

// Starts no download; the address and the content callback are only stored. A scale that is zero,
// negative or non-finite becomes 1.
View AsyncImage(QUrl url, AsyncImageContent content, double scale) {
    auto node = makeNode(Kind::asyncImage);
    node->url = std::move(url);
    node->asyncContent = std::move(content);
    node->a = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    return View(std::move(node));
}

} // namespace Platform::Views
