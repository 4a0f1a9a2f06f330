#pragma once

#include "ViewNode.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Platform::Views::detail {

/// Where a child of `size` sits in `rect` by `alignment`; leading and trailing follow the
/// environment's layout direction.
QPointF aligned(Alignment alignment, const QRectF& rect, QSizeF size, const EnvironmentValues& env);

/// True for views that pass layout straight to their single content (modifiers that only
/// draw, environment changes, links, tags …).
bool isTransparent(Kind kind);

} // namespace Platform::Views::detail
