/*
 * Builds the values that describe appearance: styles, shapes and fonts. Factories fill in a new
 * value, and the modifying methods are const and return a changed copy, so a value can be shared
 * freely between views. Input is limited to its valid range mostly when the value is made, while
 * anything that depends on the surroundings waits: a hierarchical level becomes a colour through
 * the environment, a shape becomes a path once its rectangle is known, and a font becomes a QFont
 * once its scale factor is known.
 */
#include <Platform/Views/Environment.h>
#include <Platform/Views/Style.h>

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace Platform::Views {

ShapeStyle ShapeStyle::color(QColor color) {
    ShapeStyle style;
    style.m_kind = Kind::color;
    style.m_color = color;
    return style;
}

ShapeStyle ShapeStyle::hierarchical(int level) {
    ShapeStyle style;
    style.m_kind = Kind::hierarchical;
    // The range matches the four alphas in `hierarchicalColor`; a further level needs a change in
    // both places.
    style.m_level = std::clamp(level, 0, 3);
    return style;
}

ShapeStyle ShapeStyle::linearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end) {
    ShapeStyle style;
    style.m_kind = Kind::linearGradient;
    style.m_stops = std::move(stops);
    style.m_start = start;
    style.m_end = end;
    return style;
}

// Spreads the colours evenly and hands over to the overload that takes stops. Three colours get 0,
// 0.5 and 1. A single colour gets 0, which avoids dividing by zero, and an empty list gives no
// stops.
ShapeStyle ShapeStyle::linearGradient(std::vector<QColor> colors, UnitPoint start, UnitPoint end) {
    std::vector<GradientStop> stops;
    const double count = static_cast<double>(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        stops.push_back({colors[i], count > 1 ? static_cast<double>(i) / (count - 1) : 0.0});
    }
    return linearGradient(std::move(stops), start, end);
}

ShapeStyle ShapeStyle::material(Material material) {
    ShapeStyle style;
    style.m_kind = Kind::material;
    style.m_material = material;
    return style;
}

// Opacities multiply, so applying 0.5 twice gives 0.25. A value that is not finite counts as 1 and
// changes nothing.
ShapeStyle ShapeStyle::opacity(double opacity) const {
    ShapeStyle style = *this;
    style.m_opacity *= std::clamp(std::isfinite(opacity) ? opacity : 1.0, 0.0, 1.0);
    return style;
}

// Level 1 in the dark scheme is white at 60 percent. The level is clamped again because this can
// be called without going through `ShapeStyle::hierarchical`.
QColor EnvironmentValues::hierarchicalColor(int level) const {
    static constexpr double alphas[] = {1.0, 0.6, 0.3, 0.18};
    QColor color = colorScheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(alphas[std::clamp(level, 0, 3)]);
    return color;
}

Shape Shape::rectangle() { return {}; }

Shape Shape::roundedRectangle(double cornerRadius, RoundedCornerStyle style) {
    Shape shape;
    shape.m_kind = Kind::rounded;
    // An infinite radius becomes 0 and gives square corners, not a capsule. The upper limit
    // depends on the rectangle, so `path` applies it.
    shape.m_radius = std::max(0.0, std::isfinite(cornerRadius) ? cornerRadius : 0.0);
    shape.m_cornerStyle = style;
    return shape;
}

Shape Shape::capsule() {
    Shape shape;
    shape.m_kind = Kind::capsule;
    return shape;
}

Shape Shape::circle() {
    Shape shape;
    shape.m_kind = Kind::circle;
    return shape;
}

Shape Shape::ellipse() {
    Shape shape;
    shape.m_kind = Kind::ellipse;
    return shape;
}

Shape Shape::custom(std::function<QPainterPath(const QRectF&)> path) {
    Shape shape;
    shape.m_kind = Kind::custom;
    shape.m_path = std::move(path);
    return shape;
}

// Insets add up: 2 followed by 3 gives 5, and a negative amount grows the shape. The corner radius
// stays as it was, since only the rectangle in `path` is affected.
Shape Shape::inset(double amount) const {
    Shape shape = *this;
    shape.m_inset += amount;
    return shape;
}

namespace {

// Continuous corners: the corner curve starts earlier than a circular arc and eases into
// the straight edge (a superellipse-like cubic), which is what the platform draws.
void addContinuousRoundedRect(QPainterPath& path, const QRectF& r, double radius) {
    const double k = 1.28; // how far along the edge the curve begins, in radii
    // Capping at half of each side keeps the curves of neighbouring corners from overlapping.
    // Radius 10 in 100 × 40 gives e = 12.8 and c = 5.76; radius 20 would give 25.6 and is held at
    // 20.
    const double e = std::min({radius * k, r.width() / 2, r.height() / 2});
    const double c = e * 0.45; // control-point pull toward the corner
    path.moveTo(r.left() + e, r.top());
    path.lineTo(r.right() - e, r.top());
    // Both control points lie on the edges that meet at the corner, c away from it, so the curve
    // leaves and joins the straight lines without a kink. The other three corners repeat this
    // clockwise.
    path.cubicTo(r.right() - c, r.top(), r.right(), r.top() + c, r.right(), r.top() + e);
    path.lineTo(r.right(), r.bottom() - e);
    path.cubicTo(r.right(), r.bottom() - c, r.right() - c, r.bottom(), r.right() - e, r.bottom());
    path.lineTo(r.left() + e, r.bottom());
    path.cubicTo(r.left() + c, r.bottom(), r.left(), r.bottom() - c, r.left(), r.bottom() - e);
    path.lineTo(r.left(), r.top() + e);
    path.cubicTo(r.left(), r.top() + c, r.left() + c, r.top(), r.left() + e, r.top());
    path.closeSubpath();
}

} // namespace

// The inset is applied first, so every kind works from the reduced rectangle `r`. If nothing is
// left of it, as with an inset of 5 in a width of 10, the path is empty.
QPainterPath Shape::path(const QRectF& rect) const {
    const QRectF r = rect.adjusted(m_inset, m_inset, -m_inset, -m_inset);
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0) {
        return path;
    }
    switch (m_kind) {
    case Kind::rectangle:
        path.addRect(r);
        break;
    case Kind::rounded: {
        // A radius of 30 in 100 × 40 is reduced to 20, which rounds the short ends completely.
        const double radius = std::min({m_radius, r.width() / 2, r.height() / 2});
        if (m_cornerStyle == RoundedCornerStyle::continuous && radius > 0) {
            addContinuousRoundedRect(path, r, radius);
        } else {
            path.addRoundedRect(r, radius, radius);
        }
        break;
    }
    case Kind::capsule: {
        // Capsules use plain circular arcs; the corner style has no influence on them.
        const double radius = std::min(r.width(), r.height()) / 2;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case Kind::circle: {
        // The circle takes the shorter side and is centred along the longer one: in 100 × 40 at
        // the origin it spans x from 30 to 70.
        const double side = std::min(r.width(), r.height());
        path.addEllipse(QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
        break;
    }
    case Kind::ellipse:
        path.addEllipse(r);
        break;
    case Kind::custom:
        // A custom shape without a function gives an empty path. One with a function receives the
        // rectangle after the inset and need not apply it itself.
        if (m_path) {
            path = m_path(r);
        }
        break;
    }
    return path;
}

// Headline is the only style here that sets a weight; the others keep the font's default. The
// style is remembered in `m_style`, but `qfont` works from size, weight and design alone.
Font Font::system(TextStyle style) {
    // Sizes and weights of the platform's text styles at the default content size.
    Font font;
    font.m_style = style;
    switch (style) {
    case TextStyle::largeTitle: font.m_size = 34; break;
    case TextStyle::title: font.m_size = 28; break;
    case TextStyle::title2: font.m_size = 22; break;
    case TextStyle::title3: font.m_size = 20; break;
    case TextStyle::headline: font.m_size = 17; font.m_weight = Weight::semibold; break;
    case TextStyle::subheadline: font.m_size = 15; break;
    case TextStyle::body: font.m_size = 17; break;
    case TextStyle::callout: font.m_size = 16; break;
    case TextStyle::footnote: font.m_size = 13; break;
    case TextStyle::caption: font.m_size = 12; break;
    case TextStyle::caption2: font.m_size = 11; break;
    }
    return font;
}

Font Font::system(double size, Weight weight, Design design) {
    Font font;
    // A size that is zero, negative or not finite falls back to 17, the same as the body style.
    font.m_size = std::isfinite(size) && size > 0 ? size : 17;
    font.m_weight = weight;
    font.m_design = design;
    return font;
}

Font Font::weight(Weight weight) const {
    Font font = *this;
    font.m_weight = weight;
    return font;
}

// The size is multiplied by `factor`, so 17 at 0.5 gives 8.5 points. The floor of 0.5 is there
// because QFont rejects sizes of zero or less.
QFont Font::qfont(double factor) const {
    QFont font;
    switch (m_design) {
    // The DejaVu families are named first: the generic names follow whatever fonts the machine
    // has (with the Noto fonts the reader installs, "Sans Serif" is Noto Sans, whose taller lines
    // change how many of them a widget's text gets), and a picture must not depend on that.
    case Design::serif:
        font.setStyleHint(QFont::Serif);
        font.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")});
        break;
    // This replaces the whole font object, so weight, size, hinting and kerning have to be set
    // after the switch.
    case Design::monospaced: font = QFontDatabase::systemFont(QFontDatabase::FixedFont); break;
    case Design::standard:
    case Design::rounded:
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        break;
    }
    static constexpr QFont::Weight weights[] = {QFont::ExtraLight, QFont::Thin, QFont::Light, QFont::Normal,
                                                QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold,
                                                QFont::Black};
    // The weight's enumerator value is the index, so the table must keep the order and length of
    // `Weight`.
    font.setWeight(weights[static_cast<int>(m_weight)]);
    // Text is laid out on 72-dpi devices, where a point is one unit of the layout.
    font.setPointSizeF(std::max(0.5, m_size * factor));
    // Without hinting, glyphs are not fitted to the pixel grid, so their widths follow the size
    // more evenly when text is scaled.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace Platform::Views
