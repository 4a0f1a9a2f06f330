#pragma once

#include <KaviroUI/Appearance.h>
#include <KaviroUI/DynamicColor.h>
#include <KaviroUI/Theme.h>

#include <Platform/Concurrency/PassthroughSubject.h>
#include <Platform/Concurrency/Published.h>
#include <Platform/Image.h>

#include <QFont>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace KaviroUI {

/// What a navigation bar looks like. Colours are dynamic: they follow the theme.
struct NavigationBarAppearance {
    enum class Background { opaque, transparent };

    Background background = Background::opaque;
    /// None: the background configuration's own colour.
    std::optional<DynamicColor> backgroundColor;
    /// None: the background configuration's own shadow.
    std::optional<DynamicColor> shadowColor;
    DynamicColor titleColor;
    QFont titleFont;
    DynamicColor largeTitleColor;
};

/// The pair of themes screens read: one for the light and one for the dark appearance of
/// the system. Every colour role is a dynamic colour that resolves, when drawn, to the role's
/// colour in the theme of the appearance of that moment (the main screen's style from the
/// appearance source: the dark theme when it is dark, else the light one). The theme manager
/// owns one for the life of the application and changes its two themes in place.
///
/// Main thread. Held in a `shared_ptr`: the dynamic colours keep the object they read.
class DynamicTheme : public std::enable_shared_from_this<DynamicTheme> {
    struct Private {};

public:
    DynamicTheme(Private, Theme lightTheme, Theme darkTheme, std::shared_ptr<const AppearanceSource> appearance);

    static std::shared_ptr<DynamicTheme> make(Theme lightTheme, Theme darkTheme,
                                              std::shared_ptr<const AppearanceSource> appearance);
    /// The same theme in both slots.
    static std::shared_ptr<DynamicTheme> make(Theme staticTheme, std::shared_ptr<const AppearanceSource> appearance);
    /// The Light and Dark pair over the application's appearance, made on first use.
    static const std::shared_ptr<DynamicTheme>& default_();

    Theme lightTheme() const { return m_lightTheme.value(); }
    Theme darkTheme() const { return m_darkTheme.value(); }
    /// Announces the change on `objectWillChange`, then stores the theme and sends it on
    /// `lightThemePublisher`.
    void setLightTheme(Theme theme);
    void setDarkTheme(Theme theme);
    Platform::Published<Theme>& lightThemePublisher() { return m_lightTheme; }
    Platform::Published<Theme>& darkThemePublisher() { return m_darkTheme; }
    /// Fires before either theme changes.
    Platform::PassthroughSubject<std::monostate>& objectWillChange() { return m_objectWillChange; }

    /// The theme of the current appearance: dark slot when the main screen is dark, else
    /// (light or unspecified) the light slot.
    Theme currentTheme() const;
    const AppearanceSource& appearance() const { return *m_appearance; }

    /// A new dynamic colour of the role, which keeps this object and follows later changes
    /// of both slots and of the appearance.
    DynamicColor color(ColorRole role) const;
    DynamicColor backgroundColor() const { return color(ColorRole::backgroundColor); }
    DynamicColor mainColor() const { return color(ColorRole::mainColor); }
    DynamicColor secondaryColor() const { return color(ColorRole::secondaryColor); }
    DynamicColor tintColor() const { return color(ColorRole::tintColor); }
    DynamicColor accentColor() const { return color(ColorRole::accentColor); }
    DynamicColor destructiveColor() const { return color(ColorRole::destructiveColor); }
    DynamicColor warningColor() const { return color(ColorRole::warningColor); }
    DynamicColor activeColor() const { return color(ColorRole::activeColor); }
    DynamicColor miscColor() const { return color(ColorRole::miscColor); }
    DynamicColor successColor() const { return color(ColorRole::successColor); }
    DynamicColor folderColor() const { return color(ColorRole::folderColor); }
    DynamicColor staticTableBackground() const { return color(ColorRole::staticTableBackground); }
    DynamicColor staticCellBackground() const { return color(ColorRole::staticCellBackground); }
    DynamicColor selectedStaticCellBackground() const { return color(ColorRole::selectedStaticCellBackground); }
    DynamicColor emptyCellBackgroundColor() const { return color(ColorRole::emptyCellBackgroundColor); }
    DynamicColor separatorColor() const { return color(ColorRole::separatorColor); }
    DynamicColor sidebarBackgroundColor() const { return color(ColorRole::sidebarBackgroundColor); }

    // Chosen by the current theme's own lightness (not by the appearance).
    bool isLight() const;
    bool isDark() const { return !isLight(); }
    BarStyle barStyle() const;
    StatusBarStyle statusBarStyle() const;
    BlurEffectStyle blurEffect() const;
    UserInterfaceStyle interfaceStyle() const;
    /// Gray for a light current theme, white for a dark one; a fixed colour.
    Color activityIndicatorColor() const;

    // New values on every call; titles in the dynamic main colour, the bold system font
    // of 16 points.
    NavigationBarAppearance standardAppearance() const;
    NavigationBarAppearance scrolledEdgeAppearance() const;
    NavigationBarAppearance clearNavigationAppearance() const;
    NavigationBarAppearance staticTableStandardAppearance() const;
    NavigationBarAppearance staticTableScrolledEdgeAppearance() const;

    /// 222 by 342 points of the current theme's secondary colour, made once per theme id.
    Platform::Image coverPlaceHolder();
    /// The same of the static table background.
    Platform::Image remoteCoverPlaceHolder();
    /// The bundle's "cover_placeholder_mask" in the current main colour, once per theme id;
    /// a null image (not kept) when the bundle lacks it.
    Platform::Image coverEmpty();
    /// "Labs-light" or "Labs-dark" by the current theme's lightness, loaded on every call;
    /// a null image when the bundle lacks it.
    Platform::Image labsHeader() const;

    /// The light theme's id, ":", the dark theme's id.
    QString id() const;
    /// The light theme's name when the main screen is light, the dark theme's otherwise
    /// (an unspecified style included).
    QString name() const;

private:
    using Cache = std::map<QString, Platform::Image>;
    Platform::Image cached(Cache& cache, const std::function<Platform::Image()>& make);
    NavigationBarAppearance navigationAppearance(NavigationBarAppearance::Background background,
                                                 std::optional<DynamicColor> backgroundColor,
                                                 std::optional<DynamicColor> shadowColor) const;

    std::shared_ptr<const AppearanceSource> m_appearance;
    Platform::PassthroughSubject<std::monostate> m_objectWillChange;
    Platform::Published<Theme> m_lightTheme;
    Platform::Published<Theme> m_darkTheme;
    Cache m_cachedRemoteCoverPlaceHolders;
    Cache m_cachedCoverPlaceHolders;
    Cache m_cachedCoverEmpty;
};

} // namespace KaviroUI
