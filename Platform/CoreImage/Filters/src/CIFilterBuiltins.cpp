/*
 * Implements the built-in image filters as one class, BuiltinFilter, that is given a name, default
 * numbers and a function doing the pixel work. When output is asked for, makeOutput checks the
 * inputs, gathers the numbers in the order of the defaults, runs the function and widens the
 * extent by the spread it reports. The functions use OpenCV on matrices that share memory with a
 * QImage, so results must be written into the existing buffer. Sharpening and noise reduction
 * share the luminance helpers, while the Gaussian blur and the median work on premultiplied
 * pixels.
 */
#include <Platform/CIFilterBuiltins.h>
#include <Platform/detail/GaussianBlurPlan.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QList>

#include <cmath>
#include <functional>
#include <new>

namespace Platform {

namespace {

using Numbers = QList<double>;
// Computes the output pixels from the input's (an empty QImage for no output) and says how
// far the output's extent spreads beyond the input's on each side.
using Operation = std::function<QImage(const QImage& pixels, const Numbers& numbers, int& spread)>;

// One built-in filter: the input image and named number inputs with their defaults.
class BuiltinFilter final : public CIFilter {
public:
    BuiltinFilter(QString name, QList<std::pair<QString, double>> defaults, Operation operation)
        : CIFilter(std::move(name)), m_operation(std::move(operation)) {
        for (const auto& [key, value] : defaults) {
            // The key order fixes the order of the numbers, and the operations read them by index,
            // so reordering a filter's defaults changes their meaning.
            m_keys << key;
            m_inputs.insert(key, value);
        }
    }

protected:
    std::optional<CIImage> makeOutput() const override {
        const QVariant input = m_inputs.value(kCIInputImageKey);
        // A missing input fails here as well, since an invalid QVariant has no CIImage type.
        if (input.metaType() != QMetaType::fromType<CIImage>()) {
            return std::nullopt;
        }
        const CIImage image = input.value<CIImage>();
        const QSize size = image.pixels().size();
        // Widening to 64 bits before the multiplication keeps a very large image from overflowing
        // int and slipping under the limit.
        if (image.isNull() || size.isEmpty() || qint64(size.width()) * size.height() > CIFilterBuiltins::maximumPixelCount) {
            return std::nullopt;
        }
        Numbers numbers;
        for (const QString& key : m_keys) {
            bool isNumber = false;
            // An input that was removed or is not numeric leaves isNumber false, which gives no
            // output instead of a silent 0.
            const double value = m_inputs.value(key).toDouble(&isNumber);
            if (!isNumber || !std::isfinite(value)) {
                return std::nullopt;
            }
            numbers << value;
        }
        try {
            int spread = 0;
            const QImage output = m_operation(image.pixels(), numbers, spread);
            if (output.isNull()) {
                return std::nullopt;
            }
            // The spread stays 0 for operations that ignore it, so their extent is unchanged.
            return CIImage(output, image.extent().adjusted(-spread, -spread, spread, spread));
        } catch (const cv::Exception&) {
            return std::nullopt;
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }

private:
    QStringList m_keys;
    Operation m_operation;
};

// OpenCV's view of a 32-bit QImage: the bytes B, G, R, A on a little-endian machine.
cv::Mat matOf(QImage& image) {
    // No pixels are copied: the matrix is valid only while the image lives and keeps its buffer.
    // bits() detaches a shared image first, so writes do not reach its other copies.
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

// A detached copy in straight (not premultiplied) ARGB, so colour arithmetic stays exact.
QImage straight(const QImage& pixels) {
    QImage copy = pixels.convertToFormat(QImage::Format_ARGB32);
    // An image already in ARGB32 comes back from the conversion sharing its pixels, so it needs
    // its own before being edited in place.
    copy.detach();
    return copy;
}

// Adds the luminance change `delta` (16-bit signed) to the three colour channels, saturating.
QImage withLuminanceDelta(QImage image, const cv::Mat& delta) {
    cv::Mat bgra = matOf(image);
    std::vector<cv::Mat> channels;
    cv::split(bgra, channels);
    for (int c = 0; c < 3; ++c) {
        // The sum is clamped to 8 bits: 250 + 20 gives 255 and 5 - 20 gives 0. Channel 3, alpha,
        // is left out of the loop.
        cv::add(channels[size_t(c)], delta, channels[size_t(c)], cv::noArray(), CV_8U);
    }
    // bgra already has the right size and type, so merge writes into the image's memory instead of
    // allocating a new matrix.
    cv::merge(channels, bgra);
    return image;
}

// The detail needs a sign and more than 8 bits, because it can run from -255 to 255.
struct Luminance {
    cv::Mat gray;   // 8-bit
    cv::Mat detail; // 16-bit signed: luminance minus its blur
};

Luminance luminanceDetail(QImage& image, double sigma) {
    Luminance result;
    cv::cvtColor(matOf(image), result.gray, cv::COLOR_BGRA2GRAY);
    cv::Mat blurred;
    // An empty kernel size makes OpenCV derive it from sigma, which must then be positive, hence
    // the floor of 0.01. Replicated borders keep the image's rim from showing up as detail.
    cv::GaussianBlur(result.gray, blurred, cv::Size(0, 0), std::max(sigma, 0.01), 0, cv::BORDER_REPLICATE);
    cv::subtract(result.gray, blurred, result.detail, cv::noArray(), CV_16S);
    return result;
}

QImage sharpenLuminance(const QImage& pixels, const Numbers& numbers, int&) {
    QImage image = straight(pixels);
    const Luminance luminance = luminanceDetail(image, numbers[1]);
    cv::Mat delta;
    // Scales the detail by the sharpness: 20 levels above the blur at 0.4 adds 8 to each colour
    // channel.
    luminance.detail.convertTo(delta, CV_16S, numbers[0]);
    return withLuminanceDelta(std::move(image), delta);
}

QImage reduceNoise(const QImage& pixels, const Numbers& numbers, int&) {
    QImage image = straight(pixels);
    const Luminance luminance = luminanceDetail(image, 1.0);
    // Small departures from the neighbourhood are noise: flattened to the local mean.
    // Larger ones are edges: sharpened.
    cv::Mat delta;
    // The sharpening change is computed for all pixels first; those found to be noise are
    // overwritten below.
    luminance.detail.convertTo(delta, CV_16S, numbers[1]);
    cv::Mat noise;
    // The level is on a 0 to 1 scale and the detail in 8-bit steps: 0.02 becomes 5.1, so a
    // difference of 5 is noise and 6 is an edge.
    cv::compare(cv::abs(luminance.detail), numbers[0] * 255.0, noise, cv::CMP_LE);
    cv::Mat flattened;
    // Adding the negated detail lands on the blur: luminance 103 over a mean of 100 gets -3.
    luminance.detail.convertTo(flattened, CV_16S, -1.0);
    // The mask limits the copy to noise pixels, so edges keep their sharpening.
    flattened.copyTo(delta, noise);
    return withLuminanceDelta(std::move(image), delta);
}

QImage unsharpMask(const QImage& pixels, const Numbers& numbers, int&) {
    QImage image = straight(pixels);
    cv::Mat bgra = matOf(image);
    cv::Mat blurred;
    cv::GaussianBlur(bgra, blurred, cv::Size(0, 0), std::max(numbers[1], 0.01), 0, cv::BORDER_REPLICATE);
    // Equals the image plus intensity times (image - blur): at 0.5, a value of 120 over a blur of
    // 100 gives 180 - 50 = 130. The weights sum to 1, so flat areas do not change.
    cv::addWeighted(bgra, 1.0 + numbers[0], blurred, -numbers[0], 0, bgra);
    return image;
}

// Blurs the premultiplied plane in place with a Gaussian of `sigma` pixels; outside is clear.
void blurPlane(cv::Mat& plane, double sigma) {
    if (sigma <= detail::directBlurRadius) {
        // 2 * half + 1 is always odd, as OpenCV requires of a kernel size.
        const int half = detail::blurSpread(sigma);
        cv::GaussianBlur(plane, plane, cv::Size(2 * half + 1, 2 * half + 1), sigma, 0, cv::BORDER_CONSTANT);
        return;
    }
    const auto [factor, smallSigma] = detail::shrunkBlur(sigma);
    cv::Mat small;
    // The division rounds up, so a partial block at the edge still gets a pixel and the small
    // plane is never empty: 1001 columns at a factor of 4 give 251.
    cv::resize(plane, small, cv::Size((plane.cols + factor - 1) / factor, (plane.rows + factor - 1) / factor), 0, 0,
               cv::INTER_AREA);
    const int half = detail::blurSpread(smallSigma);
    cv::GaussianBlur(small, small, cv::Size(2 * half + 1, 2 * half + 1), smallSigma, 0, cv::BORDER_CONSTANT);
    // Resizing to the plane's own size keeps its buffer, which belongs to the caller's image; a
    // new allocation would leave that image without the blur.
    cv::resize(small, plane, plane.size(), 0, 0, cv::INTER_LINEAR);
}

QImage gaussianBlur(const QImage& pixels, const Numbers& numbers, int& spread) {
    const double sigma = std::min(numbers[0], detail::maximumBlurRadius);
    if (sigma < 0) {
        // A negative radius yields a null image, which makeOutput reports as no output.
        return {};
    }
    if (sigma < 0.01) {
        return pixels;
    }
    // Outside the image the plane is transparent; premultiplied pixels blur into it correctly.
    spread = detail::blurSpread(sigma);
    QImage source = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The new image is uninitialised; copyMakeBorder fills all of it, the source in the middle and
    // clear pixels around. A width of 100 with a spread of 6 becomes 112, giving the blur room to
    // run out.
    QImage output(source.width() + 2 * spread, source.height() + 2 * spread, QImage::Format_ARGB32_Premultiplied);
    if (output.isNull()) {
        return {};
    }
    cv::Mat padded = matOf(output);
    cv::copyMakeBorder(matOf(source), padded, spread, spread, spread, spread, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    blurPlane(padded, sigma);
    return output;
}

QImage median(const QImage& pixels, const Numbers&, int&) {
    QImage source = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull()) {
        return {};
    }
    cv::Mat target = matOf(output);
    // OpenCV takes the median of each channel separately, so a result pixel can mix channels from
    // different neighbours.
    cv::medianBlur(matOf(source), target, 3);
    return output;
}

} // namespace

namespace CIFilterBuiltins {

// Puts the noise level at index 0 and the sharpness at index 1, as reduceNoise reads them.
std::shared_ptr<CIFilter> noiseReductionFilter() {
    return std::make_shared<BuiltinFilter>(QStringLiteral("CINoiseReduction"),
                                           QList<std::pair<QString, double>>{{kCIInputNoiseLevelKey, 0.02}, {kCIInputSharpnessKey, 0.4}},
                                           reduceNoise);
}

std::shared_ptr<CIFilter> sharpenLuminanceFilter() {
    return std::make_shared<BuiltinFilter>(QStringLiteral("CISharpenLuminance"),
                                           QList<std::pair<QString, double>>{{kCIInputSharpnessKey, 0.4}, {kCIInputRadiusKey, 1.69}},
                                           sharpenLuminance);
}

// Here the intensity is number 0 and the radius number 1.
std::shared_ptr<CIFilter> unsharpMaskFilter() {
    return std::make_shared<BuiltinFilter>(QStringLiteral("CIUnsharpMask"),
                                           QList<std::pair<QString, double>>{{kCIInputIntensityKey, 0.5}, {kCIInputRadiusKey, 2.5}},
                                           unsharpMask);
}

std::shared_ptr<CIFilter> gaussianBlurFilter() {
    return std::make_shared<BuiltinFilter>(QStringLiteral("CIGaussianBlur"),
                                           QList<std::pair<QString, double>>{{kCIInputRadiusKey, 10.0}}, gaussianBlur);
}

// With no number inputs, only the image is checked before the median runs.
std::shared_ptr<CIFilter> medianFilter() {
    return std::make_shared<BuiltinFilter>(QStringLiteral("CIMedianFilter"), QList<std::pair<QString, double>>{}, median);
}

} // namespace CIFilterBuiltins

} // namespace Platform
