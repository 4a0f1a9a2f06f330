#pragma once

#include <KaviroUI/Appearance.h>
#include <KaviroUI/ThemeTargets.h>

#include <Platform/UI/UIWindowScene.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The theme manager's targets over the UI layer: its connected window scenes, their
// windows, its view animations and its appearance source. Main thread.
namespace KaviroUI {

/// A desktop window as the manager themes it.
class UIThemeWindow final : public ThemeWindow {
public:
    explicit UIThemeWindow(QWidget* window) : m_window(window) {}

    QWidget* window() const { return m_window; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style) override;
    /// The layer's tint is a plain colour: it takes the colour's value now. The manager sets
    /// it again after every choice of theme and every change of appearance, which are the
    /// only moments its value changes.
    void setTintColor(const DynamicColor& color) override;
    /// The desktop has no status bar: nothing to update.
    void setNeedsStatusBarAppearanceUpdate() override {}

private:
    QPointer<QWidget> m_window;
};

class UIThemeWindowScene final : public ThemeWindowScene {
public:
    explicit UIThemeWindowScene(std::shared_ptr<Platform::UIWindowScene> scene) : m_scene(std::move(scene)) {}

    const std::shared_ptr<Platform::UIWindowScene>& scene() const { return m_scene; }
    /// The scene's theme trait; a new value redraws its window.
    void setThemeTraitOverride(const QString& themeID) override;
    QList<std::shared_ptr<ThemeWindow>> windows() const override;

private:
    std::shared_ptr<Platform::UIWindowScene> m_scene;
};

/// The application's connected scenes (by default `Platform::UIApplication::shared()`'s),
/// and the layer's view animations.
class UIThemeApplication final : public ThemeApplication {
public:
    using SceneList = std::function<std::vector<std::shared_ptr<Platform::UIWindowScene>>()>;

    UIThemeApplication();
    explicit UIThemeApplication(SceneList scenes) : m_scenes(std::move(scenes)) {}

    QList<std::shared_ptr<ThemeWindowScene>> connectedWindowScenes() const override;
    void animate(double duration, const std::function<void()>& changes) override;

private:
    SceneList m_scenes;
};

/// The appearance the UI layer's views see: the style of its appearance source
/// (`Platform::currentAppearance`), and the application's palette changes as notices of
/// "effectiveAppearance".
std::shared_ptr<AppearanceSource> uiAppearanceSource();

} // namespace KaviroUI
