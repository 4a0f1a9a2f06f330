/*
 * Filters appearance notices by key path and hands matching ones to the theme manager on the main
 * actor. The registered callback and observeValue both end in the static respond, which uses
 * nothing but its arguments.
 */
#include "AppearanceObserver.h"

#include <KaviroUI/ThemeManager.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

namespace KaviroUI {

// Takes what a notice needs by value, so that the source's callback never refers to an
// observer that is gone.
void AppearanceObserver::respond(const QString& observed, const std::weak_ptr<ThemeManager>& manager,
                                 const std::optional<QString>& keyPath)
{
    // A notice without a key path is dropped like one for another value.
    if (!keyPath || *keyPath != observed)
        return;
    // The manager is locked when the task runs, not when it is queued, so one destroyed in between
    // is skipped.
    Platform::Task<void>::on(Platform::MainActor::shared(), [manager] {
        if (const std::shared_ptr<ThemeManager> strong = manager.lock())
            strong->effectiveAppearanceDidChange();
    });
}

AppearanceObserver::AppearanceObserver(QString appearanceKeypath, std::weak_ptr<ThemeManager> themeManager)
    : m_appearanceKeypath(std::move(appearanceKeypath)), m_themeManager(std::move(themeManager))
{
}

void AppearanceObserver::startObserving(AppearanceSource& source)
{
    m_registration = source.addObserver(
        m_appearanceKeypath, [observed = m_appearanceKeypath, manager = m_themeManager](const std::optional<QString>& keyPath) {
            respond(observed, manager, keyPath);
        });
}

void AppearanceObserver::observeValue(const std::optional<QString>& keyPath) const
{
    respond(m_appearanceKeypath, m_themeManager, keyPath);
}

} // namespace KaviroUI
