#pragma once

#include <Platform/ImageSource.h>

namespace Platform::detail {

/// JPEG XL images through libjxl: the first frame (the whole image of a still), oriented.
class JxlImageSource final : public ImageSource {
public:
    /// True when the data begin with a JPEG XL signature (codestream or container).
    static bool recognises(const QByteArray& data);
    /// Reads the basic information; null when libjxl cannot.
    static std::unique_ptr<ImageSource> open(const QByteArray& data);

    QSize size() const override { return m_size; }
    int frameCount() const override { return 1; }
    QByteArray format() const override { return "jxl"; }
    std::optional<ImageFrame> frame(int index) override;

private:
    JxlImageSource() = default;

    QByteArray m_data;
    QSize m_size;
};

} // namespace Platform::detail
