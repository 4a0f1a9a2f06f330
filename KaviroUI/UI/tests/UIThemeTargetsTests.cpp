/*
 * Checks the theme manager against real UI objects: a scene, its window and the widgets inside.
 * The fixture connects a window to a scene and hands the manager an application that lists that
 * scene alone. The tests then apply themes or change the fake appearance and read the result from
 * traits, the style override, the tint and painted pixels. The last test needs no manager and
 * checks the appearance source by itself.
 */
#include "ThemeFakes.h"
#include "ThemeTestSupport.h"

#include <KaviroUI/ThemeManager.h>
#include <KaviroUI/ThemeTrait.h>
#include <KaviroUI/UIThemeTargets.h>

#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIPresentationController.h>

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

namespace KaviroUI {
namespace {

using namespace Testing;

// A screen that paints a dynamic colour it was given once.
class Swatch final : public QWidget {
public:
    Swatch(DynamicColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) {}

protected:
    // Resolves the colour on each paint. Keeping a resolved colour instead would freeze the theme
    // that was current at construction.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color.resolvedQColor()); }

private:
    DynamicColor m_color;
};

// The window is declared before the scene and the manager, so it outlives both when the fixture is
// destroyed.
class UIThemeTargetsTest : public ::testing::Test {
protected:
    UIThemeTargetsTest()
    {
        // Has to come before the lambda below, which copies the scene pointer; captured any
        // earlier, it would be null.
        m_scene = Platform::UIApplication::shared().connectScene(&m_window);
        // Only this test's scene, whatever other windows the process has.
        auto application = std::make_shared<UIThemeApplication>(
            [scene = m_scene] { return std::vector<std::shared_ptr<Platform::UIWindowScene>>{scene}; });
        m_manager = ThemeManager::make(m_defaults, application, m_appearance, m_repository);
    }

    QTemporaryDir m_root;
    Platform::UserDefaults m_defaults{m_root.path() + QStringLiteral("/defaults.conf")};
    std::shared_ptr<ThemeRepository> m_repository =
        std::make_shared<ThemeRepository>(m_root.path() + QStringLiteral("/Themes"));
    std::shared_ptr<FakeAppearance> m_appearance = std::make_shared<FakeAppearance>();
    QWidget m_window;
    std::shared_ptr<Platform::UIWindowScene> m_scene;
    std::shared_ptr<ThemeManager> m_manager;
};

TEST_F(UIThemeTargetsTest, theManagerThemesTheLayersScenesAndWindows)
{
    // The window owns this child. It stands for a widget that gets its theme through the window
    // and is never themed directly.
    auto* inner = new QWidget(&m_window);
    EXPECT_EQ(themeID(Platform::UITraitCollection::of(inner)), QString()) << "no trait set yet";
    m_appearance->style = UserInterfaceStyle::dark;
    m_manager->registerTheme(plainTheme(QStringLiteral("paper"), Palette::white()));
    m_manager->applyTheme(QStringLiteral("paper")); // a light theme in the dark slot

    // The trait names both slots, light before dark: the light slot keeps its default, and the
    // dark slot holds the theme just applied, because the system was dark at that moment.
    EXPECT_EQ(themeID(*m_scene), QStringLiteral("kaviro_Light:paper"));
    EXPECT_EQ(themeID(Platform::UITraitCollection::of(inner)), QStringLiteral("kaviro_Light:paper"));
    EXPECT_EQ(Platform::overrideUserInterfaceStyle(&m_window), Platform::UIUserInterfaceStyle::light)
        << "the window's style follows the current theme's lightness";
    EXPECT_EQ(Platform::tintColor(inner), Palette::green3().toQColor());
    // The system's own traits stay without a theme, since the manager marks the scene and not the
    // whole process.
    EXPECT_EQ(themeID(systemTraitCollection()), QString());
}

TEST_F(UIThemeTargetsTest, aDynamicColourResolvesWhenDrawn)
{
    m_window.resize(40, 40);
    // The colour is fetched once, here. The later checks therefore pass only if this same value
    // resolves anew.
    auto* swatch = new Swatch(m_manager->theme()->backgroundColor(), &m_window);
    swatch->setGeometry(0, 0, 40, 40);
    EXPECT_EQ(swatch->grab().toImage().pixelColor(20, 20), Theme::light().backgroundColor().toQColor());

    m_manager->registerTheme(plainTheme(QStringLiteral("ink"), Palette::appDark()));
    // The system is still light, so the theme goes into the light slot, and the dark slot keeps
    // the default expected at the end.
    m_manager->applyTheme(QStringLiteral("ink"));
    EXPECT_EQ(swatch->grab().toImage().pixelColor(20, 20), Palette::appDark().toQColor());

    // No call to the manager follows: the next grab repaints, and the paint finds the new style.
    m_appearance->style = UserInterfaceStyle::dark; // the system turns dark: the dark slot
    EXPECT_EQ(swatch->grab().toImage().pixelColor(20, 20), Theme::dark().backgroundColor().toQColor());
}

TEST(UIAppearanceSource, readsTheUILayersAppearance)
{
    // The setter returns the source it replaces, which is kept to be put back at the end. The
    // checks between are EXPECTs, so a failure does not skip that step.
    const Platform::AppearanceSource previous =
        Platform::setAppearanceSource([] { return Platform::UIUserInterfaceStyle::dark; });
    EXPECT_EQ(uiAppearanceSource()->userInterfaceStyle(), UserInterfaceStyle::dark);
    Platform::setAppearanceSource([] { return Platform::UIUserInterfaceStyle::light; });
    EXPECT_EQ(uiAppearanceSource()->userInterfaceStyle(), UserInterfaceStyle::light);
    Platform::setAppearanceSource(previous);
}

} // namespace
} // namespace KaviroUI
