/*
 * Offers the built-in themes together with the user's own, which are kept as one JSON document per
 * theme in a single folder. The theme's id names the file, so ids pass a check before they become
 * paths. Reading is lenient: a folder or document that cannot be read counts as absent. Saving and
 * deleting are strict and throw when the id cannot name a file. Nothing is cached, so each listing
 * or lookup of user themes goes to the disk again.
 */
#include <KaviroUI/ThemeRepository.h>

#include <Fundrel/JSONCoding.h>
#include <Fundrel/StringPath.h>
#include <Platform/Files/FileData.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileManager.h>
#include <Platform/Files/SystemDirectories.h>


namespace KaviroUI {

namespace {

const QString jsonExtension = QStringLiteral("json");

// Gives nothing for any document that cannot be used, so one damaged file does not stop the others
// from being listed.
std::optional<ThemeDocument> readDocument(const QString& path)
{
    QByteArray data;
    try {
        data = Platform::readFile(path);
    } catch (const Platform::Error&) {
        return std::nullopt; // unreadable, or a folder of that name
    }
    try {
        return Fundrel::decodeJSON<ThemeDocument>(data);
    } catch (const Fundrel::DecodingError&) {
        return std::nullopt; // malformed, or caught half-written by another writer
    }
}

// Pretty-printed, as the documents are meant to be read by people too, with the keys in the
// order the document and its theme encode them and "/" escaped, as the platform writes them.
QByteArray prettyJSON(const ThemeDocument& document)
{
    Fundrel::Encoder encoder;
    document.encode(encoder);
    return encoder.jsonText(true).value_or(QByteArrayLiteral("{}"));
}

} // namespace

ThemeRepository::ThemeRepository()
    : ThemeRepository(Fundrel::appendingPathComponent(Platform::userApplicationSupportDirectory(), QStringLiteral("Themes")))
{
}

ThemeRepository::ThemeRepository(const QString& themesDirectoryPath)
    : m_themesPath(themesDirectoryPath), m_themesDirectory(QUrl::fromLocalFile(themesDirectoryPath))
{
    try {
        Platform::FileManager::defaultManager()->createDirectory(m_themesPath, true, {});
    } catch (const Platform::Error&) {
        // Listings then come out empty and saves report the file system's error.
    }
}

bool ThemeRepository::isStorableID(const QString& id)
{
    // A slash would place the file in another folder, a NUL would end the path early in system
    // calls, and an empty id would leave just ".json". Dots are allowed: "my.theme" is stored as
    // "my.theme.json".
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(QChar(u'\0'));
}

std::optional<QString> ThemeRepository::filePath(const QString& id) const
{
    if (!isStorableID(id))
        return std::nullopt;
    return m_themesPath + u'/' + id + u'.' + jsonExtension;
}

// For writing and deleting, where the caller must learn that the id is unusable. Lookups use
// filePath() instead and treat such an id as not found.
QString ThemeRepository::requireFilePath(const QString& id) const
{
    if (std::optional<QString> path = filePath(id))
        return *path;
    Platform::throwCocoaError(Platform::NSFileWriteInvalidFileNameError, m_themesPath,
                              QStringLiteral("A theme id that is empty or holds \"/\" or NUL cannot name a file."));
}

QList<Theme> ThemeRepository::builtInThemes() const
{
    return Theme::builtInThemes();
}

QList<Theme> ThemeRepository::kaviro3Themes() const
{
    return Theme::kaviro3Themes();
}

QList<Theme> ThemeRepository::kaviro4Themes() const
{
    return Theme::kaviro4Themes();
}

QList<Theme> ThemeRepository::userThemes() const
{
    QStringList names;
    try {
        names = Platform::FileManager::defaultManager()->contentsOfDirectory(m_themesPath);
    } catch (const Platform::Error&) {
        return {};
    }
    QList<Theme> themes;
    for (const QString& name : names) {
        // The comparison is case-sensitive, so "a.json" is read while "a.JSON" and files of other
        // kinds are skipped.
        if (Fundrel::pathExtension(name) != jsonExtension)
            continue;
        if (std::optional<ThemeDocument> document = readDocument(m_themesPath + u'/' + name))
            themes.append(document->theme());
    }
    return themes;
}

QList<Theme> ThemeRepository::allThemes() const
{
    // Built-in themes must come first: ThemeManager keeps the first theme it meets for each id.
    return builtInThemes() + userThemes();
}

void ThemeRepository::save(const Theme& theme)
{
    write(ThemeDocument(theme));
}

void ThemeRepository::save(const ThemeDocument& document)
{
    write(document);
}

void ThemeRepository::write(const ThemeDocument& document)
{
    // The path is worked out first, so an unusable id throws before anything is written.
    const QString path = requireFilePath(document.theme().id());
    const QByteArray data = prettyJSON(document);
    // Temporary file, then rename: a reader sees the old document or the new one.
    Platform::writeFileAtomically(path, data);
}

void ThemeRepository::delete_(const QString& id)
{
    Platform::FileManager::defaultManager()->removeItem(QUrl::fromLocalFile(requireFilePath(id)));
}

std::optional<Theme> ThemeRepository::theme(const QString& withId) const
{
    // Built-in themes are searched first, so a user document with the same id is never returned
    // here. This agrees with the order in allThemes().
    for (const Theme& builtIn : Theme::builtInThemes()) {
        if (builtIn.id() == withId)
            return builtIn;
    }
    const std::optional<QString> path = filePath(withId);
    if (!path)
        return std::nullopt;
    // The document is found by its file name, whereas userThemes() takes the id from the content.
    // A file added by hand therefore needs its theme's id as its name to be found both ways.
    if (std::optional<ThemeDocument> document = readDocument(*path))
        return document->theme();
    return std::nullopt;
}

std::optional<QUrl> ThemeRepository::jsonURL(const Theme& forUserTheme) const
{
    const std::optional<QString> path = filePath(forUserTheme.id());
    // Gives nothing when the id cannot name a file or when no such file exists, as for a built-in
    // theme that was never saved in this folder.
    if (!path || !Platform::FileManager::defaultManager()->fileExists(*path))
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

} // namespace KaviroUI
