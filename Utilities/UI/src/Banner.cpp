/*
 * Builds the banner as a view: an optional button at each end and a message between them, on a
 * blurred rounded card. The view method wraps the body in an environment reader, so the colour
 * scheme is looked up when the view is evaluated and not when the banner is made. The body derives
 * one text colour from that scheme and the banner's own, then uses it for the buttons, dividers
 * and outline, and in a paler form for the message.
 */
#include <Utilities/Banner.h>

#include <Utilities/SymbolImages.h>

#include <Fundrel/Controls.h>
#include <Fundrel/ViewModifiers.h>

#include <Platform/UI/UIDevice.h>

namespace Utilities {

namespace V = Platform::Views;

namespace {

/// The label colour of the platform in a colour scheme.
QColor labelColor(V::ColorScheme environment) {
    return environment == V::ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
}

V::View button(const Banner::ButtonInfo& info, const QColor& color) {
    // The action is copied out because the press handler outlives this call, while info is just a
    // reference.
    const auto action = info.action;
    return V::Button(V::Text(info.title)
                         .font(V::Font::system(Banner::fontSize, V::Font::Weight::bold))
                         .foregroundColor(color)
                         .fixedSize(),
                     [action] {
                         // A success tap is felt first, whatever the action does.
                         Fundrel::performNotificationHapticFeedback(Platform::UINotificationFeedbackType::success);
                         if (action)
                             action();
                     });
}

V::View divider(const QColor& color) {
    return V::Divider().frame(std::nullopt, Banner::fontSize).background(V::Color(color));
}

} // namespace

QColor Banner::textColor(V::ColorScheme environment) const {
    switch (scheme) {
    // A light banner takes the environment's label colour. BannerPresenter hosts it in a light
    // environment, which makes the text black.
    case BannerColorScheme::light: return labelColor(environment);
    case BannerColorScheme::dark:
    case BannerColorScheme::error: return Qt::white;
    case BannerColorScheme::automatic:
        return environment == V::ColorScheme::dark ? QColor(Qt::white) : labelColor(environment);
    }
    return labelColor(environment);
}

V::View Banner::body(V::ColorScheme environment) const {
    const QColor color = textColor(environment);
    QColor faded = color;
    faded.setAlphaF(0.8);

    V::ViewList items;
    // The left side runs button, divider, spacer and the right side mirrors it, so each divider
    // stays next to its button and the spacers push both groups outwards.
    if (leftButton)
        items.push_back(button(*leftButton, color)), items.push_back(divider(color)), items.push_back(V::Spacer());
    V::ViewList text;
    // Template rendering drops the picture's own colours, so the icon takes the same faded colour
    // as the title.
    if (message.systemIcon)
        text.push_back(V::Image(Utilities::image(*message.systemIcon, Fundrel::SymbolConfiguration{fontSize})).renderingModeTemplate());
    text.push_back(V::Text(message.title));
    items.push_back(V::HStack({.alignment = V::VerticalAlignment::center, .spacing = std::nullopt}, std::move(text))
                        .font(V::Font::system(fontSize))
                        .foregroundColor(faded)
                        // The message is measured before the spacers share what is left.
                        .layoutPriority(1)
                        .tag(QStringLiteral("message")));
    if (rightButton)
        items.push_back(V::Spacer()), items.push_back(divider(color)), items.push_back(button(*rightButton, color));

    V::View capsule = V::HStack({.alignment = V::VerticalAlignment::center, .spacing = 12}, std::move(items))
                          .tag(QStringLiteral("content"))
                          .padding(V::Edge::vertical, 10)
                          .padding(V::Edge::horizontal, 12);
    QColor red(Qt::red);
    red.setAlphaF(0.75);
    // The red goes on before the blur is placed behind it. At 0.75 opacity a quarter of the
    // blurred background still shows through.
    capsule = Fundrel::if_(capsule, scheme == BannerColorScheme::error,
                           [red](V::View view) { return view.background(V::Color(red)).ignoresSafeArea(); });
    const V::Shape shape = V::Shape::roundedRectangle(cornerRadius, V::RoundedCornerStyle::continuous);
    // The clip comes before the overlay, so the outline is drawn on top of the clipped card and is
    // not cut by it.
    return customBackgroundBlur(capsule)
        .clipShape(shape)
        .overlay(V::StrokedShape(shape, V::ShapeStyle::color(color), 1))
        .tag(QStringLiteral("banner"));
}

V::View Banner::view() const {
    // The reader's closure can run after this banner is gone, so it holds a copy and not the this
    // pointer.
    const Banner banner = *this;
    return V::EnvironmentReader([banner](const V::EnvironmentValues& environment) { return banner.body(environment.colorScheme); });
}

CustomBlurStyle customBlurStyle(V::ColorScheme environment) {
    return environment == V::ColorScheme::dark ? CustomBlurStyle::systemMaterialDark : CustomBlurStyle::systemMaterialLight;
}

V::View customBackgroundBlur(const V::View& view) {
    return view.background(V::MaterialView(V::Material::thin).ignoresSafeArea());
}

} // namespace Utilities
