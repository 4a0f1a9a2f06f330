/*
 * Matches image extensions against a constant list and supplies the page formats in listing and
 * preference order. JPEG XL depends on the system version, which is asked on each call rather than
 * stored. Texts, decoding and both lists respect that check, but a value built straight from the
 * enumerator does not pass through it.
 */
#include <ComicFileFormats/ComicPageImageSupportedExtension.h>

#include "RawValueCoding.h"

#include <Platform/SystemVersion.h>

namespace ComicFileFormats {

namespace {

using E = ComicPageImageSupportedExtension;

// The position is the enumerator's number in both directions, so a new extension must take the
// same place here and in `Value`.
constexpr const char* rawValues[] = {"jpg", "jpeg", "jpe", "jfif", "jfi", "jif", "jxl",
                                     "pbm", "pgm", "ppm", "png", "gif", "bmp", "dib",
                                     "tiff", "tif", "webp", "avif", "heic"};

// The system decodes JPEG XL from version 17 on.
bool jxlAvailable() {
    return Platform::SystemVersion::isAtLeast(17, 0);
}

// `at` counts positions in the list without JXL and must lie between 0 and its size.
QList<E> withJXLWhenAvailable(QList<E> list, qsizetype at) {
    if (jxlAvailable()) {
        list.insert(at, E::JXL);
    }
    return list;
}

} // namespace

std::optional<E> ComicPageImageSupportedExtension::fromRawValue(const QString& rawValue) {
    for (int i = 0; i < int(std::size(rawValues)); ++i) {
        if (rawValue == QLatin1String(rawValues[i])) {
            if (i == JXL && !jxlAvailable()) {
                return std::nullopt;
            }
            return E(Value(i));
        }
    }
    return std::nullopt;
}

QString ComicPageImageSupportedExtension::rawValue() const {
    return QString::fromLatin1(rawValues[m_value]);
}

void ComicPageImageSupportedExtension::encode(Fundrel::Encoder& encoder) const {
    detail::encodeRawValue(encoder, *this);
}

E ComicPageImageSupportedExtension::decode(const Fundrel::Decoder& decoder) {
    return detail::decodeRawValue<E>(decoder);
}

// Position 6 puts JXL after the six JPEG extensions and before PNG.
QList<E> ComicPageImageSupportedExtension::allCases() {
    return withJXLWhenAvailable({JPG, JPEG, JPE, JFIF, JFI, JIF, PNG, GIF, BMP, DIB, TIFF, TIF,
                                 WEBP, avif, heic},
                                6);
}

QList<E> ComicPageImageSupportedExtension::defaultPreferredFormats() {
    return withJXLWhenAvailable({heic, avif, WEBP, JPG, JPEG, JPE, JFIF, JFI, JIF, PNG, GIF, BMP,
                                 DIB, TIFF, TIF},
                                0);
}

} // namespace ComicFileFormats
