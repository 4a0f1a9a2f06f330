#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace Platform {

/// Typed user defaults stored in one file through `QSettings`.
///
/// Thread-safe: every call takes the instance's lock. Values keep their type (a bool stays
/// a bool, a `QVariantMap` a map). Reads look at the stored values first, then at the
/// registered defaults. Writes reach the file on `synchronize()` (and when the instance is
/// destroyed); the file is replaced atomically, and changes made by other processes to other
/// keys are merged in, key by key, by `QSettings`.
class UserDefaults {
public:
    /// Defaults stored in `storageFile` (created on the first write, with its folder).
    explicit UserDefaults(const QString& storageFile);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    /// The process's standard defaults. Stored in the application's configuration folder
    /// unless `setStandardStorageFile` named another file first.
    static UserDefaults& standard();
    /// Points the standard defaults at another file and forgets their registered defaults
    /// (for tests). Not to be called while another thread uses `standard()`.
    static void setStandardStorageFile(const QString& storageFile);

    QString storageFile() const;

    /// The stored value, else the registered default; an invalid `QVariant` when neither.
    QVariant object(const QString& key) const;
    /// A bool as itself, a number as "not zero", anything else false.
    bool boolForKey(const QString& key) const;
    /// An integer as itself, a bool as 0 or 1, a double truncated, anything else 0.
    qint64 integerForKey(const QString& key) const;
    /// A number as a double, anything else 0.
    double doubleForKey(const QString& key) const;
    /// A flag or a number (what the typed reads convert).
    static bool isNumber(const QVariant& value);
    /// The typed-read rules above, for a value taken from a stored dictionary.
    static bool boolValue(const QVariant& value);
    static qint64 integerValue(const QVariant& value);
    static double doubleValue(const QVariant& value);

    /// A text, else absent.
    std::optional<QString> stringForKey(const QString& key) const;
    /// A dictionary, else absent.
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;

    /// Stores the value; an invalid `QVariant` removes the key.
    void set(const QVariant& value, const QString& key);
    void removeObject(const QString& key);
    /// Adds to the registration layer (later registrations replace earlier ones key by key).
    /// Nothing is written.
    void registerDefaults(const QVariantMap& defaults);
    /// Atomically reads the value stored under `key` (invalid when absent, ignoring
    /// registered defaults), lets `change` edit it and stores the result (invalid removes).
    /// The read first takes in what other processes have written.
    void modify(const QString& key, const std::function<void(QVariant&)>& change);
    /// Writes pending changes and reads changes made elsewhere. False when the file could
    /// not be written.
    bool synchronize();

private:
    QVariant storedValue(const QString& key) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace Platform
