#include <Platform/ImageSource.h>

#include "decoders/HeifImageSource.h"
#include "decoders/JxlImageSource.h"
#include "decoders/QtImageSource.h"

namespace Platform {

// How the decoder is chosen: by content only, never by a file name. JPEG XL and HEIF have
// signatures of their own that Qt's plugins do not know; everything else is offered to Qt's
// plugins, which each look at the first bytes.
std::unique_ptr<ImageSource> ImageSource::create(const QByteArray& data) {
    if (data.isEmpty()) {
        return nullptr;
    }
    if (detail::JxlImageSource::recognises(data)) {
        return detail::JxlImageSource::open(data);
    }
    if (detail::HeifImageSource::recognises(data)) {
        return detail::HeifImageSource::open(data);
    }
    return detail::QtImageSource::open(data);
}

bool isDecodableSize(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= ImageSource::maximumPixelCount &&
           height <= ImageSource::maximumPixelCount / width;
}

} // namespace Platform
