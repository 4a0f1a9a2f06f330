#pragma once

#include <KaviroUI/DynamicTheme.h>
#include <KaviroUI/ThemeRepository.h>
#include <KaviroUI/ThemeTargets.h>

#include <Platform/Concurrency/PassthroughSubject.h>
#include <Platform/UserDefaults.h>

#include <memory>
#include <optional>

namespace KaviroUI {

class AppearanceObserver;

/// The application's one theme coordinator. It keeps the theme chosen for the light and
/// for the dark appearance in the user defaults (converting the selection of older
/// versions on first start), owns the repository and the one `DynamicTheme` screens read,
/// applies the current theme to every window of every connected window scene, and
/// announces each change on `themePublisher`. It re-applies the theme when the desktop's
/// appearance changes.
///
/// Main thread. Made with `make` and held in a `shared_ptr`; the user defaults must outlive
/// it. The manager owns its appearance observer; the observer and the tasks it posts hold
/// the manager weakly, so both go away with the manager's last owner.
class ThemeManager : public std::enable_shared_from_this<ThemeManager> {
    struct Private {};

public:
    static inline const QString selectedLightThemeKey = QStringLiteral("selectedLightThemeUUIDKey");
    static inline const QString selectedDarkThemeKey = QStringLiteral("selectedDarkThemeUUIDKey");
    /// Read only, by the migration.
    static inline const QString legacyLightThemeKey = QStringLiteral("NewSelectedTheme");
    static inline const QString legacyDarkThemeKey = QStringLiteral("selectedDarkThemeKey");

    /// Migrates the legacy selection, reads both slots (a stored id that names no theme
    /// falls back to Light or Dark) and starts watching the desktop's appearance. Applies
    /// nothing to windows and publishes nothing. `repository` defaults to the one over the
    /// application-support folder.
    static std::shared_ptr<ThemeManager> make(Platform::UserDefaults& userDefaults,
                                              std::shared_ptr<ThemeApplication> application,
                                              std::shared_ptr<AppearanceSource> appearance = applicationAppearanceSource(),
                                              std::shared_ptr<ThemeRepository> repository = {});

    ThemeManager(Private, Platform::UserDefaults& userDefaults, std::shared_ptr<ThemeApplication> application,
                 std::shared_ptr<AppearanceSource> appearance, std::shared_ptr<ThemeRepository> repository);
    ~ThemeManager();
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    /// The pair of selected themes; the same object for the manager's whole life.
    const std::shared_ptr<DynamicTheme>& theme() const { return m_theme; }
    /// Sends `theme` after each choice of theme and after each appearance change.
    Platform::PassthroughSubject<std::shared_ptr<DynamicTheme>>& themePublisher() { return m_themePublisher; }
    const ThemeRepository& repository() const { return *m_repository; }

    QList<Theme> kaviro3Themes() const { return m_repository->kaviro3Themes(); }
    QList<Theme> kaviro4Themes() const { return m_repository->kaviro4Themes(); }
    QList<Theme> userThemes() const { return m_repository->userThemes(); }
    QList<Theme> allThemes() const { return m_repository->allThemes(); }

    /// Saves the theme as a new document; selects and publishes nothing. Throws the
    /// repository's errors.
    void registerTheme(const Theme& theme);
    /// Saves the document unchanged. Throws the repository's errors.
    void registerThemeDocument(const ThemeDocument& document);
    /// Deletes a user theme's file. Throws `ThemeError` for a built-in id, else the
    /// repository's error. The selection and `theme` stay as they are.
    void deleteTheme(const QString& id);
    /// Puts the theme of that id into the slot of the current appearance, applies the pair
    /// to the windows (animated), stores both slots and sends `theme` once. An id that
    /// names no theme changes, stores and sends nothing.
    void applyTheme(const QString& id);
    /// Sets the theme trait of one scene (system version 17 and later); windows untouched.
    void updateTraits(ThemeWindowScene& scene);
    /// Applies the current pair to every window scene again; stores and sends nothing.
    void reloadCurrentTheme();
    std::optional<QUrl> themeFileURL(const Theme& theme) const;
    /// Chooses Light (or Dark, in the dark appearance) for the current appearance's slot.
    void resetToDefault();

    /// The built-in theme id of an index of the older versions (0 to 7), else none.
    static std::optional<QString> legacyThemeID(qint64 index);

private:
    friend class AppearanceObserver;
    void migrateLegacyThemeSelection();
    void applyCurrentTheme();
    void storeNewDefaultTheme();
    /// The desktop's appearance changed: apply again and send, storing nothing.
    void effectiveAppearanceDidChange();

    Platform::UserDefaults& m_userDefaults;
    std::shared_ptr<ThemeApplication> m_application;
    std::shared_ptr<AppearanceSource> m_appearance;
    std::shared_ptr<ThemeRepository> m_repository;
    std::shared_ptr<DynamicTheme> m_theme;
    Platform::PassthroughSubject<std::shared_ptr<DynamicTheme>> m_themePublisher;
    std::unique_ptr<AppearanceObserver> m_appearanceObserver;
};

} // namespace KaviroUI
