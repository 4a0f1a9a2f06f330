/*
 * Runs single image filters over comic pages and cuts plain margins off them. Each filter checks
 * its input, sets its parameters on a platform filter and fetches the result through a shared
 * helper, which turns a missing output into an exception. Moiré reduction chains two such filters,
 * but hands the page back untouched when it is not shown narrower than its pixels. Border removal
 * works in three steps: a median-filtered copy is made, the copy is scanned for content, and the
 * rectangle found is cut from the original page. The filtered copy therefore serves for measuring
 * and never reaches the reader.
 */
#include <ComicPageGeneration/ImageFilters.h>

#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/CIFilterBuiltins.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ComicPageGeneration {

namespace {

// Before any filter allocates: an image without area is refused, a huge one fails the guard.
void checkInput(const Platform::CIImage& image) {
    if (image.isNull() || image.pixels().size().isEmpty()) {
        throw ImageFilterError(ImageFilterError::Case::unableToProduceAnOutput);
    }
    Fundrel::checkImageFitsInMemory(QSizeF(image.pixels().size()), 1);
}

// Expects a filter that already carries its parameters. A missing output raises the same error
// case as an input without area, so callers meet one failure for both.
Platform::CIImage outputOf(Platform::CIFilter& filter, const Platform::CIImage& input) {
    filter.setValue(QVariant::fromValue(input), Platform::kCIInputImageKey);
    const std::optional<Platform::CIImage> output = filter.outputImage();
    if (!output) {
        throw ImageFilterError(ImageFilterError::Case::unableToProduceAnOutput);
    }
    return *output;
}

} // namespace

Platform::CIImage ComicPageImageFilter::ReduceNoise::apply(const Platform::CIImage& image) const {
    checkInput(image);
    const auto filter = Platform::CIFilterBuiltins::noiseReductionFilter();
    filter->setValue(double(0.02f), Platform::kCIInputNoiseLevelKey);
    filter->setValue(double(0.4f), Platform::kCIInputSharpnessKey);
    return outputOf(*filter, image);
}

Platform::CIImage ComicPageImageFilter::Sharpness::apply(const Platform::CIImage& image) const {
    checkInput(image);
    const auto filter = Platform::CIFilterBuiltins::sharpenLuminanceFilter();
    filter->setValue(double(0.4f), Platform::kCIInputSharpnessKey);
    return outputOf(*filter, image);
}

Platform::CIImage ComicPageImageFilter::UnsharpMask::apply(const Platform::CIImage& image) const {
    checkInput(image);
    const auto filter = Platform::CIFilterBuiltins::unsharpMaskFilter();
    filter->setValue(double(0.5f), Platform::kCIInputIntensityKey);
    filter->setValue(double(2.5f), Platform::kCIInputRadiusKey);
    return outputOf(*filter, image);
}

Platform::CIImage ComicPageImageShader::ReduceMoire::apply(const Platform::CIImage& image, ScaledSize size) const {
    // Only a page shown narrower than its pixels shows moiré.
    if (!(image.extent().width() > size.size.width() * size.scale)) {
        // An exact fit counts as not narrower: 200 pixels against 100 points at scale 2 gives 200
        // > 200, which is false, while 99.5 points gives 199 and the page is filtered. Height
        // plays no part, and the negated comparison also sends a NaN size down this path.
        return image;
    }
    checkInput(image);
    const auto blur = Platform::CIFilterBuiltins::gaussianBlurFilter();
    blur->setValue(double(2.5f), Platform::kCIInputRadiusKey);
    // The unsharp mask works on the blurred image, spread included. Nothing crops the result back,
    // so a 200 × 100 page comes out as 216 × 116 starting at (-8, -8).
    const Platform::CIImage blurred = outputOf(*blur, image);
    const auto unsharp = Platform::CIFilterBuiltins::unsharpMaskFilter();
    unsharp->setValue(double(2.0f), Platform::kCIInputIntensityKey);
    unsharp->setValue(double(5.0f), Platform::kCIInputRadiusKey);
    return outputOf(*unsharp, blurred);
}

bool ComicPageImageTransformation::RemoveBorders::isBackground(int alpha, int red, int green, int blue) {
    // The limits are exclusive and the three channels must pass together: 171 in each is light and
    // 31 in each is dark, but 170 or 32 in one of them makes the pixel content, as does a pure
    // red. The scan passes premultiplied values, so white at alpha 128 arrives as about 128 per
    // channel and counts as content.
    return alpha == 0 || (red > 170 && green > 170 && blue > 170) || (red < 32 && green < 32 && blue < 32);
}

QImage ComicPageImageTransformation::RemoveBorders::medianFilteredBitmap(const Platform::Image& image) {
    const Platform::CIImage input(image.image());
    // Tested ahead of checkInput, so that a page without a bitmap is reported with this type's own
    // error.
    if (input.isNull()) {
        throw Error(Error::Case::unableToCreateCIImage);
    }
    checkInput(input);
    const auto median = Platform::CIFilterBuiltins::medianFilter();
    const Platform::CIImage output = outputOf(*median, input);
    // The rectangle measured on this bitmap is later cut from the unfiltered page, so both must
    // share one pixel grid with the same origin.
    const std::optional<QImage> bitmap = Platform::CIContext().createCGImage(output, output.extent());
    if (!bitmap) {
        throw Error(Error::Case::unableToCreateFilteredCGImage);
    }
    return *bitmap;
}

QRectF ComicPageImageTransformation::RemoveBorders::contentRect(const QImage& bitmap, double scale) {
    const int width = bitmap.width();
    const int height = bitmap.height();
    // An empty rectangle means that no measurement was possible, and apply then keeps the page as
    // it is.
    if (bitmap.isNull() || !Fundrel::imageFitsInMemory(QSizeF(width, height), 1)) {
        return QRectF();
    }
    // The scan copy: premultiplied ARGB, as drawn into a device RGB context.
    QImage context(width, height, QImage::Format_ARGB32_Premultiplied);
    if (context.isNull()) {
        return QRectF();
    }
    // A new QImage holds uninitialised memory and the painter blends onto what is there, so
    // without this fill transparent pixels would show garbage.
    context.fill(Qt::transparent);
    {
        // The inner block ends the painter before the rows are read.
        QPainter painter(&context);
        painter.drawImage(QRect(0, 0, width, height), bitmap);
    }
    // The bounds start inverted, so a bitmap without content needs no special case: at 100 × 200
    // the limits below turn them into left 10, right 90, top 20 and bottom 180.
    int minColumn = width, maxColumn = 0, minRow = height, maxRow = 0;
    for (int i = 0; i < height; ++i) {
        const auto* row = reinterpret_cast<const QRgb*>(context.constScanLine(i));
        for (int j = 0; j < width; ++j) {
            const QRgb pixel = row[j];
            if (isBackground(qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel))) {
                continue;
            }
            minColumn = std::min(minColumn, j);
            maxColumn = std::max(maxColumn, j);
            minRow = std::min(minRow, i);
            maxRow = std::max(maxRow, i);
        }
    }
    // Never more than a tenth off any side.
    const double left = std::min(0.1 * width, double(minColumn));
    const double top = std::min(0.1 * height, double(minRow));
    // Adding one makes the edge exclusive. Content in columns 5 to 94 of 100 gives left min(10, 5)
    // = 5 and right max(90, 95) = 95, a width of 90.
    const double right = std::max(0.9 * width, double(maxColumn + 1));
    const double bottom = std::max(0.9 * height, double(maxRow + 1));
    return QRectF(left / scale, top / scale, (right - left) / scale, (bottom - top) / scale);
}

Platform::Image ComicPageImageTransformation::RemoveBorders::apply(const Platform::Image& image) const {
    if (image.isNull()) {
        return image;
    }
    const QImage filtered = medianFilteredBitmap(image);
    // Rounding goes outwards so that a partly covered pixel stays: at a width of 105, edges at
    // 10.5 and 94.5 become 10 and 95. The intersection keeps the rectangle within the page.
    const QRect crop = contentRect(filtered, 1).toAlignedRect().intersected(image.image().rect());
    if (crop.isEmpty()) {
        return image;
    }
    // The new image is built from pixels alone, so a page of scale 2 comes back with scale 1,
    // whereas the early returns keep the scale.
    return Platform::Image(image.image().copy(crop));
}

} // namespace ComicPageGeneration
