#pragma once

#include <Platform/Bundle.h>

namespace ComicPageGeneration::detail {

/// The module's resource bundle "VoreraZadu_ComicPageGeneration.bundle", found once per
/// process (main bundle's resources, next to this module's code, the main bundle's folder).
/// Stops the program when it is missing.
const Platform::Bundle& moduleBundle();

/// A string of the bundle's table "Localizable" (`value` when missing), passed through the
/// platform's string formatting with the current locale and no arguments.
QString localizedString(const QString& key, const QString& value);

} // namespace ComicPageGeneration::detail
