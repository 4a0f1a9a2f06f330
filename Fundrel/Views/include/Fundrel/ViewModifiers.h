#pragma once

#include <Platform/Views/View.h>

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// Conditional modifiers of declarative views. Each calls exactly one of its closures, exactly
// once, when evaluated (none for `if_` with a false condition and `ifNotIOS16` from 16.0).
// The branch taken is part of the result's identity (a two-branch conditional view), except
// for `ifMac`. Main thread, as views are built there.
namespace Fundrel {

using Platform::Views::View;
using ViewTransform = std::function<View(View)>;

/// transform(view) when `condition`, else the view unchanged (false branch).
View if_(const View& view, bool condition, const ViewTransform& transform);
/// transform(view) when `condition`, else else_(view).
View if_(const View& view, bool condition, const ViewTransform& transform, const ViewTransform& else_);
/// The closure's view when it gives one that is not an empty view; else the view unchanged.
View apply(const View& view, const std::function<std::optional<View>(View)>& transform);
/// A type-erased iOS26(view) from system version 26.0, else else_(view).
View ifOS26Available(const View& view, const ViewTransform& iOS26, const ViewTransform& else_);
/// transform(view) below system version 16.0, else the view unchanged and type-erased.
View ifNotIOS16(const View& view, const ViewTransform& transform);
/// Always transform(view), without a conditional wrapper: the library runs on the Mac only.
View ifMac(const View& view, const ViewTransform& transform);

/// The declarative colour of hex text: the colour `colorFromHex` reads, as a view that fills
/// its space. None when the text holds no hex number.
std::optional<View> Color(const QString& hex);
/// The same colour as a fill style.
std::optional<Platform::Views::ShapeStyle> ColorStyle(const QString& hex);

} // namespace Fundrel
