#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace Platform::Views {

/// A point in unit coordinates of a rectangle: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    QPointF in(const QRectF& rect) const { return {rect.x() + x * rect.width(), rect.y() + y * rect.height()}; }
};

struct GradientStop {
    QColor color;
    double location = 0;
};

/// Translucent fills that stand for the platform's blur materials.
enum class Material { ultraThin, thin, regular, thick, ultraThick };

/// What a shape or text is filled with: a colour, a level of the foreground hierarchy
/// (primary, secondary, tertiary: resolved against the environment), a linear gradient or a
/// material.
class ShapeStyle {
public:
    enum class Kind { color, hierarchical, linearGradient, material };

    static ShapeStyle color(QColor color);
    static ShapeStyle primary() { return hierarchical(0); }
    static ShapeStyle secondary() { return hierarchical(1); }
    static ShapeStyle tertiary() { return hierarchical(2); }
    static ShapeStyle hierarchical(int level);
    static ShapeStyle linearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end);
    /// Evenly spaced colours.
    static ShapeStyle linearGradient(std::vector<QColor> colors, UnitPoint start, UnitPoint end);
    static ShapeStyle material(Material material);

    Kind kind() const { return m_kind; }
    QColor colorValue() const { return m_color; }
    int level() const { return m_level; }
    const std::vector<GradientStop>& stops() const { return m_stops; }
    UnitPoint start() const { return m_start; }
    UnitPoint end() const { return m_end; }
    Material materialValue() const { return m_material; }
    /// The same style at `opacity` times its alpha.
    ShapeStyle opacity(double opacity) const;
    double opacityFactor() const { return m_opacity; }

private:
    Kind m_kind = Kind::color;
    QColor m_color = Qt::black;
    int m_level = 0;
    std::vector<GradientStop> m_stops;
    UnitPoint m_start;
    UnitPoint m_end;
    Material m_material = Material::regular;
    double m_opacity = 1;
};

enum class RoundedCornerStyle { circular, continuous };

/// A shape: a path made for the rectangle it is given.
class Shape {
public:
    static Shape rectangle();
    static Shape roundedRectangle(double cornerRadius, RoundedCornerStyle style = RoundedCornerStyle::circular);
    static Shape capsule();
    static Shape circle();
    static Shape ellipse();
    /// A shape of one's own: `path` gives the outline for a rectangle.
    static Shape custom(std::function<QPainterPath(const QRectF&)> path);

    QPainterPath path(const QRectF& rect) const;
    /// The same shape drawn `amount` inside the rectangle it is given.
    Shape inset(double amount) const;
    double cornerRadius() const { return m_radius; }

private:
    enum class Kind { rectangle, rounded, capsule, circle, ellipse, custom };
    Kind m_kind = Kind::rectangle;
    double m_radius = 0;
    double m_inset = 0;
    RoundedCornerStyle m_cornerStyle = RoundedCornerStyle::circular;
    std::function<QPainterPath(const QRectF&)> m_path;
};

/// A font of the framework: a text style or an explicit size, with weight and design.
class Font {
public:
    enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
    enum class Design { standard, serif, rounded, monospaced };

    static Font body() { return system(TextStyle::body); }
    static Font system(TextStyle style);
    static Font system(double size, Weight weight = Weight::regular, Design design = Design::standard);

    Font weight(Weight weight) const;
    Font bold() const { return weight(Weight::bold); }
    double size() const { return m_size; }
    Weight fontWeight() const { return m_weight; }
    std::optional<TextStyle> textStyle() const { return m_style; }
    /// The Qt font at `size() * factor` points (the renderer lays text out in points).
    QFont qfont(double factor = 1.0) const;

    bool operator==(const Font& other) const = default;

private:
    std::optional<TextStyle> m_style;
    double m_size = 17;
    Weight m_weight = Weight::regular;
    Design m_design = Design::standard;
};

} // namespace Platform::Views
