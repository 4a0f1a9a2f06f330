#pragma once

#include <Platform/Bundle.h>

namespace Utilities::detail {

/// The module's resource bundle "VoreraZadu_Utilities.bundle", found once per process (main
/// bundle's resources, then next to this module's code, then the main bundle's folder).
/// Stops the program when it is missing.
const Platform::Bundle& moduleBundle();

/// A string of the bundle's table "Localizable" (`value` when missing), passed through the
/// platform's string formatting with the current locale and no arguments.
QString localizedModuleString(const Platform::Bundle& bundle, const QString& key, const QString& value);

} // namespace Utilities::detail
