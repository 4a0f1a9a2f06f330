#include "QtImageSource.h"

#include <Platform/SelfContainedSVG.h>

#include <QImageIOHandler>

namespace Platform::detail {

namespace {
// Qt's own allocation limit, in MiB, matched to ours so that neither refuses what the other
// accepts.
constexpr int allocationLimitMiB = int(ImageSource::maximumPixelCount * 4 / (1024 * 1024));

// The common page formats, told by their signatures: Qt's reader then opens only that
// format's handler instead of loading every image plugin to ask each whether it knows the
// data. Empty for anything else, which Qt's plugins recognise themselves.
QByteArray signatureFormat(const QByteArray& data) {
    if (isJpegData(data)) {
        return "jpeg";
    }
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    return {};
}
} // namespace

QtImageSource::QtImageSource(const QByteArray& data, const QByteArray& format) : m_data(data), m_givenFormat(format) {
    startReading();
}

void QtImageSource::startReading() {
    m_reader.setDevice(nullptr);
    m_buffer.close();
    m_buffer.setData(m_data);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    const QByteArray format = m_givenFormat.isEmpty() ? signatureFormat(m_data) : m_givenFormat;
    m_reader.setFormat(format);
    m_reader.setDecideFormatFromContent(format.isEmpty());
    m_reader.setAutoDetectImageFormat(format.isEmpty());
    m_reader.setAutoTransform(true);
    m_reader.setAllocationLimit(allocationLimitMiB);
    m_nextFrame = 0;
}

std::unique_ptr<ImageSource> QtImageSource::open(const QByteArray& data, const QByteArray& format) {
    std::unique_ptr<QtImageSource> source(new QtImageSource(data, format));
    if (!source->m_reader.canRead()) {
        return nullptr;
    }
    source->m_format = source->m_reader.format().toLower();
    // Asking for the format only looks at the first bytes; the size would parse the document.
    if (format.isEmpty() && isSVGFormat(source->m_format)) {
        return nullptr;
    }
    // Only the header is read here: the size option is answered from it.
    QSize size = source->m_reader.size();
    if (size.isValid() && (source->m_reader.transformation() & QImageIOHandler::TransformationRotate90)) {
        size.transpose();
    }
    source->m_size = size;
    source->m_transformed = source->m_reader.transformation() != QImageIOHandler::TransformationNone;
    source->m_frameCount = std::max(1, source->m_reader.imageCount());
    return source;
}

std::optional<ImageFrame> QtImageSource::frame(int index) {
    if (index < 0 || index >= m_frameCount) {
        return std::nullopt;
    }
    if ((m_size.isValid() && !isDecodableSize(m_size.width(), m_size.height())) || !hasDecodableScanCount(m_data)) {
        return std::nullopt;
    }
    if (index < m_nextFrame) {
        startReading();
    }
    QImage image;
    while (m_nextFrame <= index) {
        if (!m_reader.read(&image)) {
            // The reader is spent; a later request starts over.
            m_nextFrame = m_frameCount;
            return std::nullopt;
        }
        ++m_nextFrame;
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    double seconds = 0;
    if (m_format == "gif") {
        seconds = std::max(0, m_reader.nextImageDelay()) / 1000.0;
    }
    return ImageFrame{image, seconds};
}

QSize QtImageSource::reducedSize(QSize fittingSize) const {
    const int divisor = reductionDivisor(m_size, fittingSize, 8);
    if (m_format != "jpeg" || m_transformed || !isDecodableSize(m_size.width(), m_size.height())) {
        return m_size;
    }
    return QSize(m_size.width() / divisor, m_size.height() / divisor);
}

std::optional<ImageFrame> QtImageSource::reducedFrame(QSize fittingSize) {
    // DCT scaling divides by at most 8; Qt picks the divisor from the size asked for and
    // resamples to exactly that size, so the size asked is the divided one, rounded down.
    const int divisor = reductionDivisor(m_size, fittingSize, 8);
    if (m_format != "jpeg" || divisor == 1 || m_reader.transformation() != QImageIOHandler::TransformationNone ||
        !isDecodableSize(m_size.width(), m_size.height()) || !hasDecodableScanCount(m_data)) {
        return frame(0);
    }
    startReading();
    m_reader.setScaledSize(QSize(m_size.width() / divisor, m_size.height() / divisor));
    QImage image;
    const bool read = m_reader.read(&image);
    // Later frames are read whole again.
    startReading();
    m_reader.setScaledSize(QSize());
    if (!read || image.isNull()) {
        return std::nullopt;
    }
    return ImageFrame{image, 0};
}

} // namespace Platform::detail
