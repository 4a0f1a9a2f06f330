/*
 * Turns a comic format into the English text that describes it.
 */
#include <ComicPageGeneration/ComicFormat.h>

namespace ComicPageGeneration {

QString ComicFormat::formatted() const {
    switch (m_kind) {
    case Kind::compressed:
        // The archive format is dereferenced untested, so a compressed format must hold one.
        return QStringLiteral("Compressed File ") + ComicPageExtraction::formatName(*m_archiveFormat);
    case Kind::comicPack:
        return QStringLiteral("Comic Pack");
    case Kind::ePUB:
        return QStringLiteral("ePUB");
    case Kind::PDF:
        return QStringLiteral("PDF");
    case Kind::rawImage:
        return QStringLiteral("Image");
    case Kind::streamed:
        return QStringLiteral("Streamed");
    // Leaves the switch to share the final return with values outside the enumerators.
    case Kind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace ComicPageGeneration
