#pragma once

#include <Fundrel/Coding.h>

namespace ComicFileFormats::detail {

/// Encodes a value with a text raw value as that single text.
template <class T>
void encodeRawValue(Fundrel::Encoder& encoder, const T& value) {
    Fundrel::SingleValueEncodingContainer container = encoder.singleValueContainer();
    container.encode(value.rawValue());
}

/// Decodes a single text and makes the value of that raw value; a text that is no raw
/// value of the type is corrupted data.
template <class T>
T decodeRawValue(const Fundrel::Decoder& decoder) {
    const QString rawValue = decoder.singleValueContainer().decode<QString>();
    if (const auto value = T::fromRawValue(rawValue)) {
        return *value;
    }
    throw decoder.dataCorrupted(QStringLiteral("Cannot initialize %1 from invalid String value %2")
                                    .arg(T::codingTypeName(), rawValue));
}

} // namespace ComicFileFormats::detail
