#pragma once

#include <ComicPageGeneration/PageImageVocabulary.h>

#include <Platform/CIFilter.h>
#include <Platform/Error.h>
#include <Platform/Image.h>

#include <QImage>
#include <QRectF>
#include <QSizeF>


// The page post-processing operations: filters on the full page, a shader that depends on
// the display size, and a transformation of the page's geometry. Stateless classes; make a
// fresh instance for each use. Synchronous, any thread. Every operation checks the image
// memory guard on its input before it allocates (`Fundrel::ImageMemoryError`), and an
// image without area is refused as an error, never a crash.
namespace ComicPageGeneration {

/// The size at which a page is displayed: points and the screen's scale.
struct ScaledSize {
    QSizeF size;
    double scale = 1;
};

/// A filter or shader made no output image. Bridged as "ComicPageGeneration.ImageFilterError"
/// with the case's position as code.
class ImageFilterError final : public Platform::Error {
public:
    enum class Case { unableToProduceAnOutput, unableToCreateCIFilter };
    explicit ImageFilterError(Case value) : m_case(value) {}
    Case value() const { return m_case; }
    QString typeName() const override { return QStringLiteral("ImageFilterError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
    qint64 errorCode() const override { return qint64(m_case); }
    friend bool operator==(const ImageFilterError& a, const ImageFilterError& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

/// An operation on a full page image.
class ImageFilter {
public:
    virtual ~ImageFilter() = default;
    /// The filtered image; throws `ImageFilterError::unableToProduceAnOutput`.
    virtual Platform::CIImage apply(const Platform::CIImage& image) const = 0;
};

/// An operation at display time, for the displayed size.
class ImageShader {
public:
    virtual ~ImageShader() = default;
    virtual Platform::CIImage apply(const Platform::CIImage& image, ScaledSize size) const = 0;
};

/// An operation on the page's geometry.
class ImageTransformation {
public:
    virtual ~ImageTransformation() = default;
    virtual Platform::Image apply(const Platform::Image& image) const = 0;
};

/// Noise reduction: noise level 0.02, sharpness 0.4.
class ComicPageImageFilter::ReduceNoise final : public ImageFilter {
public:
    static QString name() { return PageImageNames::reduceNoise(); }
    static QString id() { return PageImageNames::identifier(QStringLiteral("filter_"), name()); }
    Platform::CIImage apply(const Platform::CIImage& image) const override;
};

/// Luminance sharpening: sharpness 0.4.
class ComicPageImageFilter::Sharpness final : public ImageFilter {
public:
    static QString name() { return PageImageNames::sharpness(); }
    static QString id() { return PageImageNames::identifier(QStringLiteral("filter_"), name()); }
    Platform::CIImage apply(const Platform::CIImage& image) const override;
};

/// Unsharp mask: intensity 0.5, radius 2.5. No case of the vocabulary selects it.
class ComicPageImageFilter::UnsharpMask final : public ImageFilter {
public:
    static QString name() { return PageImageNames::unsharpMask(); }
    static QString id() { return PageImageNames::identifier(QStringLiteral("filter_"), name()); }
    Platform::CIImage apply(const Platform::CIImage& image) const override;
};

/// Moiré reduction, only for a page shown narrower than its pixel width: a Gaussian blur of
/// radius 2.5, then an unsharp mask of intensity 2 and radius 5. The output keeps the blur's
/// widened extent.
class ComicPageImageShader::ReduceMoire final : public ImageShader {
public:
    static QString name() { return PageImageNames::reduceMoire(); }
    static QString id() { return PageImageNames::identifier(QStringLiteral("viewFilter_"), name()); }
    Platform::CIImage apply(const Platform::CIImage& image, ScaledSize size) const override;
};

/// Border removal: the page cropped to its content, found on a median-filtered copy, never
/// more than 10 % off each side.
class ComicPageImageTransformation::RemoveBorders final : public ImageTransformation {
public:
    /// Bridged as "ComicPageGeneration.RemoveBorders.Error".
    class Error final : public Platform::Error {
    public:
        enum class Case { unableToCreateFilteredCGImage, unableToCreateCIImage };
        explicit Error(Case value) : m_case(value) {}
        Case value() const { return m_case; }
        QString typeName() const override { return QStringLiteral("RemoveBorders.Error"); }
        QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
        qint64 errorCode() const override { return qint64(m_case); }

    private:
        Case m_case;
    };

    static QString name() { return PageImageNames::removeBorders(); }
    static QString id() { return PageImageNames::identifier(QStringLiteral("transformation_"), name()); }

    /// The image cropped to its content (scale 1, upright); the image itself when it has no
    /// bitmap or cropping fails. Throws `Error`, `ImageFilterError` or the memory guard's error.
    Platform::Image apply(const Platform::Image& image) const override;

    /// The bitmap after the 3 × 3 median filter. Throws as `apply`.
    static QImage medianFilteredBitmap(const Platform::Image& image);
    /// The rectangle that holds every content pixel of the bitmap, bounded so that at most
    /// 10 % of each side goes, divided by `scale`. The zero rectangle when the bitmap cannot be
    /// scanned.
    static QRectF contentRect(const QImage& bitmap, double scale);
    /// Background: transparent, or R, G and B all above 170, or all below 32 (premultiplied bytes).
    static bool isBackground(int alpha, int red, int green, int blue);
};

} // namespace ComicPageGeneration
