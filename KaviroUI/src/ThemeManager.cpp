/*
 * Keeps the user's choice of a light and a dark theme and puts it on screen. The two ids live in
 * the user defaults; at start they are looked up among the repository's themes and become one
 * shared DynamicTheme. Applying a theme replaces the slot for the current system style, restyles
 * the windows, stores both ids and then tells subscribers. A change of the system's appearance
 * restyles the windows and informs subscribers without touching the stored choice.
 */
#include <KaviroUI/ThemeManager.h>

#include "AppearanceObserver.h"

#include <KaviroUI/ThemeError.h>

#include <Platform/SystemVersion.h>

#include <QHash>

namespace KaviroUI {

namespace {

constexpr double themeChangeAnimationDuration = 0.3;

// An integer stored under the key, else the fallback (absent, or of another type).
qint64 storedIndex(const Platform::UserDefaults& defaults, const QString& key, qint64 fallback)
{
    const QVariant value = defaults.object(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool fits = false;
        const qint64 index = value.toLongLong(&fits);
        return fits ? index : fallback;
    }
    default:
        return fallback;
    }
}

} // namespace

std::shared_ptr<ThemeManager> ThemeManager::make(Platform::UserDefaults& userDefaults,
                                                 std::shared_ptr<ThemeApplication> application,
                                                 std::shared_ptr<AppearanceSource> appearance,
                                                 std::shared_ptr<ThemeRepository> repository)
{
    // Construction takes two steps because the observer is given a shared_ptr to the manager, and
    // none exists yet while the constructor runs.
    auto manager = std::make_shared<ThemeManager>(Private{}, userDefaults, std::move(application), std::move(appearance),
                                                  std::move(repository));
    // Last step of construction: watch the desktop's appearance.
    manager->m_appearanceObserver = std::make_unique<AppearanceObserver>(effectiveAppearanceKeyPath, manager);
    manager->m_appearanceObserver->startObserving(*manager->m_appearance);
    return manager;
}

// A null repository is replaced by a default one, so the rest of the class can use it without a
// check.
ThemeManager::ThemeManager(Private, Platform::UserDefaults& userDefaults, std::shared_ptr<ThemeApplication> application,
                           std::shared_ptr<AppearanceSource> appearance, std::shared_ptr<ThemeRepository> repository)
    : m_userDefaults(userDefaults),
      m_application(std::move(application)),
      m_appearance(std::move(appearance)),
      m_repository(repository ? std::move(repository) : std::make_shared<ThemeRepository>())
{
    // Has to run before the lookup below, which reads the very keys that this step fills in.
    migrateLegacyThemeSelection();

    // The first theme of an id wins, so a user document never shadows a built-in theme.
    QHash<QString, Theme> themesByID;
    for (const Theme& theme : m_repository->allThemes()) {
        if (!themesByID.contains(theme.id()))
            themesByID.insert(theme.id(), theme);
    }
    // An id that no longer belongs to any theme, such as that of a deleted one, gives the default
    // just as a missing id does.
    auto selected = [&](const QString& key, const Theme& fallback) {
        const std::optional<QString> id = m_userDefaults.stringForKey(key);
        return id ? themesByID.value(*id, fallback) : fallback;
    };
    m_theme = DynamicTheme::make(selected(selectedLightThemeKey, Theme::light()),
                                 selected(selectedDarkThemeKey, Theme::dark()), m_appearance);
}

ThemeManager::~ThemeManager() = default;

// Accepts 0 to 7 and gives nothing for -1 or 8. The test against the list's size covers a shorter
// list, and the checks run on the 64-bit value, so the cast to int below cannot cut off a large
// number.
std::optional<QString> ThemeManager::legacyThemeID(qint64 index)
{
    const QList<Theme> legacy = Theme::kaviro3Themes(); // Light to Ayu, the themes of the older versions
    if (index < 0 || index >= 8 || index >= legacy.size())
        return std::nullopt;
    return legacy[int(index)].id();
}

void ThemeManager::migrateLegacyThemeSelection()
{
    // With both selections present there is nothing left to migrate. Since the step below writes
    // both keys, later starts normally end here.
    if (m_userDefaults.stringForKey(selectedLightThemeKey) && m_userDefaults.stringForKey(selectedDarkThemeKey))
        return;
    // Only a missing selection is filled in: a choice already stored stays.
    const auto fill = [this](const QString& key, const QString& legacyKey, qint64 legacyFallback, const Theme& fallback) {
        if (m_userDefaults.stringForKey(key))
            return;
        // With no old value under the light key the index is 0, which selects the first of the old
        // themes. A stored 12 is out of range, so the id of the default theme is written instead.
        const qint64 index = storedIndex(m_userDefaults, legacyKey, legacyFallback);
        m_userDefaults.set(legacyThemeID(index).value_or(fallback.id()), key);
    };
    fill(selectedLightThemeKey, legacyLightThemeKey, 0, Theme::light());
    fill(selectedDarkThemeKey, legacyDarkThemeKey, 1, Theme::dark());
}

// Saving does not make the theme current; applyTheme() with its id does that.
void ThemeManager::registerTheme(const Theme& theme)
{
    m_repository->save(theme);
}

void ThemeManager::registerThemeDocument(const ThemeDocument& document)
{
    m_repository->save(document);
}

void ThemeManager::deleteTheme(const QString& id)
{
    // Checked before the repository is asked, as built-in themes are part of the program and not
    // files to remove.
    if (Theme::isBuiltInID(id))
        throw ThemeError(ThemeError::Case::cannotDeleteBuiltInTheme);
    m_repository->delete_(id);
}

// The slot is chosen by the system's style, not by whether the theme itself is light: a dark theme
// applied while the system is in light mode becomes the light selection. An unknown id changes
// nothing and sends no notice.
void ThemeManager::applyTheme(const QString& id)
{
    const std::optional<Theme> theme = m_repository->theme(id);
    if (!theme)
        return;
    if (m_appearance->userInterfaceStyle() == UserInterfaceStyle::dark)
        m_theme->setDarkTheme(*theme);
    else
        m_theme->setLightTheme(*theme);
    // The slot is already replaced at this point, so the restyling inside the animation picks up
    // the new theme.
    m_application->animate(themeChangeAnimationDuration, [this] { applyCurrentTheme(); });
    storeNewDefaultTheme();
    // Sent last, so subscribers find the new theme in its slot and its id in the defaults.
    m_themePublisher.send(m_theme);
}

void ThemeManager::updateTraits(ThemeWindowScene& scene)
{
    // Trait overrides are set from system version 17 on; older systems still get the per-window
    // settings in applyCurrentTheme().
    if (Platform::SystemVersion::isAtLeast(17))
        scene.setThemeTraitOverride(m_theme->id());
}

void ThemeManager::reloadCurrentTheme()
{
    // Restyles the windows at once, with no animation, no write to the defaults and no notice to
    // subscribers.
    applyCurrentTheme();
}

void ThemeManager::applyCurrentTheme()
{
    for (const std::shared_ptr<ThemeWindowScene>& scene : m_application->connectedWindowScenes()) {
        updateTraits(*scene);
        for (const std::shared_ptr<ThemeWindow>& window : scene->windows()) {
            const Theme current = m_theme->currentTheme();
            // The window's style follows the theme rather than the system, so system-drawn parts
            // match a dark theme even when it sits in the light slot.
            window->setOverrideUserInterfaceStyle(current.isLight() ? UserInterfaceStyle::light : UserInterfaceStyle::dark);
            window->setTintColor(m_theme->tintColor());
            window->setNeedsStatusBarAppearanceUpdate();
        }
    }
}

void ThemeManager::storeNewDefaultTheme()
{
    // Both ids are written although applyTheme() changes one slot; the other is simply stored
    // again with the value it has.
    m_userDefaults.set(m_theme->lightTheme().id(), selectedLightThemeKey);
    m_userDefaults.set(m_theme->darkTheme().id(), selectedDarkThemeKey);
}

std::optional<QUrl> ThemeManager::themeFileURL(const Theme& theme) const
{
    return m_repository->jsonURL(theme);
}

void ThemeManager::resetToDefault()
{
    const bool dark = m_appearance->userInterfaceStyle() == UserInterfaceStyle::dark;
    // Only the slot for the current system style goes back to its default. In dark mode, for
    // example, a custom light theme stays selected.
    applyTheme(dark ? Theme::dark().id() : Theme::light().id());
}

void ThemeManager::effectiveAppearanceDidChange()
{
    // DynamicTheme asks for the system style on every read, so restyling is enough here and
    // neither slot needs to change.
    applyCurrentTheme();
    m_themePublisher.send(m_theme);
}

} // namespace KaviroUI
