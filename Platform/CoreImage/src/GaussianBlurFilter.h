#pragma once

#include <Platform/CIFilter.h>

namespace Platform::detail {

/// "CIGaussianBlur": a Gaussian blur of standard deviation "inputRadius" (default 10, held to
/// at most 100). The output's extent is the input's widened by three radii on each side, where
/// the blur spills; its pixels are premultiplied ARGB. A radius above 8 is blurred on a shrunk
/// copy, within two levels of the exact blur.
class GaussianBlurFilter final : public CIFilter {
public:
    GaussianBlurFilter();

protected:
    std::optional<CIImage> makeOutput() const override;
};

} // namespace Platform::detail
