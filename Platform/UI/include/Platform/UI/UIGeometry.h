#pragma once

#include <QMarginsF>
#include <QRectF>

#include <cstdint>

namespace Platform {

/// Insets of the four edges. `left` always goes to the leading edge and `right` to the
/// trailing edge where the layer pins edges, whatever the layout direction.
struct UIEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;

    /// `rect` with its edges moved inwards by the insets.
    QRectF inset(const QRectF& rect) const { return rect.adjusted(left, top, -right, -bottom); }
};

/// The corners of a rectangle, as a bit set; `allCorners` has every bit set.
enum class UIRectCorner : std::uint64_t {
    topLeft = 1u << 0,
    topRight = 1u << 1,
    bottomLeft = 1u << 2,
    bottomRight = 1u << 3,
    allCorners = ~std::uint64_t(0),
};

constexpr UIRectCorner operator|(UIRectCorner a, UIRectCorner b) {
    return UIRectCorner(std::uint64_t(a) | std::uint64_t(b));
}
constexpr bool contains(UIRectCorner set, UIRectCorner corner) {
    return (std::uint64_t(set) & std::uint64_t(corner)) == std::uint64_t(corner);
}

} // namespace Platform
