#pragma once

#include <cmath>

// How the image filter layer's Gaussian blurs are laid out, shared by every implementation of
// "CIGaussianBlur" so that they agree on the extent, the largest radius and where the wide blur
// starts. Machinery: not for callers of the filters.
namespace Platform::detail {

/// The largest radius honoured: a blur wider than this costs more than it shows.
inline constexpr double maximumBlurRadius = 100.0;
/// Up to this standard deviation the blur is computed exactly; above it, on a shrunk copy.
inline constexpr double directBlurRadius = 8.0;

/// How far a blur of standard deviation `sigma` spills past the image on each side, in whole
/// pixels: three sigmas, where the Gaussian has fallen below a thousandth of its height.
inline int blurSpread(double sigma) {
    return int(std::ceil(sigma * 3));
}

/// A wide blur (`sigma` above `directBlurRadius`) done on a copy shrunk by `factor` (each pixel
/// the mean of a factor × factor box) with a Gaussian of `sigma` small pixels, then stretched
/// back by linear interpolation. A wide Gaussian holds no detail the shrunk copy loses, and the
/// cost no longer grows with the radius.
struct ShrunkBlur {
    int factor;
    double sigma;
};

inline ShrunkBlur shrunkBlur(double sigma) {
    const int factor = int(sigma / 4);
    // Shrinking averages over a box (variance f²/12) and stretching back interpolates over a
    // triangle (f²/6): the blur on the small copy makes up the rest of sigma².
    return {factor, std::sqrt(sigma * sigma / (double(factor) * factor) - 0.25)};
}

} // namespace Platform::detail
