#pragma once

#include <QByteArray>

namespace ComicPageExtraction {

/// True when the data hold at least 12 bytes, begin with "RIFF" and carry "WEBP" at bytes
/// 8 to 11 (the chunk size between is not looked at). Any thread.
bool isWebPData(const QByteArray& data);

/// Decodes WebP data (the first frame of an animation) and re-encodes them as JPEG at the
/// highest quality. Throws `UIImageDecodingError::Case::unableToDecodeWebP` when libwebp
/// cannot decode the data or no JPEG comes out, `Fundrel::ImageMemoryError` when the header
/// declares more pixels than memory holds. Synchronous; any thread.
QByteArray decodeWebPData(const QByteArray& data);

} // namespace ComicPageExtraction
