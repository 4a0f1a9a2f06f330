#pragma once

#include <KaviroUI/Appearance.h>
#include <KaviroUI/DynamicColor.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What the theme manager themes: the application's connected window scenes and their
// windows. The UI layer implements these over its scenes and windows; tests use fakes.
// Main thread.
namespace KaviroUI {

class ThemeWindow {
public:
    virtual ~ThemeWindow() = default;
    /// The window's own light or dark style, whatever the system's.
    virtual void setOverrideUserInterfaceStyle(UserInterfaceStyle style) = 0;
    /// The tint of the window's controls; resolved when they are drawn.
    virtual void setTintColor(const DynamicColor& color) = 0;
    /// Asks the window's root view controller, when it has one, to update its status bar.
    virtual void setNeedsStatusBarAppearanceUpdate() = 0;
};

class ThemeWindowScene {
public:
    virtual ~ThemeWindowScene() = default;
    /// Sets the scene's theme trait override (the dynamic theme's id); a change of it makes
    /// the scene resolve its dynamic colours again.
    virtual void setThemeTraitOverride(const QString& themeID) = 0;
    virtual QList<std::shared_ptr<ThemeWindow>> windows() const = 0;
};

class ThemeApplication {
public:
    virtual ~ThemeApplication() = default;
    /// The connected scenes that are window scenes, in the application's order.
    virtual QList<std::shared_ptr<ThemeWindowScene>> connectedWindowScenes() const = 0;
    /// Runs `changes` inside a view animation of `duration` seconds. By default it runs
    /// them at once, unanimated.
    virtual void animate(double duration, const std::function<void()>& changes)
    {
        (void)duration;
        changes();
    }
};

} // namespace KaviroUI
