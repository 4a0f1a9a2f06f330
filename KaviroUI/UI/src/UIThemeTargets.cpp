/*
 * Adapts Platform windows, scenes and the application to the abstract theme interfaces. The
 * application wraps its connected scenes and a scene wraps its windows, so style, tint and theme
 * ID are passed on to the real objects. uiAppearanceSource() supplies the current style and
 * notices of changes.
 */
#include <KaviroUI/UIThemeTargets.h>

#include <KaviroUI/ThemeTrait.h>

#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIViewAnimation.h>

namespace KaviroUI {

void UIThemeWindow::setOverrideUserInterfaceStyle(UserInterfaceStyle style)
{
    // Without a window the call does nothing. The cast needs both enums to number the styles
    // alike.
    if (m_window)
        Platform::setOverrideUserInterfaceStyle(m_window, static_cast<Platform::UIUserInterfaceStyle>(style));
}

void UIThemeWindow::setTintColor(const DynamicColor& color)
{
    if (m_window)
        Platform::setTintColor(m_window, color.resolvedQColor());
}

void UIThemeWindowScene::setThemeTraitOverride(const QString& themeID)
{
    setThemeID(*m_scene, themeID);
}

QList<std::shared_ptr<ThemeWindow>> UIThemeWindowScene::windows() const
{
    // The wrappers are made afresh on each call, so two calls give different pointers for the same
    // window.
    QList<std::shared_ptr<ThemeWindow>> windows;
    for (QWidget* window : m_scene->windows())
        windows.append(std::make_shared<UIThemeWindow>(window));
    return windows;
}

// The scenes are kept as a function, not a list, so connectedWindowScenes() sees those connected
// at the time of the call.
UIThemeApplication::UIThemeApplication()
    : m_scenes([] { return Platform::UIApplication::shared().connectedScenes(); })
{
}

QList<std::shared_ptr<ThemeWindowScene>> UIThemeApplication::connectedWindowScenes() const
{
    QList<std::shared_ptr<ThemeWindowScene>> scenes;
    for (const auto& scene : m_scenes())
        if (scene)
            scenes.append(std::make_shared<UIThemeWindowScene>(scene));
    return scenes;
}

void UIThemeApplication::animate(double duration, const std::function<void()>& changes)
{
    Platform::animate(duration, changes);
}

namespace {

class UIAppearanceSource final : public AppearanceSource {
public:
    UserInterfaceStyle userInterfaceStyle() const override
    {
        return static_cast<UserInterfaceStyle>(Platform::currentAppearance());
    }
    Platform::Cancellable addObserver(const QString& keyPath, Notice notice) override
    {
        return m_palette->addObserver(keyPath, std::move(notice));
    }

private:
    // Only observers go through this source; the style itself is read straight from the platform.
    std::shared_ptr<AppearanceSource> m_palette = applicationAppearanceSource();
};

} // namespace

std::shared_ptr<AppearanceSource> uiAppearanceSource()
{
    return std::make_shared<UIAppearanceSource>();
}

} // namespace KaviroUI
