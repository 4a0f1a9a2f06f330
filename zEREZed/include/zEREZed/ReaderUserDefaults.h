#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace zEREZed {

/// The preference keys of the reader ("com.zEREZed.k" + the preference's name).
namespace PreferenceKey {
inline const QString currentFontFamily = QStringLiteral("com.zEREZed.kCurrentFontFamily");
inline const QString nightMode = QStringLiteral("com.zEREZed.kNightMode");
inline const QString currentFontSize = QStringLiteral("com.zEREZed.kCurrentFontSize");
inline const QString currentAudioRate = QStringLiteral("com.zEREZed.kCurrentAudioRate");
inline const QString currentHighlightStyle = QStringLiteral("com.zEREZed.kCurrentHighlightStyle");
inline const QString currentTOCMenu = QStringLiteral("com.zEREZed.kCurrentTOCMenu");
inline const QString mediaOverlayStyle = QStringLiteral("com.zEREZed.kMediaOverlayStyle");
inline const QString currentScrollDirection = QStringLiteral("com.zEREZed.kCurrentScrollDirection");
} // namespace PreferenceKey

/// The reader's preference store over the standard user defaults: flat keys without an
/// identifier, else one dictionary stored under "zEREZed.userdefaults.identifier." +
/// identifier.
///
/// Meant for one access: it reads the stored dictionary once, when made. Each write merges
/// its one key into the dictionary as it is stored at that moment, so two stores of one
/// identifier in use at once keep each other's writes. Any thread.
class ReaderUserDefaults {
public:
    static inline const QString identifierPrefix = QStringLiteral("zEREZed.userdefaults.identifier.");

    explicit ReaderUserDefaults(const std::optional<QString>& identifier = std::nullopt);

    /// The store's copy of the stored dictionary (empty without an identifier).
    const QVariantMap& userDefaults() const { return m_userDefaults; }
    /// The storage key; absent without an identifier.
    const std::optional<QString>& identifier() const { return m_identifier; }

    /// The stored value; invalid when absent.
    QVariant value(const QString& key) const;
    /// A stored flag (or number, as not zero); false otherwise.
    bool boolForKey(const QString& key) const;
    /// A stored integer (a flag as 0 or 1, a fraction truncated); 0 otherwise.
    qint64 integerForKey(const QString& key) const;
    /// Stores the value (an invalid value removes the key) and synchronises.
    void set(const QVariant& value, const QString& key);
    /// Without an identifier: the standard defaults' registration layer (nothing written).
    /// With one: adds the defaults whose keys have no entry, writes and synchronises.
    void registerDefaults(const QVariantMap& defaults);

    /// The eight defaults that the reader screen registers when it is made for a reader.
    static QVariantMap standardDefaults();

private:
    QVariantMap m_userDefaults;
    std::optional<QString> m_identifier;
};

} // namespace zEREZed
