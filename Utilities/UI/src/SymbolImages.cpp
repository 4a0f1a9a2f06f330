/*
 * Looks up symbol pictures by name or by enum value and can recolour them. A symbol without a
 * picture is reported as a non-fatal error and replaced by a fallback drawing, so callers of the
 * enum forms get an image in either case. The coloured form builds on the plain one and then tints
 * its result.
 */
#include <Utilities/SymbolImages.h>

#include <Utilities/CrashReportable.h>
#include <Utilities/UIError.h>

#include <Fundrel/SymbolIcons.h>

#include <Platform/SystemVersion.h>

#include <QPainter>

namespace Utilities {

namespace {
const QString fallbackSymbol = QStringLiteral("square.split.diagonal.2x2");
} // namespace

std::optional<Platform::Image> systemImageNamed(const QString& name,
                                                const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    // Only the point size of the configuration is used; without a configuration the default one
    // supplies it.
    return Fundrel::symbolPicture(name, configuration.value_or(Fundrel::SymbolConfiguration{}).pointSize);
}

Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    const QString& name = Fundrel::rawValue(symbol);
    if (std::optional<Platform::Image> picture = systemImageNamed(name, configuration))
        return *picture;
    const QVariantMap userInfo{{QStringLiteral("symbol"), name},
                               {QStringLiteral("os version"), Platform::SystemVersion::current().toString()}};
    TrackNonFatal(std::make_shared<const UIError>(UIError::Code::sfSymbolDoesNotExist, QStringLiteral("SFSymbols"), userInfo),
                  {}, std::nullopt);
    // Our own drawing of the fallback is always there; an unusable size still gives an image.
    return systemImageNamed(fallbackSymbol, configuration).value_or(Platform::Image());
}

Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<QColor>& color,
                      const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    Platform::Image picture = Utilities::image(symbol, configuration);
    // Always original: a bar or button that shows it does not fill it with its own tint.
    return color ? tinted(picture, *color).withRenderingMode(Platform::ImageRenderingMode::alwaysOriginal) : picture;
}

Platform::Image tinted(const Platform::Image& image, const QColor& color) {
    // The tint is painted on a converted copy, so the image passed in keeps its pixels.
    QImage pixels = image.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    // SourceIn keeps the alpha already in the picture and takes the colour from the fill: with
    // opaque red, a pixel of alpha 128 becomes red at alpha 128, and a clear pixel stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixels.rect(), color);
    painter.end();
    return image.withPixels(pixels);
}

} // namespace Utilities
