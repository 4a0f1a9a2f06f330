#pragma once

#include <QImage>

namespace Platform::detail {

/// Blurs `plane` (ARGB32, premultiplied) in place with a Gaussian of standard deviation `sigma`
/// pixels; outside the plane is transparent. Exact (two one-dimensional passes) up to
/// `directBlurRadius`, above it on a shrunk copy, within two levels of the exact result.
/// Throws std::bad_alloc when the work buffers do not fit.
void blurPremultiplied(QImage& plane, double sigma);

} // namespace Platform::detail
