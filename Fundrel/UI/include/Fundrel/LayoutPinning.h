#pragma once

#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIGeometry.h>

#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

namespace Fundrel {

using Constraint = std::shared_ptr<Platform::NSLayoutConstraint>;

/// The four edge constraints of a view pinned to another.
struct AnchorConstraints {
    Constraint top;
    Constraint bottom;
    Constraint leading;
    Constraint trailing;

    /// [top, bottom, leading, trailing].
    std::vector<Constraint> allConstraints() const { return {top, bottom, leading, trailing}; }
    /// Sets the constants from `margins` with the signs of creation: top, −bottom, left
    /// (leading), −right (trailing).
    void update(const Platform::UIEdgeInsets& margins) const;
};

/// The two centre constraints of a view centred in another.
struct CenterConstraints {
    Constraint horizontal;
    Constraint vertical;

    /// [horizontal, vertical].
    std::vector<Constraint> allConstraints() const { return {horizontal, vertical}; }
};

/// The edges a single-edge pin names.
namespace Edge {
enum class Horizontal { trailing, leading };
enum class Vertical { top, bottom };
} // namespace Edge

/// Every operation turns off the receiver's autoresizing-mask translation, makes its
/// constraints with the receiver as first item (receiver edge = other edge ± margin: + for a
/// top or leading edge of the receiver, − for a bottom or trailing one) and activates them.
/// The superview forms give no value, and change nothing, for a view without a superview.
/// Main thread only.

AnchorConstraints pinEdgesTo(QWidget* view, QWidget* other, const Platform::UIEdgeInsets& margins = {});
std::optional<AnchorConstraints> pinEdgesToSuperview(QWidget* view, const Platform::UIEdgeInsets& margins = {});
AnchorConstraints pinEdgesToViewSafeArea(QWidget* view, QWidget* other, const Platform::UIEdgeInsets& margins = {});
std::optional<AnchorConstraints> pinEdgesToSuperviewSafeArea(QWidget* view,
                                                             const Platform::UIEdgeInsets& margins = {});

Constraint pinEdgeToView(QWidget* view, Edge::Horizontal edge, QWidget* other, double margin = 0);
Constraint pinEdgeToView(QWidget* view, Edge::Vertical edge, QWidget* other, double margin = 0);
std::optional<Constraint> pinEdgeToSuperview(QWidget* view, Edge::Horizontal edge, double margin = 0);
std::optional<Constraint> pinEdgeToSuperview(QWidget* view, Edge::Vertical edge, double margin = 0);
Constraint pinEdgeToViewSafeArea(QWidget* view, Edge::Horizontal edge, QWidget* other, double margin = 0);
Constraint pinEdgeToViewSafeArea(QWidget* view, Edge::Vertical edge, QWidget* other, double margin = 0);
std::optional<Constraint> pinEdgeToSuperviewSafeArea(QWidget* view, Edge::Horizontal edge, double margin = 0);
std::optional<Constraint> pinEdgeToSuperviewSafeArea(QWidget* view, Edge::Vertical edge, double margin = 0);
/// The receiver's `edge` to the `to` edge of `of`; the sign follows the receiver's edge.
Constraint pinEdgeToView(QWidget* view, Edge::Horizontal edge, Edge::Horizontal to, QWidget* of, double margin = 0);
Constraint pinEdgeToView(QWidget* view, Edge::Vertical edge, Edge::Vertical to, QWidget* of, double margin = 0);
Constraint pinEdgeToViewSafeArea(QWidget* view, Edge::Horizontal edge, Edge::Horizontal to, QWidget* of,
                                 double margin = 0);
Constraint pinEdgeToViewSafeArea(QWidget* view, Edge::Vertical edge, Edge::Vertical to, QWidget* of,
                                 double margin = 0);

/// [width, height], each made and activated in turn.
std::vector<Constraint> pin(QWidget* view, QSizeF size);
Constraint pinWidth(QWidget* view, double width);
Constraint pinHeight(QWidget* view, double height);
/// width = other's width × multiplier (height likewise).
Constraint pinWidth(QWidget* view, QWidget* other, double multiplier = 1);
Constraint pinHeight(QWidget* view, QWidget* other, double multiplier = 1);
/// width = the receiver's own height × multiplier.
Constraint pinAspectRatio(QWidget* view, double multiplier);

std::optional<Constraint> alignVerticallyInSuperview(QWidget* view, double offset = 0);
std::optional<Constraint> alignHorizontallyInSuperview(QWidget* view, double offset = 0);
Constraint alignVerticallyTo(QWidget* view, QWidget* other, double offset = 0);
Constraint alignHorizontallyTo(QWidget* view, QWidget* other, double offset = 0);
std::optional<CenterConstraints> centerInSuperview(QWidget* view);

} // namespace Fundrel
