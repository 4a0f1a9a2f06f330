/*
 * Picks out the archive entries that are themselves comic files, judged by the extension of the
 * entry's name and not by content.
 */
#include <ComicPageExtraction/CompressedFileExtractor.h>

#include <Fundrel/StringPath.h>

namespace ComicPageExtraction {

using ComicFileFormats::ComicExtension;

QList<FilePacking::AnyFileInfo> CompressedFileExtractor::nestedComicsFileInfo() const
{
    QList<FilePacking::AnyFileInfo> nested;
    for (const FilePacking::AnyFileInfo& entry : contentInfo()) {
        if (comicExtension(*entry))
            nested.append(entry);
    }
    return nested;
}

std::optional<ComicExtension> comicExtension(const FilePacking::FileInfo& fileInfo)
{
    try {
        return ComicExtension(Fundrel::pathExtension(fileInfo.fileName()));
    } catch (const ComicFileFormats::ComicExtensionError&) {
        // A rejected extension is the ordinary answer for a non-comic entry, not a failure; other
        // exceptions still reach the caller.
        return std::nullopt;
    }
}

} // namespace ComicPageExtraction
