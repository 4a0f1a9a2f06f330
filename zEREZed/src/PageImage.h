#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finding the image a page document shows.
namespace zEREZed::detail {

/// Every substring of `text` that matches `pattern` (compiled case-insensitively), in
/// order; none when the pattern does not compile.
QStringList matches(const QString& pattern, const QString& text);

/// The source named by the first image tag of a page (a tag on one line), cleaned of its
/// attribute name, quotes, backslashes and surrounding "/"; absent without one.
std::optional<QString> pageImageSource(const QString& pageText);

/// The key in the book's images of `source`, relative to the page at `pageRelativeHref`:
/// leading "../" climb from the page's folder.
QString pageImageKey(const QString& pageRelativeHref, QString source);

} // namespace zEREZed::detail
