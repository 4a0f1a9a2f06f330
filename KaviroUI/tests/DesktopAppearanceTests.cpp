/*
 * Checks that applyCatalystNavbarTheme gives every desktop window the light or dark appearance
 * name that fits the current theme. A fake desktop hands out fake windows, and these write each
 * name they receive to one shared log, so both the values and the window order can be compared.
 */
#include "ThemeFakes.h"
#include "ThemeTestSupport.h"

#include <KaviroUI/DesktopAppearance.h>

#include <gtest/gtest.h>

namespace KaviroUI {
namespace {

using namespace Testing;

class FakeDesktopWindow final : public DesktopWindow {
public:
    FakeDesktopWindow(EventLog log, QString name) : m_log(std::move(log)), m_name(std::move(name)) {}
    void setAppearance(const QString& appearanceName) override { m_log->append(m_name + " " + appearanceName); }

private:
    EventLog m_log;
    QString m_name;
};

class FakeDesktop final : public DesktopApplication {
public:
    // Starts as nullopt, which is distinct from an empty list: it means that the windows could not
    // be read at all.
    std::optional<QList<std::shared_ptr<DesktopWindow>>> list;
    std::optional<QList<std::shared_ptr<DesktopWindow>>> windows() const override { return list; }
};

TEST(DesktopAppearance, everyWindowTakesTheCurrentThemesLightness)
{
    auto appearance = std::make_shared<FakeAppearance>();
    appearance->style = UserInterfaceStyle::dark;
    // A light theme in the dark slot: the windows are light, whatever the system.
    const auto theme = DynamicTheme::make(Theme::dark(), plainTheme("paper", Palette::white()), appearance);
    EventLog log = std::make_shared<QStringList>();
    auto desktop = std::make_shared<FakeDesktop>();
    desktop->list = QList<std::shared_ptr<DesktopWindow>>{std::make_shared<FakeDesktopWindow>(log, "one"),
                                                         std::make_shared<FakeDesktopWindow>(log, "two")};
    applyCatalystNavbarTheme(*theme, desktop);
    EXPECT_EQ(*log, QStringList({"one NSAppearanceNameAqua", "two NSAppearanceNameAqua"}));

    // Emptied before each step so that the next comparison sees only the calls made by that step.
    log->clear();
    appearance->style = UserInterfaceStyle::light; // the light slot holds Dark
    applyCatalystNavbarTheme(*theme, desktop);
    EXPECT_EQ(*log, QStringList({"one NSAppearanceNameDarkAqua", "two NSAppearanceNameDarkAqua"}));

    log->clear();
    // With no list to walk, the call must return quietly and leave the log empty.
    desktop->list.reset(); // a window list that cannot be read
    applyCatalystNavbarTheme(*theme, desktop);
    EXPECT_TRUE(log->isEmpty());
}

TEST(DesktopAppearance, thisSystemHasNoDesktopApplicationAndNothingHappens)
{
    EXPECT_EQ(desktopApplication(), nullptr);
    // No desktop is passed here; the test passes if the call simply returns.
    applyCatalystNavbarTheme(*DynamicTheme::make(Theme::light(), std::make_shared<FakeAppearance>()));
}

} // namespace
} // namespace KaviroUI
