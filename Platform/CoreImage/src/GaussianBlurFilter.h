#pragma once

#include <Platform/CIFilter.h>

namespace Platform::detail {

/// "CIGaussianBlur": a Gaussian blur of standard deviation "inputRadius" (default 10). The
/// output's extent is the input's widened by three radii on each side, where the blur spills.
class GaussianBlurFilter final : public CIFilter {
public:
    GaussianBlurFilter();

protected:
    std::optional<CIImage> makeOutput() const override;
};

} // namespace Platform::detail
