#pragma once

#include <Platform/Image.h>
#include <Platform/Views/Environment.h>
#include <Platform/Views/Style.h>

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Views {

namespace detail {
struct ViewNode;
}

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;
    static constexpr Alignment center() { return {}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
};

/// Edges, as a set: `Edge::top | Edge::bottom`.
struct Edges {
    unsigned bits = 0;
    constexpr Edges operator|(Edges other) const { return {bits | other.bits}; }
    constexpr bool contains(Edges other) const { return (bits & other.bits) == other.bits && other.bits != 0; }
};
namespace Edge {
inline constexpr Edges top{1};
inline constexpr Edges leading{2};
inline constexpr Edges bottom{4};
inline constexpr Edges trailing{8};
inline constexpr Edges all{15};
inline constexpr Edges horizontal{10};
inline constexpr Edges vertical{5};
} // namespace Edge

enum class ContentMode { fit, fill };
enum class BlendMode { normal, multiply, screen, overlay, darken, lighten, destinationOut, sourceAtop };
enum class ImageInterpolation { none, low, medium, high };

/// The framework's default spacing between views of a stack and its default padding.
inline constexpr double defaultSpacing = 8;
inline constexpr double defaultPadding = 16;

/// A view value: an immutable description of what to draw, shared freely (copying a View
/// copies a pointer). Modifiers return new views that wrap this one. Build views on the
/// main thread; the values themselves may be read from any thread.
class View {
public:
    /// An empty view: takes no space, draws nothing.
    View();
    explicit View(std::shared_ptr<const detail::ViewNode> node) : m_node(std::move(node)) {}

    const detail::ViewNode& node() const { return *m_node; }
    std::shared_ptr<const detail::ViewNode> nodePointer() const { return m_node; }
    bool isEmptyView() const;
    /// For conditional content: 0 for the first branch, 1 for the second; none otherwise.
    std::optional<int> conditionalBranch() const;
    /// True for a type-erased view (`AnyView`).
    bool isTypeErased() const;
    /// The view a conditional, type-erased or modifier view wraps; none for a leaf.
    std::optional<View> wrappedContent() const;

    // Layout
    View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = {}) const;
    /// A flexible frame; `infinity` as a maximum takes all the space offered.
    View frame(std::optional<double> minWidth, std::optional<double> idealWidth, std::optional<double> maxWidth,
               std::optional<double> minHeight, std::optional<double> idealHeight, std::optional<double> maxHeight,
               Alignment alignment = {}) const;
    View frame(Alignment alignment, std::optional<double> maxWidth, std::optional<double> maxHeight) const {
        return frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, maxHeight, alignment);
    }
    View padding(double amount = defaultPadding) const { return padding(Edge::all, amount); }
    View padding(Edges edges, double amount = defaultPadding) const;
    /// The aspect ratio width ÷ height; none: the content's own ideal proportions.
    View aspectRatio(std::optional<double> ratio, ContentMode mode) const;
    View scaledToFit() const { return aspectRatio(std::nullopt, ContentMode::fit); }
    View scaledToFill() const { return aspectRatio(std::nullopt, ContentMode::fill); }
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View layoutPriority(double priority) const;
    View offset(double x, double y) const;

    // Layers
    View background(View view, Alignment alignment = {}) const;
    View background(ShapeStyle style) const;
    /// A background of `style` in `shape`, behind the view.
    View background(ShapeStyle style, Shape shape) const;
    View overlay(View view, Alignment alignment = {}) const;
    /// The background the widget host draws behind the whole widget.
    View containerBackground(View view) const;

    // Effects
    View clipShape(Shape shape) const;
    View clipped() const { return clipShape(Shape::rectangle()); }
    View cornerRadius(double radius) const { return clipShape(Shape::roundedRectangle(radius)); }
    View mask(View mask, Alignment alignment = {}) const;
    View shadow(QColor color, double radius, double x = 0, double y = 0) const;
    /// A Gaussian blur; `opaque` keeps the edges opaque instead of fading them.
    View blur(double radius, bool opaque = false) const;
    View opacity(double opacity) const;
    View saturation(double amount) const;
    View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center()) const;
    View scaleEffect(double s) const { return scaleEffect(s, s); }
    /// Rotation by an angle in radians (negative: counter-clockwise) about the anchor.
    View rotationEffect(double radians, UnitPoint anchor = UnitPoint::center()) const;
    View blendMode(BlendMode mode) const;
    /// Draws the content into a layer of its own before compositing it (blend modes inside
    /// act on the layer only).
    View compositingGroup() const;
    View drawingGroup() const { return compositingGroup(); }
    View hidden() const;

    // Environment
    View font(Font font) const;
    View fontWeight(Font::Weight weight) const;
    View foregroundStyle(ShapeStyle style) const;
    View foregroundColor(QColor color) const { return foregroundStyle(ShapeStyle::color(color)); }
    View lineLimit(std::optional<int> limit) const;
    View minimumScaleFactor(double factor) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View truncationMode(TruncationMode mode) const;
    View redacted(RedactionReasons reasons) const;
    View unredacted() const;
    View tint(QColor color) const;
    View layoutDirection(LayoutDirection direction) const;
    /// Widgets have no safe areas to ignore: the view unchanged.
    View ignoresSafeArea() const { return *this; }
    View environment(std::function<void(EnvironmentValues&)> change) const;
    /// A custom environment value (the widget family), by key.
    View environment(const QString& key, QVariant value) const;

    // Images
    View resizable() const;
    View interpolation(ImageInterpolation quality) const;
    /// Template images take the foreground style.
    View renderingModeTemplate() const;
    /// Keeps the image's colours when the host draws in the accented mode.
    View widgetAccentedFullColor() const;

    // Other
    /// The URL the widget opens when tapped anywhere (read by the widget host).
    View widgetURL(std::optional<QUrl> url) const;
    /// A name for tests: the layout's frames are found by it.
    View tag(QString name) const;

private:
    std::shared_ptr<const detail::ViewNode> m_node;
};

using ViewList = std::vector<View>;

// Primitive views
View EmptyView();
View AnyView(View view);
View Text(QString text);
View Image(Platform::Image image);
/// A picture of the image resources the renderer's resolver knows by name.
View NamedImage(QString name);
/// A system symbol, drawn at the current font's size.
View SystemImage(QString name);
View Color(QColor color);
View Fill(ShapeStyle style);
View LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end);
View LinearGradient(std::vector<QColor> colors, UnitPoint start, UnitPoint end);
View MaterialView(Material material);
View ShapeView(Shape shape, std::optional<ShapeStyle> fill = std::nullopt);
View StrokedShape(Shape shape, ShapeStyle style, double lineWidth = 1);
/// The stroke drawn inside the shape's frame.
View StrokeBorder(Shape shape, ShapeStyle style, double lineWidth = 1);
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();

struct HStackOptions {
    VerticalAlignment alignment = VerticalAlignment::center;
    std::optional<double> spacing;
};
struct VStackOptions {
    HorizontalAlignment alignment = HorizontalAlignment::center;
    std::optional<double> spacing;
};
View HStack(ViewList children);
View HStack(HStackOptions options, ViewList children);
View VStack(ViewList children);
View VStack(VStackOptions options, ViewList children);
View ZStack(ViewList children);
View ZStack(Alignment alignment, ViewList children);
/// Children that join their parent's layout as if written there (a stack's rows).
View Group(ViewList children);

/// The size offered to a geometry reader.
struct GeometryProxy {
    QSizeF size;
};
/// Takes all the space offered and builds its content for that size (placed top leading).
View GeometryReader(std::function<View(const GeometryProxy&)> content);

/// Content whose branch is fixed when it is made: `first` true shows `a`, else `b`. The
/// branch is part of the view's identity.
View ConditionalContent(bool first, View a, View b);
/// Content built from the environment when laid out.
View EnvironmentReader(std::function<View(const EnvironmentValues&)> content);

View Link(QUrl destination, View label);
View Button(View label, std::function<void()> action);
/// A linear progress bar, value ÷ total filled.
View ProgressView(double value, double total = 1.0);
/// A ring filled to value in [minimum, maximum], around its label (the circular capacity
/// gauge of accessory widgets).
View CircularGauge(double value, View label, double minimum = 0, double maximum = 1);

} // namespace Platform::Views
