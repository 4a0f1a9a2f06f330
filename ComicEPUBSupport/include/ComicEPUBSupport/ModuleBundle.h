#pragma once

#include <Platform/Bundle.h>

namespace ComicEPUBSupport {

/// The module's resource bundle "VoreraZadu_ComicEPUBSupport.bundle" (the page style sheet
/// and script of pages drawn off screen), found once per process in the main bundle's
/// resources, next to the module's code, or in the main bundle's folder. A missing bundle
/// stops the program with "unable to find bundle named VoreraZadu_ComicEPUBSupport".
const Platform::Bundle& moduleBundle();

} // namespace ComicEPUBSupport
