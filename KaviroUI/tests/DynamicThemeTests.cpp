/*
 * Exercises DynamicTheme, which holds a light and a dark theme and picks between them by the style
 * its appearance source reports. Most tests use a fixture whose fake appearance can be switched
 * directly, and they keep hold of colours or bar appearances across a switch to show that these
 * resolve late. Others cover the order of change events and the reuse of drawn cover images. The
 * last test leaves the fake aside and drives the real application palette.
 */
#include "ThemeFakes.h"
#include "ThemeTestSupport.h"

#include <KaviroUI/DynamicTheme.h>
#include <KaviroUI/ModuleBundle.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

namespace KaviroUI {
namespace {

using Testing::FakeAppearance;

// Resolves at the moment of the call, so the same DynamicColor can give different text before and
// after a theme or style change.
QString hex(const DynamicColor& color) { return Fundrel::hexString(color.resolved()); }
// Gives the pixel as eight hex digits, alpha first and padded with zeros, so an opaque #cccccc
// reads "ffcccccc". The coordinates count image pixels, not points, so a scaled image needs them
// multiplied by its scale.
QString pixel(const Platform::Image& image, int x, int y)
{
    return QStringLiteral("%1").arg(image.image().pixel(x, y), 8, 16, QLatin1Char('0'));
}

class DynamicThemeTest : public ::testing::Test {
protected:
    // Declared before m_theme because members are initialised in order and m_theme's initialiser
    // uses it.
    std::shared_ptr<FakeAppearance> m_appearance = std::make_shared<FakeAppearance>();
    std::shared_ptr<DynamicTheme> m_theme = DynamicTheme::make(Theme::light(), Theme::dark(), m_appearance);
};

TEST_F(DynamicThemeTest, isNamedByBothThemes)
{
    EXPECT_EQ(m_theme->id(), "kaviro_Light:kaviro_Dark");
    // Given a single theme, make() fills both slots with it, so the id repeats.
    EXPECT_EQ(DynamicTheme::make(Theme::ember(), m_appearance)->id(), "kaviro_Ember:kaviro_Ember");
    EXPECT_EQ(DynamicTheme::default_()->id(), "kaviro_Light:kaviro_Dark");

    // The name tests for light where the colours test for dark.
    const struct {
        UserInterfaceStyle style;
        const char* name;
        const char* background;
    } cases[] = {
        {UserInterfaceStyle::light, "Light", "#ffffff"},
        {UserInterfaceStyle::dark, "Dark", "#000000"},
        {UserInterfaceStyle::unspecified, "Dark", "#ffffff"},
    };
    // The unspecified row shows the difference: it is not light, so the name is "Dark", and it is
    // not dark, so the background is the Light theme's #ffffff.
    for (const auto& c : cases) {
        m_appearance->style = c.style;
        EXPECT_EQ(m_theme->name(), c.name);
        EXPECT_EQ(hex(m_theme->backgroundColor()), c.background);
    }
}

TEST_F(DynamicThemeTest, colorsResolveWhenDrawnToTheThemeOfThatMoment)
{
    // Both colours are taken once, before any change. The later checks resolve these same objects,
    // so they fail if a colour is fixed when it is handed out.
    const DynamicColor background = m_theme->backgroundColor();
    const DynamicColor separator = m_theme->separatorColor();
    EXPECT_EQ(hex(background), "#ffffff");

    m_theme->setLightTheme(Theme::sakura());
    EXPECT_EQ(background.resolved(), Theme::sakura().backgroundColor());
    // Compares Color values rather than hex text, so the alpha is part of the check.
    EXPECT_EQ(separator.resolved(), Theme::sakura().separatorColor()) << "alpha kept while drawing";

    // Only the system style changes here; the slots keep Sakura and Dark, and the held colour
    // moves to the dark one.
    m_appearance->style = UserInterfaceStyle::dark;
    EXPECT_EQ(background.resolved(), Theme::dark().backgroundColor());
    for (ColorRole role : allColorRoles())
        EXPECT_EQ(m_theme->color(role).resolved(), Theme::dark().color(role)) << colorRoleName(role).toStdString();
}

TEST_F(DynamicThemeTest, stylesFollowTheCurrentThemesOwnLightness)
{
    // A dark theme in the light slot while the system is light.
    m_theme->setLightTheme(Theme::noir());
    // The light style selects the light slot, but the answer comes from Noir itself, which is a
    // dark theme. The bar, blur and image checks that follow must agree with it.
    EXPECT_FALSE(m_theme->isLight());
    EXPECT_TRUE(m_theme->isDark());
    EXPECT_EQ(m_theme->barStyle(), BarStyle::black);
    EXPECT_EQ(m_theme->statusBarStyle(), StatusBarStyle::lightContent);
    EXPECT_EQ(m_theme->blurEffect(), BlurEffectStyle::dark);
    EXPECT_EQ(m_theme->interfaceStyle(), UserInterfaceStyle::dark);
    EXPECT_EQ(m_theme->activityIndicatorColor(), Palette::white());
    // QImage equality compares the pixels, so it holds even if the two images were loaded
    // separately.
    EXPECT_EQ(m_theme->labsHeader().image(), moduleImage("Labs-dark").image());

    m_theme->setLightTheme(Theme::citrus());
    EXPECT_EQ(m_theme->barStyle(), BarStyle::default_);
    EXPECT_EQ(m_theme->statusBarStyle(), StatusBarStyle::darkContent);
    EXPECT_EQ(m_theme->blurEffect(), BlurEffectStyle::light);
    EXPECT_EQ(m_theme->interfaceStyle(), UserInterfaceStyle::light);
    EXPECT_EQ(m_theme->activityIndicatorColor(), Palette::gray());
    EXPECT_EQ(m_theme->labsHeader().image(), moduleImage("Labs-light").image());
}

TEST_F(DynamicThemeTest, settingASlotAnnouncesBeforeItPublishes)
{
    QStringList events;
    // The handler reads darkTheme() while it runs, so logging the old id proves that the slot has
    // not been written yet at that point.
    const Platform::Cancellable willChange =
        m_theme->objectWillChange().sink([&](const std::monostate&) { events.append("will change: " + m_theme->darkTheme().id()); });
    const Platform::Cancellable dark =
        m_theme->darkThemePublisher().sink([&](const Theme& theme) { events.append("dark: " + theme.id()); });
    // Subscribing to a slot's publisher already reports its present value, so the log is emptied
    // before the change under test.
    events.clear();
    m_theme->setDarkTheme(Theme::gotham());
    EXPECT_EQ(events, (QStringList{"will change: kaviro_Dark", "dark: kaviro_Gotham"}));
}

TEST_F(DynamicThemeTest, navigationBarsFollowTheTheme)
{
    // Built while the system is light and kept. After the switch to dark below, the same object
    // must give the Dark theme's colours, so its fields have to hold dynamic colours.
    const NavigationBarAppearance standard = m_theme->standardAppearance();
    EXPECT_EQ(standard.background, NavigationBarAppearance::Background::opaque);
    EXPECT_EQ(standard.titleFont.pointSizeF(), 16);
    EXPECT_EQ(standard.titleFont.weight(), QFont::Bold);
    // The standard bar sets no shadow colour at all, while the table's bar further down sets one
    // that is clear.
    EXPECT_FALSE(standard.shadowColor);
    EXPECT_EQ(hex(*standard.backgroundColor), "#ffffff");

    const NavigationBarAppearance table = m_theme->staticTableScrolledEdgeAppearance();
    const NavigationBarAppearance clear = m_theme->clearNavigationAppearance();
    EXPECT_EQ(clear.background, NavigationBarAppearance::Background::transparent);
    EXPECT_EQ(clear.backgroundColor->resolved(), Palette::clear());
    EXPECT_EQ(table.shadowColor->resolved(), Palette::clear());

    // Nothing is rebuilt for standard and table after this line; only scrolledEdgeAppearance() is
    // asked for anew.
    m_appearance->style = UserInterfaceStyle::dark;
    EXPECT_EQ(standard.titleColor.resolved(), Theme::dark().mainColor());
    EXPECT_EQ(standard.largeTitleColor.resolved(), Theme::dark().mainColor());
    EXPECT_EQ(table.backgroundColor->resolved(), Theme::dark().staticTableBackground());
    EXPECT_EQ(m_theme->scrolledEdgeAppearance().backgroundColor->resolved(), Theme::dark().backgroundColor());
}

TEST_F(DynamicThemeTest, coverImagesAreDrawnOncePerThemeID)
{
    const Platform::Image first = m_theme->coverPlaceHolder();
    EXPECT_EQ(first.size(), QSizeF(222, 342));
    EXPECT_EQ(pixel(first, 5, 5), "ffcccccc") << "the Light theme's secondary colour";
    // QImage's cacheKey identifies the image data, so equal keys mean that the first drawing was
    // handed out again, not an identical new one.
    EXPECT_EQ(m_theme->coverPlaceHolder().image().cacheKey(), first.image().cacheKey());

    m_theme->setLightTheme(Theme::celeste());
    const Platform::Image other = m_theme->coverPlaceHolder();
    EXPECT_NE(other.image().cacheKey(), first.image().cacheKey());
    EXPECT_EQ(pixel(other, 5, 5), "ffaad2e6");
    const Platform::Image remote = m_theme->remoteCoverPlaceHolder();
    EXPECT_EQ(remote.size(), QSizeF(222, 342));
    EXPECT_EQ(pixel(remote, 5, 5), "fff0faff");

    m_theme->setLightTheme(Theme::light());
    // Going back to Light must find the first drawing again, so the cache keeps earlier themes and
    // not just the latest one.
    EXPECT_EQ(m_theme->coverPlaceHolder().image().cacheKey(), first.image().cacheKey());
}

TEST_F(DynamicThemeTest, theEmptyCoverIsTheMaskInTheMainColour)
{
    m_theme->setLightTheme(Theme::webslinger());
    const Platform::Image empty = m_theme->coverEmpty();
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), QSizeF(222, 342));
    // The size is in points, while pixel() reads raw image pixels. At a scale of 2, the point (4,
    // 170) is the pixel (8, 340).
    const int scale = int(empty.scale());
    EXPECT_EQ(pixel(empty, 4 * scale, 170 * scale), "fff02828") << "the frame, in crimsonRed";
    EXPECT_EQ(qAlpha(empty.image().pixel(40 * scale, 60 * scale)), 0) << "clear inside the frame";
    EXPECT_EQ(m_theme->coverEmpty().image().cacheKey(), empty.image().cacheKey());
}

TEST(ApplicationAppearance, followsTheApplicationPaletteAndReportsItsChanges)
{
    const std::shared_ptr<AppearanceSource> source = applicationAppearanceSource();
    // The palette belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const QPalette original = QGuiApplication::palette();
    QStringList notices;
    {
        // Observes only within this block. The token's destruction at the closing brace ends the
        // observation before the original palette is restored.
        const Platform::Cancellable token = source->addObserver(
            effectiveAppearanceKeyPath, [&](const std::optional<QString>& keyPath) { notices.append(keyPath.value_or("none")); });
        QPalette dark = original;
        // A window colour of 30 per channel has to count as dark, and 240 further down as light.
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        QGuiApplication::setPalette(dark);
        EXPECT_EQ(source->userInterfaceStyle(), UserInterfaceStyle::dark);
        QPalette light = original;
        light.setColor(QPalette::Window, QColor(240, 240, 240));
        QGuiApplication::setPalette(light);
        EXPECT_EQ(source->userInterfaceStyle(), UserInterfaceStyle::light);
    }
    // This is a third palette change, yet only two notices are expected, because the observer is
    // gone by now.
    QGuiApplication::setPalette(original);
    EXPECT_EQ(notices, (QStringList{"effectiveAppearance", "effectiveAppearance"})) << "none after the token went";
}

} // namespace
} // namespace KaviroUI
