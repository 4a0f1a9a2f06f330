#pragma once

#include <KaviroUI/Appearance.h>

#include <memory>

namespace KaviroUI {

class ThemeManager;

/// Watches the desktop's effective appearance for the theme manager. The manager owns it;
/// it holds the manager weakly, so it never keeps a manager alive, and a notice that comes
/// after the manager went does nothing. Made and started on the main thread; notices may
/// come on any thread and are handed to the main actor.
class AppearanceObserver {
public:
    AppearanceObserver(QString appearanceKeypath, std::weak_ptr<ThemeManager> themeManager);
    AppearanceObserver(const AppearanceObserver&) = delete;
    AppearanceObserver& operator=(const AppearanceObserver&) = delete;

    /// Registers with the source for the key path; the registration ends with the observer.
    void startObserving(AppearanceSource& source);

    /// A notice from the source: for the observed key path, queues the manager's response
    /// on the main actor and returns; anything else is ignored.
    void observeValue(const std::optional<QString>& keyPath) const;

private:
    static void respond(const QString& observed, const std::weak_ptr<ThemeManager>& manager,
                        const std::optional<QString>& keyPath);

    QString m_appearanceKeypath;
    std::weak_ptr<ThemeManager> m_themeManager;
    Platform::Cancellable m_registration;
};

} // namespace KaviroUI
