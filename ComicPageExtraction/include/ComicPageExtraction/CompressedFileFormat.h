#pragma once

#include <ComicFileFormats/ComicExtension.h>
#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ComicPageExtraction {

class CompressedFileExtractor;

/// The archive family of a comic file; equality and hashing by the case.
enum class CompressedFileFormat { rar, zip, lzma };

/// "RAR", "ZIP", "LZMA".
QString formatName(CompressedFileFormat format);

/// rar, zip, lzma.
QList<CompressedFileFormat> allCompressedFileFormats();

/// The family of a comic format: CBR and RAR are rar, CBZ and ZIP zip, 7z and CB7 lzma;
/// PDF and EPUB have none.
std::optional<CompressedFileFormat> compressedFileFormat(ComicFileFormats::ComicExtension extension);

/// Opens `path` with the extractor of the family (`RARFileExtractor`, `ZIPFileExtractor`,
/// `LZMAFileExtractor`), which probes and lists it. Isolated to the main actor; the
/// extractor's error is thrown unchanged.
Platform::Async<std::shared_ptr<CompressedFileExtractor>> extractor(CompressedFileFormat format,
                                                                    CoreFileSystem::Path path);

} // namespace ComicPageExtraction
