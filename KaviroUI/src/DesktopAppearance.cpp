/*
 * Gives each desktop window the light or dark system appearance that matches the theme now in use,
 * and does nothing when there is no desktop object or no list of windows.
 */
#include <KaviroUI/DesktopAppearance.h>

namespace KaviroUI {

std::shared_ptr<DesktopApplication> desktopApplication()
{
    return nullptr;
}

void applyCatalystNavbarTheme(const DynamicTheme& theme, const std::shared_ptr<DesktopApplication>& desktop)
{
    if (!desktop)
        return;
    const std::optional<QList<std::shared_ptr<DesktopWindow>>> windows = desktop->windows();
    if (!windows)
        return;
    for (const std::shared_ptr<DesktopWindow>& window : *windows) {
        const bool light = theme.currentTheme().isLight();
        window->setAppearance(light ? desktopLightAppearanceName : desktopDarkAppearanceName);
    }
}

} // namespace KaviroUI
