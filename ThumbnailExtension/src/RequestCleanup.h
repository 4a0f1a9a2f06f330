#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

namespace Vispero::detail {

/// Removes the generator's extraction folder when it lies below the factory's container
/// folder (never anything else: a single-image generator's file is the user's). Run as a
/// thumbnailer the extension is called for every file in a folder view, and leaving the
/// pages behind would fill the temporary folder. A failed removal is logged. Any thread,
/// once the generator's work has ended.
void removeExtractionFolder(const ComicPageGeneration::ComicPageImageGenerator& generator);

/// Removes the factory's container folder when it is empty, so that a request leaves the
/// temporary folder as it found it. Another request (of this process or another) may be
/// using the container: only an empty folder is removed, in one step, and a folder that is
/// not empty or already gone is left to its owner. Any thread.
void removeEmptyExtractionContainer();

} // namespace Vispero::detail
