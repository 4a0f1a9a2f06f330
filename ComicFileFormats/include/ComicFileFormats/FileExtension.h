#pragma once

#include <ComicFileFormats/ComicExtension.h>
#include <ComicFileFormats/ComicPageImageSupportedExtension.h>

#include <QString>

#include <optional>
#include <variant>

namespace ComicFileFormats {

/// A file classified by its extension: a comic format, a page-image format, or neither.
/// Equal when of the same case with equal payloads. An immutable value.
class FileExtension {
public:
    enum class Kind { comic, rawImage, unknown };

    static FileExtension comic(ComicExtension format) { return FileExtension(format); }
    static FileExtension rawImage(ComicPageImageSupportedExtension format) { return FileExtension(format); }
    static FileExtension unknown(QString text) { return FileExtension(std::move(text)); }

    /// Classifies the file name's last path extension, lower-cased (`unknown` with an empty
    /// text for a name without one).
    static FileExtension fromFileName(const QString& fileName);
    /// Classifies an extension as given: the comic match ignores letter case, the
    /// page-image match does not, and `unknown` keeps the text unchanged.
    static FileExtension fromFileExtension(const QString& fileExtension);

    Kind kind() const { return Kind(m_payload.index()); }
    std::optional<ComicExtension> comicExtension() const;
    std::optional<ComicPageImageSupportedExtension> imageExtension() const;

    /// True for `comic` and `rawImage`.
    bool isKnownFormat() const { return kind() != Kind::unknown; }
    /// The raw value of the format, or the text of `unknown`.
    QString formatted() const;

    bool operator==(const FileExtension& other) const { return m_payload == other.m_payload; }

    /// Coded as an object with exactly one of the keys "comic", "rawImage", "unknown",
    /// holding an object whose key "_0" holds the payload. Decoding an object with another
    /// number of keys fails with a type mismatch ("Invalid number of keys found, expected
    /// one."); an invalid payload fails as its type's decoding does.
    void encode(Fundrel::Encoder& encoder) const;
    static FileExtension decode(const Fundrel::Decoder& decoder);
    static QString codingTypeName() { return QStringLiteral("FileExtension"); }

private:
    using Payload = std::variant<ComicExtension, ComicPageImageSupportedExtension, QString>;
    explicit FileExtension(Payload payload) : m_payload(std::move(payload)) {}

    Payload m_payload;
};

} // namespace ComicFileFormats
