#pragma once

#include <Platform/StringFormat.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace Platform {

/// A resource bundle: a folder with resources and localized strings tables
/// ("<lang>.lproj/<table>.strings" and "<lang>.lproj/<table>.stringsdict").
///
/// A cheap value that shares its parsed tables between copies. Tables are read once per
/// bundle, localization and table name, on first use. Every member is safe from any thread.
class Bundle {
public:
    /// The bundle at a folder that exists; nothing otherwise.
    static std::optional<Bundle> open(const QString& path);

    /// The main bundle: the folder of the running executable; its resources are in that
    /// same folder. A `MainOverride` replaces both while it lives.
    static Bundle main();

    /// The bundle made of the folder of the shared object or executable that holds
    /// `addressInModule` (found with dladdr); nothing when no loaded module holds it.
    /// A `ModuleOverride` replaces the answer while it lives.
    static std::optional<Bundle> containing(const void* addressInModule);

    /// Absolute path of the bundle's folder.
    const QString& bundlePath() const;
    /// Folder of the bundle's resources: the bundle's folder, or what the main bundle's
    /// override gives (possibly nothing).
    std::optional<QString> resourcePath() const;

    /// Path of "<name>.<extension>" in the resources (in `subdirectory` when given), else in
    /// the preferred localization's folder; nothing when it does not exist.
    std::optional<QString> pathForResource(const QString& name, const QString& extension,
                                           const QString& subdirectory = {}) const;

    /// The localizations the bundle has (names of its ".lproj" folders, without extension).
    QStringList localizations() const;
    /// The bundle's localizations in the order lookups try them: the user's preferred
    /// languages (QLocale().uiLanguages(), then LANGUAGE and LANG) that the bundle has,
    /// then "en", then "Base".
    QStringList preferredLocalizations() const;

    /// The text of `key` in `table` for the preferred localization (a plural entry gives its
    /// format key); `value` when the table has no such key (or cannot be read).
    QString localizedString(const QString& key, const QString& value, const QString& table) const;

    /// As `localizedString`, with the plural variables of a strings-dictionary entry, ready
    /// for `formatChecked`. With `localization` given, only that localization is read.
    LocalizedFormat localizedFormat(const QString& key, const QString& value, const QString& table,
                                    const QString& localization = {}) const;

    /// Replaces the main bundle while it lives (tests): its folder, and its resource
    /// folder (nothing = the main bundle has none). Overrides nest in LIFO order.
    class MainOverride {
    public:
        MainOverride(const QString& bundlePath, std::optional<QString> resourcePath);
        ~MainOverride();
        MainOverride(const MainOverride&) = delete;
        MainOverride& operator=(const MainOverride&) = delete;

    private:
        std::optional<std::pair<QString, std::optional<QString>>> m_previous;
    };

    /// Replaces what `containing()` answers for every address while it lives (tests):
    /// the given folder, or nothing.
    class ModuleOverride {
    public:
        explicit ModuleOverride(std::optional<QString> folder);
        ~ModuleOverride();
        ModuleOverride(const ModuleOverride&) = delete;
        ModuleOverride& operator=(const ModuleOverride&) = delete;

    private:
        std::optional<std::optional<QString>> m_previous;
    };

    struct Shared;

private:
    explicit Bundle(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    std::shared_ptr<Shared> m_shared;
};

/// The folders where the resource bundle of a module is looked for, in order: the main
/// bundle's resource folder (when it has one), the resource folder of the bundle that
/// contains the module's code (`addressInModule`), the main bundle's folder.
QStringList resourceBundleCandidates(const void* addressInModule);

/// The first "<name>.bundle" that opens in `resourceBundleCandidates`; nothing when none.
std::optional<Bundle> locateResourceBundle(const QString& name, const void* addressInModule);

/// `locateResourceBundle`, or a fatal stop with "unable to find bundle named <name>"
/// reported at `reportFile`:`reportLine` (by default "<Module>/resource_bundle_accessor",
/// <Module> being the part of `name` after its first "_", and line 44). A missing bundle is
/// an installation fault: there is nothing to recover.
Bundle findResourceBundle(const QString& name, const void* addressInModule,
                          const QString& reportFile = {}, int reportLine = 44);

} // namespace Platform
