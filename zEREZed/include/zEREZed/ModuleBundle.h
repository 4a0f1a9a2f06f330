#pragma once

#include <Platform/Bundle.h>

namespace zEREZed {

/// The module's resource bundle "zEREZed_zEREZed.bundle" (page script "Bridge.js", page
/// style sheet "Style.css", icons), found once per process in the main bundle's resources,
/// next to the module's code, or in the main bundle's folder. A missing bundle stops the
/// program with "unable to find bundle named zEREZed_zEREZed". Any thread.
const Platform::Bundle& moduleBundle();

} // namespace zEREZed
