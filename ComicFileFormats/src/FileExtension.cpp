#include <ComicFileFormats/FileExtension.h>

#include <Fundrel/StringPath.h>

namespace ComicFileFormats {

FileExtension FileExtension::fromFileName(const QString& fileName) {
    return fromFileExtension(Fundrel::pathExtension(fileName).toLower());
}

FileExtension FileExtension::fromFileExtension(const QString& fileExtension) {
    try {
        return comic(ComicExtension(fileExtension));
    } catch (const ComicExtensionError&) {
        // Not a comic format: try the page images.
    }
    if (const auto image = ComicPageImageSupportedExtension::fromRawValue(fileExtension)) {
        return rawImage(*image);
    }
    return unknown(fileExtension);
}

std::optional<ComicExtension> FileExtension::comicExtension() const {
    if (const auto* format = std::get_if<ComicExtension>(&m_payload)) {
        return *format;
    }
    return std::nullopt;
}

std::optional<ComicPageImageSupportedExtension> FileExtension::imageExtension() const {
    if (const auto* format = std::get_if<ComicPageImageSupportedExtension>(&m_payload)) {
        return *format;
    }
    return std::nullopt;
}

QString FileExtension::formatted() const {
    switch (kind()) {
    case Kind::comic:
        return std::get<ComicExtension>(m_payload).rawValue();
    case Kind::rawImage:
        return std::get<ComicPageImageSupportedExtension>(m_payload).rawValue();
    case Kind::unknown:
        break;
    }
    return std::get<QString>(m_payload);
}

} // namespace ComicFileFormats
