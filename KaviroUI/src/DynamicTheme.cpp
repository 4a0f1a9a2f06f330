/*
 * Pairs a light and a dark theme with an appearance source and answers every styling question from
 * whichever of the two fits at that moment. The choice is made anew on each call through
 * currentTheme(), so nothing here has to be told when the system style flips. Bar styles,
 * indicator colours and navigation bars follow from the chosen theme's own light flag. Replacing a
 * theme sends a change notice first and stores the value after it. Images painted in theme colours
 * are kept per theme id, as drawing them depends on which theme is current.
 */
#include <KaviroUI/DynamicTheme.h>

#include <KaviroUI/Fonts.h>
#include <KaviroUI/ModuleBundle.h>

#include <Fundrel/ImageDrawing.h>

namespace KaviroUI {

namespace {
const QSizeF coverPlaceHolderSize(222, 342);
} // namespace

DynamicTheme::DynamicTheme(Private, Theme lightTheme, Theme darkTheme,
                           std::shared_ptr<const AppearanceSource> appearance)
    : m_appearance(std::move(appearance)), m_lightTheme(std::move(lightTheme)), m_darkTheme(std::move(darkTheme))
{
}

std::shared_ptr<DynamicTheme> DynamicTheme::make(Theme lightTheme, Theme darkTheme,
                                                 std::shared_ptr<const AppearanceSource> appearance)
{
    // The object must be owned by a shared_ptr, because color() calls shared_from_this(), which
    // throws without such an owner. The Private argument steers callers to make().
    return std::make_shared<DynamicTheme>(Private{}, std::move(lightTheme), std::move(darkTheme), std::move(appearance));
}

std::shared_ptr<DynamicTheme> DynamicTheme::make(Theme staticTheme, std::shared_ptr<const AppearanceSource> appearance)
{
    // The copy is taken in its own statement because C++ leaves the order of argument evaluation
    // open: copying inside the call could read a theme that has already been moved from.
    Theme copy = staticTheme;
    return make(std::move(staticTheme), std::move(copy), std::move(appearance));
}

const std::shared_ptr<DynamicTheme>& DynamicTheme::default_()
{
    // Built on the first call and then shared by all callers, so a theme set through it is seen by
    // each of them.
    static const std::shared_ptr<DynamicTheme> theme = make(Theme::light(), Theme::dark(), applicationAppearanceSource());
    return theme;
}

void DynamicTheme::setLightTheme(Theme theme)
{
    // The notice goes out before the value changes, so a subscriber that reads the theme while
    // handling it still gets the old one.
    m_objectWillChange.send({});
    m_lightTheme.set(std::move(theme));
}

void DynamicTheme::setDarkTheme(Theme theme)
{
    m_objectWillChange.send({});
    m_darkTheme.set(std::move(theme));
}

Theme DynamicTheme::currentTheme() const
{
    // Only an explicit dark style picks the dark theme; any other value falls to the light one.
    return m_appearance->userInterfaceStyle() == UserInterfaceStyle::dark ? darkTheme() : lightTheme();
}

DynamicColor DynamicTheme::color(ColorRole role) const
{
    // The provider keeps this object: a colour taken once follows every later change.
    return DynamicColor([self = shared_from_this(), role] { return self->currentTheme().color(role); });
}

bool DynamicTheme::isLight() const
{
    // This is the flag of the current theme, not the system's style. With a dark theme in the
    // light slot and the system in light mode it returns false, and the bar, blur and interface
    // styles below all turn dark with it.
    return currentTheme().isLight();
}

BarStyle DynamicTheme::barStyle() const
{
    return isLight() ? BarStyle::default_ : BarStyle::black;
}

StatusBarStyle DynamicTheme::statusBarStyle() const
{
    return isLight() ? StatusBarStyle::darkContent : StatusBarStyle::lightContent;
}

BlurEffectStyle DynamicTheme::blurEffect() const
{
    return isLight() ? BlurEffectStyle::light : BlurEffectStyle::dark;
}

UserInterfaceStyle DynamicTheme::interfaceStyle() const
{
    return isLight() ? UserInterfaceStyle::light : UserInterfaceStyle::dark;
}

Color DynamicTheme::activityIndicatorColor() const
{
    return isLight() ? Palette::gray() : Palette::white();
}

// Shared base of the five bar looks: they differ only in background kind, background colour and
// shadow, while title colours and font stay the same. An empty optional leaves that colour unset,
// which is not the same as passing a clear colour.
NavigationBarAppearance DynamicTheme::navigationAppearance(NavigationBarAppearance::Background background,
                                                           std::optional<DynamicColor> backgroundColor,
                                                           std::optional<DynamicColor> shadowColor) const
{
    return NavigationBarAppearance{
        .background = background,
        .backgroundColor = std::move(backgroundColor),
        .shadowColor = std::move(shadowColor),
        .titleColor = mainColor(),
        .titleFont = Fonts::appBold(16),
        .largeTitleColor = mainColor(),
    };
}

NavigationBarAppearance DynamicTheme::standardAppearance() const
{
    return navigationAppearance(NavigationBarAppearance::Background::opaque, backgroundColor(), std::nullopt);
}

NavigationBarAppearance DynamicTheme::scrolledEdgeAppearance() const
{
    return navigationAppearance(NavigationBarAppearance::Background::opaque, backgroundColor(),
                                DynamicColor::fixed(Palette::clear()));
}

NavigationBarAppearance DynamicTheme::clearNavigationAppearance() const
{
    return navigationAppearance(NavigationBarAppearance::Background::transparent, DynamicColor::fixed(Palette::clear()),
                                DynamicColor::fixed(Palette::clear()));
}

NavigationBarAppearance DynamicTheme::staticTableStandardAppearance() const
{
    return navigationAppearance(NavigationBarAppearance::Background::opaque, staticTableBackground(), std::nullopt);
}

NavigationBarAppearance DynamicTheme::staticTableScrolledEdgeAppearance() const
{
    return navigationAppearance(NavigationBarAppearance::Background::opaque, staticTableBackground(),
                                DynamicColor::fixed(Palette::clear()));
}

// Looks the image up under the current theme's id, so light and dark keep separate entries and
// switching back finds the earlier image. The maker runs only on a miss and before this method
// returns, which is why the callers' lambdas may capture a plain this.
Platform::Image DynamicTheme::cached(Cache& cache, const std::function<Platform::Image()>& make)
{
    if (auto found = cache.find(currentTheme().id()); found != cache.end())
        return found->second;
    Platform::Image image = make();
    if (image.isNull())
        return image; // a missing resource: try again next time rather than keep nothing
    cache[currentTheme().id()] = image;
    return image;
}

Platform::Image DynamicTheme::coverPlaceHolder()
{
    return cached(m_cachedCoverPlaceHolders, [this] {
        // The colour is resolved to a fixed value here, since painted pixels cannot follow a later
        // theme change. A failed drawing becomes a null image, which cached() does not store.
        return Fundrel::with(secondaryColor().resolvedQColor(), coverPlaceHolderSize).value_or(Platform::Image());
    });
}

Platform::Image DynamicTheme::remoteCoverPlaceHolder()
{
    return cached(m_cachedRemoteCoverPlaceHolders, [this] {
        return Fundrel::with(staticTableBackground().resolvedQColor(), coverPlaceHolderSize).value_or(Platform::Image());
    });
}

Platform::Image DynamicTheme::coverEmpty()
{
    return cached(m_cachedCoverEmpty, [this] {
        const Platform::Image mask = moduleImage(QStringLiteral("cover_placeholder_mask"));
        // Without the mask there is nothing to tint; the null image makes cached() try again on
        // the next call.
        if (mask.isNull())
            return Platform::Image();
        return Fundrel::tint(mask, mainColor().resolvedQColor(), std::nullopt).value_or(Platform::Image());
    });
}

Platform::Image DynamicTheme::labsHeader() const
{
    return moduleImage(isLight() ? QStringLiteral("Labs-light") : QStringLiteral("Labs-dark"));
}

QString DynamicTheme::id() const
{
    // Joins both ids, so themes "a" and "b" give "a:b". The value changes when either slot gets a
    // theme with another id, but not when the system style flips. ThemeManager hands it to window
    // scenes as their trait value.
    return lightTheme().id() + u':' + darkTheme().id();
}

QString DynamicTheme::name() const
{
    return m_appearance->userInterfaceStyle() == UserInterfaceStyle::light ? lightTheme().name() : darkTheme().name();
}

} // namespace KaviroUI
