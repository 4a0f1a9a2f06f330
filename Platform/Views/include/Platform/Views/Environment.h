#pragma once

#include <Platform/Image.h>
#include <Platform/Views/Style.h>

#include <QHash>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace Platform::Views {

enum class ColorScheme { light, dark };
enum class TextAlignment { leading, center, trailing };
enum class TruncationMode { head, middle, tail };
/// Which way leading and trailing go: right-to-left mirrors stacks, alignments and padding.
enum class LayoutDirection { leftToRight, rightToLeft };

/// Why content is drawn redacted; an empty set draws it normally.
enum class RedactionReason : unsigned { placeholder = 1, privacy = 2, invalidated = 4 };
using RedactionReasons = unsigned;

/// How a widget is drawn by its host: in full colour, tinted with an accent, or as the
/// desaturated, translucent vibrant form of the lock screen.
enum class WidgetRenderingMode { fullColor, accented, vibrant };

/// The values a view reads from its surroundings. Plain values, copied down the tree and
/// changed by environment modifiers for a subtree. `custom` holds the values of other layers
/// (the widget family) by key.
struct EnvironmentValues {
    std::optional<Font> font;
    std::optional<Font::Weight> fontWeight;
    ShapeStyle foregroundStyle = ShapeStyle::primary();
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1.0;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    TruncationMode truncationMode = TruncationMode::tail;
    RedactionReasons redactionReasons = 0;
    ColorScheme colorScheme = ColorScheme::light;
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;
    /// The accent of controls (progress bars, gauges); none: the platform's blue.
    std::optional<QColor> tint;
    WidgetRenderingMode widgetRenderingMode = WidgetRenderingMode::fullColor;
    /// Pixels per point of the surface being drawn.
    double displayScale = 1.0;
    /// Called by links and by the `openURL` action; none: links do nothing when tapped.
    std::function<void(const QUrl&)> openURL;
    /// Finds the image resources that `NamedImage` names; none: such images draw nothing.
    std::function<std::optional<Platform::Image>(const QString&)> imageNamed;
    QHash<QString, QVariant> custom;

    /// The colour of a hierarchical level: black or white by scheme, at 1, 0.6, 0.3.
    QColor hierarchicalColor(int level) const;
};

} // namespace Platform::Views
