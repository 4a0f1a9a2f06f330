#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace Fundrel {
class Decoder;
class Encoder;
} // namespace Fundrel

namespace ComicFileFormats {

/// An image file extension that counts as a page inside an archive and as an image file
/// of its own. "jxl" counts only from system version 17.0 (`Platform::SystemVersion`).
/// Equality and hashing by raw value. An immutable value.
class ComicPageImageSupportedExtension {
public:
    enum Value {
        JPG, JPEG, JPE, JFIF, JFI, JIF, JXL, PBM, PGM, PPM,
        PNG, GIF, BMP, DIB, TIFF, TIF, WEBP, avif, heic
    };

    constexpr ComicPageImageSupportedExtension(Value value) : m_value(value) {}

    /// Exact, case-sensitive match of the 19 raw values ("jxl" only from system version
    /// 17.0); callers lower-case the extension first.
    static std::optional<ComicPageImageSupportedExtension> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    /// "image/" followed by the raw value.
    QString acceptHeader() const { return QStringLiteral("image/") + rawValue(); }

    /// The listed extensions: jpg, jpeg, jpe, jfif, jfi, jif, (jxl), png, gif, bmp, dib,
    /// tiff, tif, webp, avif, heic. The Netpbm extensions are accepted but not listed.
    static QList<ComicPageImageSupportedExtension> allCases();
    /// (jxl,) heic, avif, webp, then the JPEG family, png, gif, bmp, dib, tiff, tif.
    static QList<ComicPageImageSupportedExtension> defaultPreferredFormats();

    friend constexpr bool operator==(ComicPageImageSupportedExtension a, ComicPageImageSupportedExtension b) {
        return a.m_value == b.m_value;
    }

    /// Coded as its raw value; decoding fails as corrupted data for another text, "jxl"
    /// included before system version 17.
    void encode(Fundrel::Encoder& encoder) const;
    static ComicPageImageSupportedExtension decode(const Fundrel::Decoder& decoder);
    static QString codingTypeName() { return QStringLiteral("ComicPageImageSupportedExtension"); }

private:
    Value m_value;
};

inline size_t qHash(ComicPageImageSupportedExtension extension, size_t seed = 0) {
    return qHash(extension.rawValue(), seed);
}

} // namespace ComicFileFormats
