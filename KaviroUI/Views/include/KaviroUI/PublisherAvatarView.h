#pragma once

#include <KaviroUI/ImageSource.h>

#include <Platform/Views/View.h>

#include <vector>

namespace KaviroUI {

/// A publisher's picture as a square with rounded corners and a thick, softly glowing border
/// made of a blurred, more saturated copy of the picture over light grey. A URL picture is
/// loaded twice (glow and sharp picture), each by its own asynchronous image view.
struct PublisherAvatarView {
    ImageSource imageSource;
    double cornerRadius = 0;
    double borderWidth = 10;

    static PublisherAvatarView image(Platform::Image image, double cornerRadius)
    {
        return {ImageSource::image(std::move(image)), cornerRadius};
    }
    static PublisherAvatarView url(QUrl url, double cornerRadius) { return {ImageSource::url(std::move(url)), cornerRadius}; }

    /// The sharp picture's corner radius: `cornerRadius` − `borderWidth`, and 0 when the
    /// border is wider than the corner (a negative radius has no shape).
    double innerCornerRadius() const;

    Platform::Views::View body() const;
    operator Platform::Views::View() const { return body(); }
};

/// A series as a fan of up to three covers on a common base line: the first in front and
/// upright, the second tilted 5° clockwise and moved right, the third tilted 5° the other
/// way, moved left and down. The moves are fractions of the width given.
struct SeriesStackView {
    std::vector<ImageSource> imageSources;
    double cornerRadius = 0;

    static SeriesStackView covers(const std::vector<Platform::Image>& covers, double cornerRadius);
    static SeriesStackView urls(const std::vector<QUrl>& urls, double cornerRadius);

    Platform::Views::View body() const;
    operator Platform::Views::View() const { return body(); }
};

} // namespace KaviroUI
