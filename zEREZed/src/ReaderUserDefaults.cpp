/*
 * Reads and writes preferences either directly in the standard Platform::UserDefaults or, when
 * built with an identifier, inside one dictionary kept there under the prefixed identifier. In the
 * second mode reads come from m_userDefaults, a copy that the constructor loads and that each
 * write replaces with the dictionary it has just stored.
 */
#include <zEREZed/ReaderUserDefaults.h>

#include <Platform/UserDefaults.h>

namespace zEREZed {

ReaderUserDefaults::ReaderUserDefaults(const std::optional<QString>& identifier) {
    if (!identifier) {
        return;
    }
    m_identifier = identifierPrefix + *identifier;
    m_userDefaults = Platform::UserDefaults::standard().dictionaryForKey(*m_identifier).value_or(QVariantMap());
}

QVariant ReaderUserDefaults::value(const QString& key) const {
    // With an identifier, a change stored by another instance shows here only after this one
    // writes or registers defaults. A missing key gives an invalid QVariant and does not fall back
    // to the standard entries.
    if (m_identifier) {
        return m_userDefaults.value(key);
    }
    return Platform::UserDefaults::standard().object(key);
}

bool ReaderUserDefaults::boolForKey(const QString& key) const {
    return Platform::UserDefaults::boolValue(value(key));
}

qint64 ReaderUserDefaults::integerForKey(const QString& key) const {
    return Platform::UserDefaults::integerValue(value(key));
}

void ReaderUserDefaults::set(const QVariant& value, const QString& key) {
    Platform::UserDefaults& standard = Platform::UserDefaults::standard();
    if (!m_identifier) {
        standard.set(value, key);
    } else {
        // The change is applied to the stored dictionary, not to the copy, so keys written by
        // another instance since this one loaded are kept.
        standard.modify(*m_identifier, [&](QVariant& stored) {
            // A stored entry that is no dictionary counts as no preferences.
            QVariantMap dictionary = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
            if (value.isValid()) {
                dictionary.insert(key, value);
            } else {
                dictionary.remove(key);
            }
            m_userDefaults = dictionary;
            stored = dictionary;
        });
    }
    standard.synchronize();
}

void ReaderUserDefaults::registerDefaults(const QVariantMap& defaults) {
    Platform::UserDefaults& standard = Platform::UserDefaults::standard();
    if (!m_identifier) {
        standard.registerDefaults(defaults);
        return;
    }
    standard.modify(*m_identifier, [&](QVariant& stored) {
        QVariantMap dictionary = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            // Only absent keys are filled: with nightMode stored as true, a default of false
            // leaves it true.
            if (!dictionary.contains(it.key())) {
                dictionary.insert(it.key(), it.value());
            }
        }
        m_userDefaults = dictionary;
        stored = dictionary;
    });
    standard.synchronize();
}

QVariantMap ReaderUserDefaults::standardDefaults() {
    return {
        {PreferenceKey::currentFontFamily, 0},  {PreferenceKey::nightMode, false},
        {PreferenceKey::currentFontSize, 2},    {PreferenceKey::currentAudioRate, 1},
        {PreferenceKey::currentHighlightStyle, 0}, {PreferenceKey::currentTOCMenu, 0},
        {PreferenceKey::mediaOverlayStyle, 0},  {PreferenceKey::currentScrollDirection, 3},
    };
}

} // namespace zEREZed
