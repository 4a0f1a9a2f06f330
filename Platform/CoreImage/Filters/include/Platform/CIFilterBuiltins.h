#pragma once

#include <Platform/CIFilter.h>

#include <QString>

#include <memory>

// The built-in filters that pages are post-processed with, made by their typed constructors
// as the platform offers them. Each is a `CIFilter` with key-value inputs; reading the output
// computes it (the input image and every number must be set and finite, the image must have
// area and at most `maximumPixelCount` pixels, else there is no output). Link
// `Platform::CoreImageFilters`. Any thread; one filter object per thread at a time.
namespace Platform {

inline const QString kCIInputNoiseLevelKey = QStringLiteral("inputNoiseLevel");
inline const QString kCIInputSharpnessKey = QStringLiteral("inputSharpness");
inline const QString kCIInputIntensityKey = QStringLiteral("inputIntensity");

namespace CIFilterBuiltins {

/// The largest image the filters work on, in pixels.
inline constexpr qint64 maximumPixelCount = qint64(16384) * 16384;

/// "CINoiseReduction": luminance changes below "inputNoiseLevel" (0.02, on a 0–1 scale) from
/// their neighbourhood are smoothed away; larger ones are edges, sharpened by
/// "inputSharpness" (0.4). Extent kept.
std::shared_ptr<CIFilter> noiseReductionFilter();
/// "CISharpenLuminance": the luminance detail (luminance minus its blur of "inputRadius",
/// 1.69) times "inputSharpness" (0.4) added to each colour channel. Extent kept.
std::shared_ptr<CIFilter> sharpenLuminanceFilter();
/// "CIUnsharpMask": the image plus "inputIntensity" (0.5) times its difference from its blur
/// of "inputRadius" (2.5). Extent kept.
std::shared_ptr<CIFilter> unsharpMaskFilter();
/// "CIGaussianBlur": as `CIFilter::filterWithName`, the extent widened by three radii. A wide
/// blur (radius above 8) is computed on a shrunk copy, within a level or two of the exact one,
/// at a cost that does not grow with the radius.
std::shared_ptr<CIFilter> gaussianBlurFilter();
/// "CIMedianFilter": each pixel the median of its 3 × 3 neighbourhood. Extent kept.
std::shared_ptr<CIFilter> medianFilter();

} // namespace CIFilterBuiltins

} // namespace Platform
