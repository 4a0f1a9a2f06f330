#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// A page's viewport declaration, honoured as the platform's web view does: a page that
// declares the width it is drawn for (a fixed-layout page, a scanned picture) is laid out at
// that width, and at its height when it declares one, and scaled to fit the view.
namespace Platform::Web {

/// The size a page declares for itself in its first `<meta name="viewport">` (any letter
/// case, quotes of either kind): its numeric width, and its numeric height or 0 when it
/// gives none. None without such a declaration or without a numeric width ("device-width"
/// is the view's own).
std::optional<QSizeF> declaredViewport(const QString& html);

/// The scale that fits `declared` into `view` whole: the width to the view's width, and
/// the height within the view's height when one is declared.
double viewportScale(QSizeF declared, QSizeF view);

} // namespace Platform::Web
