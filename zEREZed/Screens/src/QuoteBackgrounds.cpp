/*
 * Makes the backgrounds for quote cards and picks what is handed over when a quote is shared.
 * Colours and gradients are painted into images at the screen's scale, and each result carries its
 * own alpha, text colour and background colour. builtInQuoteBackgrounds and photoQuoteBackground
 * supply the ready choices through these makers. SharingProvider answers each share target with
 * HTML, an image or plain text.
 */
#include <zEREZed/Screens/QuoteBackgrounds.h>

#include <zEREZed/ColorText.h>

#include <Platform/UI/UIWindowScene.h>

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zEREZed {

namespace {

double screenScale() {
    return std::max(1.0, Platform::UIScreen::main().scale());
}

} // namespace

// One point of solid colour is enough, to be stretched or tiled. At scale 2 that is an image of 2
// by 2 pixels.
QuoteImage quoteImageWithColor(const QColor& color, double alpha, const QColor& textColor,
                               const QColor& backgroundColor) {
    const double scale = screenScale();
    const int side = std::max(1, int(std::lround(scale)));
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(color);
    return {Platform::Image(pixels, scale), alpha, textColor, backgroundColor};
}

QuoteImage quoteImageWithGradient(const QuoteGradient& gradient, double alpha, const QColor& textColor,
                                  const QColor& backgroundColor) {
    // The image is a square as wide as the screen. A width of 390 points at scale 3 gives 1170
    // pixels a side.
    const double scale = screenScale();
    const double side = std::max(1.0, Platform::UIScreen::main().bounds().width());
    const int pixelsSide = std::max(1, int(std::lround(side * scale)));
    // The alpha channel is dropped when both end colours are opaque. If either is translucent it
    // must stay, or the gradient would lose its transparency.
    const bool opaque = gradient.from.alpha() == 255 && gradient.to.alpha() == 255;
    QImage pixels(pixelsSide, pixelsSide, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a translucent gradient would blend with them.
    pixels.fill(Qt::transparent);
    // Start and end are fractions of the square, so (0, 1) to (1, 0) runs from the bottom left to
    // the top right.
    QLinearGradient fill(gradient.startPoint * pixelsSide, gradient.endPoint * pixelsSide);
    fill.setColorAt(0, gradient.from);
    fill.setColorAt(1, gradient.to);
    QPainter painter(&pixels);
    painter.fillRect(pixels.rect(), fill);
    // Painting must be finished before the pixels are handed on.
    painter.end();
    return {Platform::Image(pixels, scale), alpha, textColor, backgroundColor};
}

QuoteImage quoteImageWithImage(Platform::Image image, double alpha, const QColor& textColor,
                               const QColor& backgroundColor) {
    return {std::move(image), alpha, textColor, backgroundColor};
}

QList<QuoteImage> builtInQuoteBackgrounds() {
    const QColor white(Qt::white);
    auto hex = [](const char* text) { return colorFromRGBA(QString::fromLatin1(text)); };
    QList<QuoteImage> backgrounds;
    for (const char* solid : {"#FA7B67", "#78CAB6", "#71B630", "#4D5B49"}) {
        backgrounds.append(quoteImageWithColor(hex(solid), 1.0, white, white));
    }
    // The one built-in background with dark text instead of white.
    backgrounds.append(quoteImageWithColor(hex("#959D92"), 1.0, hex("#4D5B49"), white));
    backgrounds.append(
        quoteImageWithGradient({hex("#2989C9"), hex("#21B8C2"), QPointF(0, 1), QPointF(1, 0)}, 1.0, white, white));
    // This gradient and the next name no points and take the defaults of QuoteGradient.
    backgrounds.append(quoteImageWithGradient({hex("#FAD961"), hex("#F76B1C")}, 1.0, white, white));
    backgrounds.append(quoteImageWithGradient({hex("#B4EC51"), hex("#429321")}, 1.0, white, white));
    return backgrounds;
}

QuoteImage photoQuoteBackground(Platform::Image photo) {
    return quoteImageWithImage(std::move(photo), 0.6, QColor(Qt::white), QColor(Qt::black));
}

SharingProvider::SharingProvider(QString subject, QString text, std::optional<QString> html,
                                 std::optional<Platform::Image> image)
    : subject(std::move(subject)), text(std::move(text)), html(std::move(html)), image(std::move(image)) {}

QString SharingProvider::subjectForActivityType(const std::optional<QString>&) const {
    return subject;
}

// Mail without HTML and Facebook without an image both fall through to the plain text. So does an
// absent activity type, since an empty optional equals neither name.
std::variant<QString, Platform::Image> SharingProvider::itemForActivityType(
    const std::optional<QString>& activityType) const {
    if (activityType == mailActivity && html) {
        return *html;
    }
    if (activityType == postToFacebookActivity && image) {
        return *image;
    }
    return text;
}

} // namespace zEREZed
