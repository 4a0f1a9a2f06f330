/*
 * Recognises WebP data by its header and converts it to JPEG, through libwebp for reading and Qt
 * for writing. The two functions are independent: the conversion does not run the header test
 * itself.
 */
#include <ComicPageExtraction/WebPData.h>

#include <ComicPageExtraction/UIImageDecodingError.h>

#include "ImageDecodingSteps.h"

#include <QBuffer>
#include <QImageWriter>

namespace ComicPageExtraction {

// Twelve bytes are needed: "RIFF", four bytes skipped here, then "WEBP" at offset 8.
bool isWebPData(const QByteArray& data) {
    return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP";
}

QByteArray decodeWebPData(const QByteArray& data) {
    // A JPEG holds one picture: of an animation, its first frame.
    const Platform::Image image = detail::decodeWebP(data, DecodedFrames::first);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image.image()) || jpeg.isEmpty()) {
        throw UIImageDecodingError(UIImageDecodingError::Case::unableToDecodeWebP);
    }
    return jpeg;
}

} // namespace ComicPageExtraction
