#pragma once

#include <Platform/Concurrency/Cancellable.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The system's light or dark appearance, as the themes read it, and the style values that
// the themes choose from it.
namespace KaviroUI {

/// The platform's user-interface styles, with their raw values.
enum class UserInterfaceStyle { unspecified = 0, light = 1, dark = 2 };
/// Navigation and tool bar styles.
enum class BarStyle { default_ = 0, black = 1 };
/// Status bar styles: dark content reads on a light background, light content on a dark one.
enum class StatusBarStyle { default_ = 0, lightContent = 1, darkContent = 3 };
/// Blur effect styles.
enum class BlurEffectStyle { extraLight = 0, light = 1, dark = 2 };

/// The key path of the desktop's effective appearance, which the theme manager watches.
inline const QString effectiveAppearanceKeyPath = QStringLiteral("effectiveAppearance");

/// Where the system's appearance comes from: the style of the main screen, and the
/// desktop's notices of appearance changes.
class AppearanceSource {
public:
    using Notice = std::function<void(const std::optional<QString>& keyPath)>;

    virtual ~AppearanceSource() = default;
    /// The user-interface style of the main screen's traits. Main thread.
    virtual UserInterfaceStyle userInterfaceStyle() const = 0;
    /// Starts telling `notice` about changes of the desktop's value at `keyPath`; a notice
    /// carries the key path that changed (or none) and may come on any thread. Ends when the
    /// token is destroyed.
    virtual Platform::Cancellable addObserver(const QString& keyPath, Notice notice) = 0;
};

/// The appearance of the running Qt application: dark when its palette's window colour is
/// dark, light when it is light, unspecified without a GUI application. A change of the
/// application palette is a change of "effectiveAppearance". Main thread.
std::shared_ptr<AppearanceSource> applicationAppearanceSource();

} // namespace KaviroUI
