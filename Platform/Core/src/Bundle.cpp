/*
 * Finds resource folders and looks up localized text and files in them. A bundle is opened from a
 * folder, the running executable or the module that holds an address; its paths, localizations and
 * cached tables sit in one shared state object. A lookup ranks the bundle's localizations by the
 * user's languages, then loads the named table of a localization on first use and answers from
 * memory afterwards. Process-wide overrides, guarded by one mutex, can redirect the main and
 * module bundles; their objects must be destroyed in reverse order of creation.
 */
#include <Platform/Bundle.h>

#include <Platform/Logger.h>
#include <Platform/StringsTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace Platform {

namespace {

// One localization's .strings and .stringsdict files of the same name, merged. `exists` is set
// once either file is found, even if it can't be read, so an unreadable table and an absent one
// are told apart.
struct Table {
    bool exists = false;
    QHash<QString, QString> strings;
    QHash<QString, LocalizedFormat> plurals;
};

struct Overrides {
    std::mutex mutex;
    std::optional<std::pair<QString, std::optional<QString>>> main;
    // The outer optional tells whether an override is active, the inner one its folder; an active
    // override without a folder makes `containing` return nothing.
    std::optional<std::optional<QString>> module;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

const Logger& bundleLogger() {
    static const Logger logger(QStringLiteral("Platform"), QStringLiteral("Bundle"));
    return logger;
}

// Used for comparison: "zh_Hant" and "zh-hant" both become "zh-hant".
QString normalizedLanguage(QString tag) {
    return tag.replace(u'_', u'-').toLower();
}

// "pl_PL.UTF-8@euro" → "pl-PL"; "C" and "POSIX" name no language.
QString languageOfPosixLocale(const QString& name) {
    QString tag = name.section(u'.', 0, 0).section(u'@', 0, 0);
    return tag == u"C" || tag == u"POSIX" ? QString() : tag;
}

// Languages in falling priority: Qt's own list, then LANGUAGE, then LANG. Entries that name no
// language come back empty and are dropped.
QStringList userLanguages() {
    QStringList languages = QLocale().uiLanguages();
    for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
        languages.append(languageOfPosixLocale(entry));
    }
    languages.append(languageOfPosixLocale(qEnvironmentVariable("LANG")));
    languages.removeAll(QString());
    languages.removeAll(QStringLiteral("C"));
    return languages;
}

QString executableFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

struct Bundle::Shared {
    QString bundlePath;
    std::optional<QString> resourcePath;
    QStringList localizations;

    std::mutex mutex;
    std::map<std::pair<QString, QString>, std::shared_ptr<const Table>> tables;

    std::shared_ptr<const Table> table(const QString& localization, const QString& name);
};

// Loads a table once per shared state and keeps it, also when no file was found, so later changes
// on disk aren't seen. The lock is held while reading and parsing, which makes a second thread
// wait instead of loading the same table twice.
std::shared_ptr<const Table> Bundle::Shared::table(const QString& localization, const QString& name) {
    std::lock_guard lock(mutex);
    auto& cached = tables[{localization, name}];
    if (cached) {
        return cached;
    }
    auto table = std::make_shared<Table>();
    const QString base = bundlePath + u'/' + localization + QStringLiteral(".lproj/") + name;
    for (const QString& extension : {QStringLiteral(".strings"), QStringLiteral(".stringsdict")}) {
        QFile file(base + extension);
        if (!file.exists()) {
            continue;
        }
        table->exists = true;
        QString error;
        if (!file.open(QIODevice::ReadOnly)) {
            bundleLogger().error("Unable to open strings table %@: %@", file.fileName(), file.errorString());
            continue;
        }
        const QByteArray data = file.readAll();
        if (extension == u".strings") {
            if (auto strings = parseStringsTable(data, &error)) {
                table->strings = std::move(*strings);
                continue;
            }
        } else if (auto plurals = parseStringsDictionary(data, &error)) {
            table->plurals = std::move(*plurals);
            continue;
        }
        bundleLogger().error("Unable to read strings table %@: %@", file.fileName(), error);
    }
    cached = std::move(table);
    return cached;
}

std::optional<Bundle> Bundle::open(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        return std::nullopt;
    }
    auto shared = std::make_shared<Shared>();
    shared->bundlePath = info.absoluteFilePath();
    shared->resourcePath = shared->bundlePath;
    const QStringList folders = QDir(path).entryList({QStringLiteral("*.lproj")}, QDir::Dirs);
    for (const QString& folder : folders) {
        // ".lproj" is six characters: "en.lproj" gives "en".
        shared->localizations.append(folder.chopped(6));
    }
    return Bundle(std::move(shared));
}

Bundle Bundle::main() {
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (o.main) {
            // Opened anew at each call, so the state changed below belongs to this result alone. A
            // path that is no folder still gives a bundle, with that path and no localizations.
            auto bundle = open(o.main->first);
            auto shared = bundle ? bundle->m_shared : std::make_shared<Shared>();
            shared->bundlePath = QFileInfo(o.main->first).absoluteFilePath();
            shared->resourcePath = o.main->second;
            return Bundle(std::move(shared));
        }
    }
    // Opened once; later calls reuse its state and loaded tables.
    static const Bundle executable = [] {
        auto bundle = open(executableFolder());
        return bundle ? *bundle : Bundle(std::make_shared<Shared>());
    }();
    return executable;
}

std::optional<Bundle> Bundle::containing(const void* addressInModule) {
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (o.module) {
            return *o.module ? open(**o.module) : std::nullopt;
        }
    }
    Dl_info info{};
    if (!addressInModule || dladdr(addressInModule, &info) == 0 || !info.dli_fname) {
        return std::nullopt;
    }
    // The loader names the main program as it was started (possibly relative).
    const QString file = QString::fromLocal8Bit(info.dli_fname);
    if (!QFileInfo(file).isAbsolute()) {
        return open(executableFolder());
    }
    return open(QFileInfo(QFileInfo(file).canonicalFilePath()).absolutePath());
}

const QString& Bundle::bundlePath() const {
    return m_shared->bundlePath;
}

std::optional<QString> Bundle::resourcePath() const {
    return m_shared->resourcePath;
}

// Tries the resource folder, then the .lproj folders in order of preference, and returns the first
// path that exists. Name "a", extension "png" and subdirectory "img" look for "img/a.png" below
// them. The .lproj folders hang off the bundle path, so they are searched even without a resource
// path.
std::optional<QString> Bundle::pathForResource(const QString& name, const QString& extension,
                                               const QString& subdirectory) const {
    const QString file = extension.isEmpty() ? name : name + u'.' + extension;
    QStringList folders;
    if (m_shared->resourcePath) {
        folders.append(*m_shared->resourcePath);
    }
    for (const QString& localization : preferredLocalizations()) {
        folders.append(m_shared->bundlePath + u'/' + localization + QStringLiteral(".lproj"));
    }
    for (const QString& folder : folders) {
        const QString path = QDir::cleanPath(
            subdirectory.isEmpty() ? folder + u'/' + file : folder + u'/' + subdirectory + u'/' + file);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

QStringList Bundle::localizations() const {
    return m_shared->localizations;
}

// Walks the wanted tags from most to least preferred, with "en" and "Base" as last resorts. A
// tag's shorter forms come before the next language. With folders Base, en and pl, a sole wish of
// "pl_PL" matches nothing at first, then "pl", and the result is pl, en, Base. The names keep the
// folders' spelling, as they are used to build paths.
QStringList Bundle::preferredLocalizations() const {
    QStringList wanted = userLanguages();
    wanted << QStringLiteral("en") << QStringLiteral("Base");
    QStringList chosen;
    for (QString tag : wanted) {
        // "zh-Hant-TW" is tried as "zh-Hant-TW", "zh-Hant", "zh".
        while (!tag.isEmpty()) {
            for (const QString& localization : m_shared->localizations) {
                if (normalizedLanguage(localization) == normalizedLanguage(tag) && !chosen.contains(localization)) {
                    chosen.append(localization);
                }
            }
            // Both separators count, since tags from LANGUAGE and LANG keep their underscore. A
            // tag with neither becomes empty and ends the loop.
            const qsizetype dash = qMax(tag.lastIndexOf(u'-'), tag.lastIndexOf(u'_'));
            tag = dash > 0 ? tag.left(dash) : QString();
        }
    }
    return chosen;
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const {
    return localizedFormat(key, value, table).format;
}

LocalizedFormat Bundle::localizedFormat(const QString& key, const QString& value, const QString& table,
                                        const QString& onlyLocalization) const {
    // The first preferred localization that has the table answers; a key it lacks gives
    // the caller's value.
    const QStringList localizations = onlyLocalization.isEmpty() ? preferredLocalizations()
                                                                 : QStringList{onlyLocalization};
    for (const QString& localization : localizations) {
        const auto found = m_shared->table(localization, table);
        if (!found->exists) {
            continue;
        }
        // Plural entries win over a plain string with the same key.
        if (auto plural = found->plurals.constFind(key); plural != found->plurals.constEnd()) {
            return *plural;
        }
        if (auto text = found->strings.constFind(key); text != found->strings.constEnd()) {
            return LocalizedFormat(*text);
        }
        return LocalizedFormat(value);
    }
    return LocalizedFormat(value);
}

Bundle::MainOverride::MainOverride(const QString& bundlePath, std::optional<QString> resourcePath) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    // The replaced value is kept here and put back by the destructor; destroying nested overrides
    // out of order would bring back a stale one.
    m_previous = o.main;
    o.main = std::pair(bundlePath, std::move(resourcePath));
}

Bundle::MainOverride::~MainOverride() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.main = m_previous;
}

Bundle::ModuleOverride::ModuleOverride(std::optional<QString> folder) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    m_previous = o.module;
    o.module = std::move(folder);
}

Bundle::ModuleOverride::~ModuleOverride() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.module = m_previous;
}

} // namespace Platform
