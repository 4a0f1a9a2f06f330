#pragma once

#include <Platform/Image.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace KaviroUI {

/// Where a picture comes from: an image already in memory, or a URL to download (by the
/// asynchronous image view, through the one bounded image loader). An immutable value.
class ImageSource {
public:
    enum class Kind { image, url };

    static ImageSource image(Platform::Image image) { return ImageSource(std::move(image)); }
    static ImageSource url(QUrl url) { return ImageSource(std::move(url)); }
    /// The URL case when the text parses as a URL; none when it does not.
    static std::optional<ImageSource> url(const QString& text);

    Kind kind() const { return m_value.index() == 0 ? Kind::image : Kind::url; }
    /// The image case's image (a null image for the URL case).
    Platform::Image imageValue() const;
    /// The URL case's URL (an empty URL for the image case).
    QUrl urlValue() const;

private:
    explicit ImageSource(Platform::Image image) : m_value(std::move(image)) {}
    explicit ImageSource(QUrl url) : m_value(std::move(url)) {}

    std::variant<Platform::Image, QUrl> m_value;
};

} // namespace KaviroUI
