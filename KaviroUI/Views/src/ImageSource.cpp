/*
 * Makes URL sources from text and reads the stored variant back, with an empty value for the other
 * kind.
 */
#include <KaviroUI/ImageSource.h>

namespace KaviroUI {

std::optional<ImageSource> ImageSource::url(const QString& text)
{
    // Strict parsing refuses malformed text that the tolerant mode would repair.
    const QUrl parsed(text, QUrl::StrictMode);
    if (text.isEmpty() || !parsed.isValid())
        return std::nullopt;
    return ImageSource(parsed);
}

Platform::Image ImageSource::imageValue() const
{
    const auto* image = std::get_if<Platform::Image>(&m_value);
    return image ? *image : Platform::Image();
}

QUrl ImageSource::urlValue() const
{
    const auto* url = std::get_if<QUrl>(&m_value);
    return url ? *url : QUrl();
}

} // namespace KaviroUI
