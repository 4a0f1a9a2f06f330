#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace Platform {

inline const QString kCIInputImageKey = QStringLiteral("inputImage");
inline const QString kCIOutputImageKey = QStringLiteral("outputImage");
inline const QString kCIInputRadiusKey = QStringLiteral("inputRadius");

/// An image placed in the plane: its pixels cover `extent` (origin at the top left, one pixel
/// per unit). Immutable; safe to share between threads.
class CIImage {
public:
    CIImage() = default;
    /// The bitmap at the origin, extent = its size.
    explicit CIImage(QImage image);
    CIImage(QImage pixels, QRectF extent) : m_pixels(std::move(pixels)), m_extent(extent) {}

    bool isNull() const { return m_pixels.isNull(); }
    const QImage& pixels() const { return m_pixels; }
    QRectF extent() const { return m_extent; }

private:
    QImage m_pixels;
    QRectF m_extent;
};

/// A named filter with key-value inputs; reading `kCIOutputImageKey` runs it.
/// One filter object is used by one thread at a time.
class CIFilter {
public:
    virtual ~CIFilter() = default;

    /// A new filter of that name with its default inputs, or null for an unknown name.
    static std::shared_ptr<CIFilter> filterWithName(const QString& name);

    const QString& name() const { return m_name; }

    /// Sets an input; an input image is passed as a QVariant holding a CIImage.
    void setValue(const QVariant& value, const QString& key);
    /// An input, or the output image (as a QVariant holding a CIImage) for
    /// `kCIOutputImageKey`; an invalid QVariant when there is none.
    QVariant valueForKey(const QString& key) const;

    /// The output image; none when an input is missing or unusable.
    std::optional<CIImage> outputImage() const;

protected:
    explicit CIFilter(QString name) : m_name(std::move(name)) {}
    virtual std::optional<CIImage> makeOutput() const = 0;
    QVariantMap m_inputs;

private:
    QString m_name;
};

/// Renders images into bitmaps.
class CIContext {
public:
    /// The pixels of `image` inside `rect` as a new ARGB bitmap of rect's size (rounded to
    /// whole pixels); areas outside the image are transparent. None for an empty rect.
    std::optional<QImage> createCGImage(const CIImage& image, const QRectF& rect) const;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::CIImage)
