#pragma once

#include <Platform/Image.h>

#include <QString>

#include <optional>

namespace Lumetta {

/// The text of `key` in the extension's "Localizable" table, else `english` (the key itself
/// by default), formatted with no arguments ("%%" reads "%"). Computed once per key and
/// process; any thread.
QString localized(const QString& key, const QString& english = QString());

/// An image resource of the extension's bundle by name ("logo", "cover_placeholder"): a
/// file "<name>.png" (or the name as given, when it has an image extension) among the
/// bundle's image files, listed once per process. Names are outside input when they come
/// from a cover reference: they are only compared with the listed names, never joined into a
/// path. Read through the bounded image loader. Any thread.
std::optional<Platform::Image> bundleImage(const QString& name);

} // namespace Lumetta
