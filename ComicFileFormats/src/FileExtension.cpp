/*
 * Sorts files into comic, page image or unknown by extension, and codes the result as an object
 * with one key naming the case. A file name is reduced to its lower-cased extension, tried as a
 * comic format, then as a page image, and otherwise kept as text. The variant's active alternative
 * is the only record of the case, so reading and encoding both start from it.
 */
#include <ComicFileFormats/FileExtension.h>

#include <Fundrel/Coding.h>
#include <Fundrel/StringPath.h>

namespace ComicFileFormats {

FileExtension FileExtension::fromFileName(const QString& fileName) {
    return fromFileExtension(Fundrel::pathExtension(fileName).toLower());
}

FileExtension FileExtension::fromFileExtension(const QString& fileExtension) {
    // The constructor reports "no match" by throwing, so the exception is part of the normal path
    // for images. An empty text also throws, matches no image and ends as `unknown`.
    try {
        return comic(ComicExtension(fileExtension));
    } catch (const ComicExtensionError&) {
        // Not a comic format: try the page images.
    }
    // The text is matched as given: "JPG" becomes `unknown`, whereas the name "a.JPG" reaches this
    // point as "jpg" and becomes `rawImage`.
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
    // `kind()` is the variant's index, so the order of `Payload` must follow `Kind`; otherwise
    // `std::get` would throw here.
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

namespace {

// Encoding and decoding share these keys. Changing a case key makes data written with the old one
// fail to decode, as the old key is no longer counted.
const QString comicKey = QStringLiteral("comic");
const QString rawImageKey = QStringLiteral("rawImage");
const QString unknownKey = QStringLiteral("unknown");
const QString payloadKey = QStringLiteral("_0");

template <class T>
void encodeCase(Fundrel::Encoder& encoder, const QString& key, const T& payload) {
    Fundrel::KeyedEncodingContainer container = encoder.container();
    Fundrel::KeyedEncodingContainer nested = container.nestedContainer(key);
    nested.encode(payload, payloadKey);
}

} // namespace

void FileExtension::encode(Fundrel::Encoder& encoder) const {
    switch (kind()) {
    case Kind::comic:
        encodeCase(encoder, comicKey, std::get<ComicExtension>(m_payload));
        return;
    case Kind::rawImage:
        encodeCase(encoder, rawImageKey, std::get<ComicPageImageSupportedExtension>(m_payload));
        return;
    case Kind::unknown:
        break;
    }
    encodeCase(encoder, unknownKey, std::get<QString>(m_payload));
}

FileExtension FileExtension::decode(const Fundrel::Decoder& decoder) {
    const Fundrel::KeyedDecodingContainer container = decoder.container();
    // Keys that name no case are not the enumeration's keys: they do not count.
    QStringList keys = container.allKeys();
    // With "comic" and "note" one key remains and decoding goes on; "comic" with "unknown" leaves
    // two, and an empty object none, so both fail.
    keys.removeIf([](const QString& key) { return key != comicKey && key != rawImageKey && key != unknownKey; });
    if (keys.size() != 1) {
        throw Fundrel::DecodingError::typeMismatch(
            codingTypeName(), {container.codingPath(), QStringLiteral("Invalid number of keys found, expected one."), {}});
    }
    const QString& key = keys.first();
    const Fundrel::KeyedDecodingContainer nested = container.nestedContainer(key);
    if (key == comicKey) {
        return comic(nested.decode<ComicExtension>(payloadKey));
    }
    if (key == rawImageKey) {
        return rawImage(nested.decode<ComicPageImageSupportedExtension>(payloadKey));
    }
    // The filter above lets through three keys and two are handled, so this one must be
    // `unknownKey`.
    return unknown(nested.decode<QString>(payloadKey));
}

} // namespace ComicFileFormats
