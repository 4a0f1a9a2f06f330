#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <memory>

namespace ComicPageGeneration {

/// Chooses and builds the page-image generator of one file.
///
/// How the format is chosen: a file whose lower-cased extension is a page-image extension
/// gets the single-image generator, reading nothing. Any other file gets an extraction
/// folder of its own (a new UUID below `temporaryExtractionContainerPath()`, named, not
/// made) and goes through the optimistic format fallback: its extension's comic format
/// first, then every other one in order, until one builds a generator (an archive
/// generator for the RAR, ZIP and 7z families, the PDF generator for PDF). When the
/// fallback has ended the folder is removed if a failed attempt left it behind.
struct ComicPageImageGeneratorFactory {
    /// The folder "ComicPageImageGenerator" of the temporary folder (computed, not created).
    static CoreFileSystem::Path temporaryExtractionContainerPath();

    /// The generator for the file, owned by the caller. Runs on the main actor; the caller
    /// may be any task and resumes on its own executor. Throws the fallback's error: the
    /// attempt with the extension's own format, or `ComicExtensionError` for an extension
    /// that names no format (`missingExtension` when there is none).
    static Platform::Async<std::shared_ptr<ComicPageImageGenerator>> pageImageGenerator(CoreFileSystem::Path path);
};

} // namespace ComicPageGeneration
