#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <FileSystem/Path.h>

#include <memory>

namespace ComicPageGeneration::detail {

/// The PDF generator of the file (`PDFPageImageGenerator::with(path:)`), from the library
/// that holds it, opened on the first PDF and kept for the life of the process. Its errors
/// pass through; when the library cannot be opened the attempt fails with `unableToLoad`.
/// Same thread as `PDFPageImageGenerator::with(path:)`.
std::shared_ptr<ComicPageImageGenerator> makePDFGenerator(const CoreFileSystem::Path& path);

} // namespace ComicPageGeneration::detail
