#pragma once

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>
#include <zEREZed/EPUBReader.h>

#include <memory>
#include <optional>

// The EPUB reader as the page-image side opens it.
namespace ComicEPUBSupport {

/// A reader over the book at `path`, configured for drawing pages off screen: an unpacked
/// book when the path is a local folder (`ePUBFolderWrapper`), else a zipped book
/// (`ePUBFileDecompressor`). The book is unpacked, when it ever is, into `extractionPath`
/// (without one, into the EPUB module's own folder for the book). Reads nothing of the book
/// but its listing. The decompressor's and the reader's errors pass unchanged. Any thread.
Platform::Async<std::shared_ptr<zEREZed::EPUBReader>> makeEPUBReader(
    CoreFileSystem::Path path, std::optional<CoreFileSystem::Path> extractionPath);

/// Whether the decompressor's files make an EPUB book: it holds "META-INF/container.xml",
/// or a "mimetype" file that says "application/epub+zip". A ZIP of pictures is not one.
/// Never throws.
Platform::Async<bool> holdsEPUBBook(std::shared_ptr<zEREZed::ePUBDecompressor> decompressor);

/// The configuration of readers that draw pages off screen: every default but a 2-second
/// render time-out with 2 retries, no fade-in, horizontal scrolling that cannot be changed,
/// and exactly the module bundle's "KaviroEpubStyle.css" and "KaviroEpubScripts.js". A
/// bundle without either stops the program (a packaging fault).
std::shared_ptr<zEREZed::EPUBReader::Configuration> pageImageConfiguration();

/// Whether the book looks like a text book: its top-level table of contents names exactly
/// the documents of its spine (navigation documents left out of both; resources compared by
/// identity, order and repetition aside). True for a book whose metadata is not loaded.
bool possiblyATextEPUB(const zEREZed::EPUBReader& reader);

} // namespace ComicEPUBSupport
