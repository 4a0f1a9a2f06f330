/*
 * Turns byte arrays, dates and URLs into single JSON values and back: bytes as Base64 text, dates
 * as seconds from the reference date, URLs as fully encoded text. Encoding passes the converted
 * value to the Encoder. Decoding first reads the plain string or number, so a null or a wrong JSON
 * type fails there, and then reports content that does not convert as corrupted data.
 */
#include <Fundrel/Coding.h>

#include "detail/Numbers.h"

#include <cmath>

namespace Fundrel {

namespace {

// The platform's reference date, 2001-01-01 00:00:00 UTC, in milliseconds since 1970.
constexpr qint64 referenceDateMSecs = 978307200000;

} // namespace

void CodingTraits<QByteArray>::encode(Encoder& encoder, const QByteArray& value)
{
    encoder.encodeString(QString::fromLatin1(value.toBase64()));
}

QByteArray CodingTraits<QByteArray>::decode(const Decoder& decoder)
{
    const QString text = decoder.decodeString(name());
    // Aborting on errors makes a stray character fail the decode; the default mode would skip it
    // and return other bytes.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.contains(QChar(0xFFFD)) || text.size() != text.toLatin1().size())
        throw decoder.dataCorrupted(QStringLiteral("Encountered Data is not valid Base64."));
    return *result;
}

void CodingTraits<QDateTime>::encode(Encoder& encoder, const QDateTime& value)
{
    if (!value.isValid())
        throw EncodingError(QStringLiteral("Date"), {encoder.codingPath(), QStringLiteral("Invalid date."), {}});
    encoder.encodeDouble(double(value.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0);
}

QDateTime CodingTraits<QDateTime>::decode(const Decoder& decoder)
{
    const double seconds = decoder.decodeDouble(name());
    // Rounds to whole milliseconds before shifting the epoch: 1.5 becomes 1500 + 978307200000.
    const double milliseconds = std::round(seconds * 1000.0) + double(referenceDateMSecs);
    // Has to come before the cast below, which is undefined for a double outside the qint64 range.
    if (!detail::fitsInt64(milliseconds))
        throw decoder.dataCorrupted(QStringLiteral("Date is out of range."));
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
    if (!date.isValid())
        throw decoder.dataCorrupted(QStringLiteral("Date is out of range."));
    return date;
}

void CodingTraits<QUrl>::encode(Encoder& encoder, const QUrl& value)
{
    encoder.encodeString(value.toString(QUrl::FullyEncoded));
}

QUrl CodingTraits<QUrl>::decode(const Decoder& decoder)
{
    const QString text = decoder.decodeString(name());
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw decoder.dataCorrupted(QStringLiteral("Invalid URL string."));
    return url;
}

} // namespace Fundrel
