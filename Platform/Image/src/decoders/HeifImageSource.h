#pragma once

#include "HeifHandles.h"

#include <Platform/ImageSource.h>

namespace Platform::detail {

/// HEIC/HEIF images through libheif: the primary image, with its transformations applied.
class HeifImageSource final : public ImageSource {
public:
    /// True when the data begin with a HEIF file-type box that libheif can decode.
    static bool recognises(const QByteArray& data);
    /// Reads the container and the primary image's header; null when libheif cannot.
    static std::unique_ptr<ImageSource> open(const QByteArray& data);

    QSize size() const override { return m_size; }
    int frameCount() const override { return 1; }
    QByteArray format() const override { return "heif"; }
    std::optional<ImageFrame> frame(int index) override;

private:
    HeifImageSource() = default;

    QByteArray m_data; // libheif reads it in place
    HeifContextPtr m_context;
    HeifImageHandlePtr m_primary;
    QSize m_size;
};

} // namespace Platform::detail
