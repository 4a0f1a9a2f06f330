#pragma once

#include <KaviroUI/DynamicTheme.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The desktop's light or dark window appearance, matched to the current theme. Only a
// desktop that runs the application through a tablet-application layer has such an
// appearance per window; on this system there is none and setting it does nothing.
namespace KaviroUI {

inline const QString desktopLightAppearanceName = QStringLiteral("NSAppearanceNameAqua");
inline const QString desktopDarkAppearanceName = QStringLiteral("NSAppearanceNameDarkAqua");

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    /// Sets the window's appearance to the named one.
    virtual void setAppearance(const QString& appearanceName) = 0;
};

class DesktopApplication {
public:
    virtual ~DesktopApplication() = default;
    /// The application's windows, in its order; none when the list cannot be read.
    virtual std::optional<QList<std::shared_ptr<DesktopWindow>>> windows() const = 0;
};

/// The desktop application of this system: none.
std::shared_ptr<DesktopApplication> desktopApplication();

/// Gives every desktop window the light or dark appearance of the theme's current theme
/// (its lightness, not the system's). Without a desktop application, or without its window
/// list, nothing happens. Main thread.
void applyCatalystNavbarTheme(const DynamicTheme& theme,
                              const std::shared_ptr<DesktopApplication>& desktop = desktopApplication());

} // namespace KaviroUI
