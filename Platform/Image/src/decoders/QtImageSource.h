#pragma once

#include <Platform/ImageSource.h>

#include <QBuffer>
#include <QImageReader>

namespace Platform::detail {

/// Images that Qt's image plugins read (PNG, JPEG, GIF, BMP, TIFF, WebP, …). Qt's readers
/// stream, so frames are read in order; asking for an earlier frame starts a new reader.
class QtImageSource final : public ImageSource {
public:
    /// Null when no plugin recognises the data. Data told by their content are never read as
    /// SVG (Qt's SVG reader opens what the document names); SVG made self-contained is read
    /// with `format` "svg".
    static std::unique_ptr<ImageSource> open(const QByteArray& data, const QByteArray& format = {});

    QSize size() const override { return m_size; }
    int frameCount() const override { return m_frameCount; }
    QByteArray format() const override { return m_format; }
    std::optional<ImageFrame> frame(int index) override;
    /// JPEG without an orientation to apply is decoded at 1/2, 1/4 or 1/8 of its sides
    /// (libjpeg's DCT scaling); other images whole.
    std::optional<ImageFrame> reducedFrame(QSize fittingSize) override;
    QSize reducedSize(QSize fittingSize) const override;

private:
    QtImageSource(const QByteArray& data, const QByteArray& format);
    void startReading();

    QByteArray m_data;
    QBuffer m_buffer;
    QImageReader m_reader;
    QSize m_size;
    int m_frameCount = 1;
    int m_nextFrame = 0;
    QByteArray m_format;
    QByteArray m_givenFormat; // empty: told from the content
    bool m_transformed = false; // an orientation to apply: read whole
};

} // namespace Platform::detail
