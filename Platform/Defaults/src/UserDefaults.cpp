/*
 * Stores typed values in one file through QSettings with a custom binary format, and layers
 * registered defaults beneath them in memory. Keys are escaped on their way into QSettings, while
 * registered defaults use them as given. The typed reads fetch through object(), which takes the
 * lock, and convert the returned copy afterwards. Writes change the QSettings object, and sync()
 * exchanges those changes with the file. One lazily built instance, guarded by its own mutex,
 * serves as the process's standard defaults.
 */
#include <Platform/UserDefaults.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Platform {

namespace {

// QSettings' own file formats turn numbers and flags into text; ours keeps each QVariant's
// type by writing the whole map with QDataStream.
bool readTyped(QIODevice& device, QSettings::SettingsMap& map) {
    QDataStream stream(&device);
    // Reader and writer must name the same stream version, so that the byte layout does not depend
    // on the Qt release in use.
    stream.setVersion(QDataStream::Qt_6_4);
    QVariantMap stored;
    stream >> stored;
    // Checked before anything is inserted, so a truncated or malformed file contributes no partial
    // entries.
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return true;
}

bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map) {
    QDataStream stream(&device);
    stream.setVersion(QDataStream::Qt_6_4);
    QVariantMap stored;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        stored.insert(it.key(), it.value());
    }
    stream << stored;
    return stream.status() == QDataStream::Ok;
}

QSettings::Format typedFormat() {
    // Each registerFormat call takes one of a limited number of custom format slots, so the static
    // registers once and every instance shares the result.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("defaults"), readTyped, writeTyped);
    return format;
}

// QSettings reads "/" and "\" in keys as group separators and folds them; keys here are
// plain texts (book names, identifiers), so those characters are escaped.
QString encodedKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (QChar c : key) {
        // Escaping the escape character keeps different keys apart: "a/b" becomes "a%2Fb", while a
        // key that is literally "a%2Fb" becomes "a%252Fb".
        if (c == u'%') {
            out += QStringLiteral("%25");
        } else if (c == u'/') {
            out += QStringLiteral("%2F");
        } else if (c == u'\\') {
            out += QStringLiteral("%5C");
        } else {
            out += c;
        }
    }
    return out;
}

QString defaultStandardFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath() + QStringLiteral("/.config/kaviro");
    }
    return folder + QStringLiteral("/UserDefaults.dat");
}

// Guards the pointer below, not the use of a reference that standard() has already returned.
std::mutex standardMutex;
std::unique_ptr<UserDefaults> standardInstance;

} // namespace

UserDefaults::UserDefaults(const QString& storageFile)
    : m_settings(std::make_unique<QSettings>(storageFile, typedFormat())) {
    m_settings->setFallbacksEnabled(false);
}

UserDefaults::~UserDefaults() {
    std::lock_guard lock(m_mutex);
    m_settings->sync();
}

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardInstance) {
        standardInstance = std::make_unique<UserDefaults>(defaultStandardFile());
    }
    return *standardInstance;
}

void UserDefaults::setStandardStorageFile(const QString& storageFile) {
    std::lock_guard lock(standardMutex);
    // Assigning destroys the previous instance, whose destructor syncs its pending writes;
    // references obtained earlier from standard() dangle from then on.
    standardInstance = std::make_unique<UserDefaults>(storageFile);
}

QString UserDefaults::storageFile() const {
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

// Takes no lock itself: callers must hold m_mutex, which is not recursive.
QVariant UserDefaults::storedValue(const QString& key) const {
    return m_settings->value(encodedKey(key));
}

QVariant UserDefaults::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    QVariant value = storedValue(key);
    // Validity decides, not truth: a stored false or 0 is valid and therefore hides a registered
    // default.
    if (!value.isValid()) {
        value = m_registered.value(key);
    }
    return value;
}

bool UserDefaults::isNumber(const QVariant& value) {
    // Types outside this list do not count, so the text "12" reads as 0 or false although QVariant
    // could convert it.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool UserDefaults::boolValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    return isNumber(value) && value.toDouble() != 0;
}

qint64 UserDefaults::integerValue(const QVariant& value) {
    // Doubles are cast because QVariant's own conversion to an integer rounds: 2.7 gives 2 here,
    // where toLongLong() would give 3.
    if (value.typeId() == QMetaType::Double) {
        return static_cast<qint64>(value.toDouble());
    }
    return isNumber(value) ? value.toLongLong() : 0;
}

double UserDefaults::doubleValue(const QVariant& value) {
    return isNumber(value) ? value.toDouble() : 0;
}

bool UserDefaults::boolForKey(const QString& key) const {
    return boolValue(object(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    return integerValue(object(key));
}

double UserDefaults::doubleForKey(const QString& key) const {
    return doubleValue(object(key));
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = object(key);
    // Compares the exact type, so a stored number is reported as absent instead of being turned
    // into text.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const {
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

void UserDefaults::set(const QVariant& value, const QString& key) {
    std::lock_guard lock(m_mutex);
    if (value.isValid()) {
        m_settings->setValue(encodedKey(key), value);
    } else {
        m_settings->remove(encodedKey(key));
    }
}

void UserDefaults::removeObject(const QString& key) {
    set(QVariant(), key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // Keys stay unescaped because this map never passes through QSettings; object() looks them
        // up in the same plain form.
        m_registered.insert(it.key(), it.value());
    }
}

void UserDefaults::modify(const QString& key, const std::function<void(QVariant&)>& change) {
    std::lock_guard lock(m_mutex);
    // Must precede the read, so that the change is applied to the latest value in the file and not
    // to an older one held in memory.
    m_settings->sync();
    QVariant value = storedValue(key);
    // Runs with m_mutex held, so the callback must not call this instance's locking methods, such
    // as object() or set(); that would deadlock.
    change(value);
    if (value.isValid()) {
        m_settings->setValue(encodedKey(key), value);
    } else {
        m_settings->remove(encodedKey(key));
    }
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    // A file that readTyped rejects also leaves an error status, so false does not always mean a
    // failed write.
    return m_settings->status() == QSettings::NoError;
}

} // namespace Platform
