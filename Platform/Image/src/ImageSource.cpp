#include <Platform/ImageSource.h>

#include <Platform/SelfContainedSVG.h>

#include "decoders/HeifImageSource.h"
#include "decoders/JpegImageSource.h"
#include "decoders/JxlImageSource.h"
#include "decoders/PngImageSource.h"
#include "decoders/QtImageSource.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// How the decoder is chosen: by content only, never by a file name. JPEG XL and HEIF have
// signatures of their own that Qt's plugins do not know. Plain PNG and JPEG pictures, the
// common pages, are read by libpng and libjpeg directly: asking Qt's reader for any format
// first looks up every image plugin installed, which costs a short-lived process (a
// thumbnailer) more than decoding a small picture. Everything else is offered to Qt's
// plugins, which each look at the first bytes, but for SVG: Qt's SVG reader opens every file
// the document names, so it reads the document made self-contained, and never data it takes
// for SVG by itself.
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
    if (detail::PngImageSource::recognises(data)) {
        if (auto source = detail::PngImageSource::open(data)) {
            return source;
        }
    } else if (detail::JpegImageSource::recognises(data)) {
        if (auto source = detail::JpegImageSource::open(data)) {
            return source;
        }
    }
    if (isSVGData(data)) {
        const std::optional<QByteArray> svg = selfContainedSVG(data);
        return svg ? detail::QtImageSource::open(*svg, "svg") : nullptr;
    }
    return detail::QtImageSource::open(data);
}

std::optional<ImageFrame> ImageSource::reducedFrame(QSize) {
    return frame(0);
}

QSize ImageSource::reducedSize(QSize) const {
    return size();
}

int reductionDivisor(QSize size, QSize fittingSize, int maximumDivisor) {
    if (size.isEmpty() || fittingSize.isEmpty()) {
        return 1;
    }
    // The fitted size: the picture scaled by the smaller side ratio, sides rounded up.
    const double ratio = std::min(double(fittingSize.width()) / size.width(),
                                  double(fittingSize.height()) / size.height());
    const double neededWidth = std::ceil(size.width() * ratio);
    const double neededHeight = std::ceil(size.height() * ratio);
    int divisor = 1;
    while (divisor * 2 <= maximumDivisor && size.width() / (divisor * 2) >= neededWidth &&
           size.height() / (divisor * 2) >= neededHeight) {
        divisor *= 2;
    }
    return divisor;
}

std::optional<ReducedReadCost> reducedReadCost(const QByteArray& data) {
    if (detail::PngImageSource::recognises(data)) {
        return detail::PngImageSource::reducedReadCost(data);
    }
    if (detail::JpegImageSource::recognises(data)) {
        return detail::JpegImageSource::reducedReadCost(data);
    }
    return std::nullopt;
}

bool isJpegData(const QByteArray& data) {
    return detail::JpegImageSource::recognises(data);
}

bool hasDecodableScanCount(const QByteArray& data) {
    return !detail::JpegImageSource::recognises(data) ||
           detail::JpegImageSource::scanCount(data, ImageSource::maximumScanCount) <= ImageSource::maximumScanCount;
}

bool isDecodableSize(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= ImageSource::maximumPixelCount &&
           height <= ImageSource::maximumPixelCount / width;
}

} // namespace Platform
