#pragma once

#include <QRectF>
#include <QSizeF>

namespace Fundrel {

/// The shape of a size or rectangle.
enum class PageFormType { vertical, horizontal, squared };

/// `squared` when width equals height, else `horizontal` when wider, else `vertical` (a
/// NaN side gives `vertical`). A rectangle uses its stored width and height.
PageFormType formType(QSizeF size);
PageFormType formType(const QRectF& rect);
bool isFormType(QSizeF size, PageFormType type);
bool isFormType(const QRectF& rect, PageFormType type);

} // namespace Fundrel
