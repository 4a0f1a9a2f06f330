/*
 * Turns a path into a JSON object and back, storing its kind and two Base64 bookmarks, one for the
 * item and one for its security scope. The relative path and location are not stored; decoding
 * resolves both bookmarks and lets the Path factories work them out again. Since a bookmark needs
 * an existing item, encoding may create the item for a moment and remove it afterwards. Malformed
 * input is reported as a DecodingError carrying the coding path to the faulty value.
 */
#include <FileSystem/PathCoding.h>
#include <FileSystem/SecureFileManager.h>

#include <Platform/Files/Bookmark.h>

namespace CoreFileSystem {

using Fundrel::CodingKey;
using Fundrel::CodingPath;
using Fundrel::DecodingError;

namespace {

// These names are part of the stored format; renaming one makes earlier encodings fail with
// keyNotFound.
const QString kindKey = QStringLiteral("kind");
const QString urlBookmarkKey = QStringLiteral("urlBookmark");
const QString scopeBookmarkKey = QStringLiteral("securityScopeURLBookmark");

// Takes the path by value, so the caller's own coding path stays as it was.
CodingPath appended(CodingPath path, const QString& key)
{
    path.append(CodingKey::key(key));
    return path;
}

QJsonObject keyedContainer(const QJsonValue& value, const CodingPath& codingPath)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("Dictionary<String, Any>"),
                                          {codingPath, QStringLiteral("Expected to decode Dictionary<String, Any> but found something else instead."), {}});
    return value.toObject();
}

// A missing key is reported at the container's path, while null, a non-string or bad Base64 is
// reported at the key's own path.
QByteArray decodeData(const QJsonObject& container, const QString& key, const CodingPath& codingPath)
{
    if (!container.contains(key))
        throw DecodingError::keyNotFound(CodingKey::key(key),
                                         {codingPath, QStringLiteral("No value associated with key \"%1\".").arg(key), {}});
    const QJsonValue value = container.value(key);
    const CodingPath here = appended(codingPath, key);
    if (value.isNull())
        throw DecodingError::valueNotFound(QStringLiteral("Data"), {here, QStringLiteral("Expected Data value but found null instead."), {}});
    if (!value.isString())
        throw DecodingError::typeMismatch(QStringLiteral("Data"), {here, QStringLiteral("Expected to decode Data but found something else instead."), {}});
    // The abort option makes illegal characters an error; by default Qt skips them and would
    // return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw DecodingError::dataCorrupted({here, QStringLiteral("Encountered Data is not valid Base64."), {}});
    return *decoded;
}

QUrl resolved(const QByteArray& bookmark)
{
    bool stale = false; // A stale bookmark still names where the item is now.
    return Platform::resolveBookmarkData(bookmark, &stale);
}

} // namespace

// Failure gives no bookmark here, whereas encode calls the platform directly and lets the error
// through.
std::optional<QByteArray> Path::bookmarkData() const
{
    return withSecurityScope([&]() -> std::optional<QByteArray> {
        try {
            return Platform::bookmarkData(m_url);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

std::optional<QByteArray> Path::minimalBookmarkData() const
{
    return withSecurityScope([&]() -> std::optional<QByteArray> {
        try {
            return Platform::bookmarkData(m_url, Platform::NSURLBookmarkCreationOptions::minimalBookmark);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// A kind is a key holding an empty object, such as {"file": {}}, not a plain string.
QJsonObject encode(Path::Kind kind)
{
    return {{rawValue(kind), QJsonObject()}};
}

// Unknown keys are ignored, but exactly one known key must remain: both {} and {"file": {},
// "folder": {}} are refused.
Path::Kind decodePathKind(const QJsonValue& value, const CodingPath& codingPath)
{
    const QJsonObject container = keyedContainer(value, codingPath);
    QStringList keys;
    for (const QString& key : container.keys()) {
        if (key == u"file" || key == u"folder")
            keys.append(key);
    }
    if (keys.size() != 1)
        throw DecodingError::typeMismatch(QStringLiteral("Kind"),
                                          {codingPath, QStringLiteral("Invalid number of keys found, expected one."), {}});
    // Called for its check alone: the value under the key must be an object, though its content is
    // not used.
    keyedContainer(container.value(keys.first()), appended(codingPath, keys.first()));
    return keys.first() == u"file" ? Path::Kind::file : Path::Kind::folder;
}

QJsonObject encode(const Path& path)
{
    return path.withSecurityScope([&] {
        SecureFileManager& manager = SecureFileManager::default_();
        // Remembered before anything is created, because only an item made here may be removed at
        // the end.
        const bool existed = path.withSecurityScope([&] { return manager.fileManager()->fileExists(path.absolutePath()); });
        if (!existed) {
            // Only an existing item can be bookmarked.
            if (path.isFolder()) {
                manager.createFolderAtPathIfNeeded(path);
            } else {
                // A file needs its folder first. The later removal names only the file, so folders
                // created here stay.
                manager.createFolderAtPathIfNeeded(path.deletingLastPathComponent());
                manager.createFile(path);
            }
        }
        QJsonObject container;
        container.insert(kindKey, encode(path.kind()));
        // Both bookmarks must be made before the removal below, as the scope can be the very item
        // just created.
        container.insert(urlBookmarkKey, QString::fromLatin1(Platform::bookmarkData(path.url()).toBase64()));
        container.insert(scopeBookmarkKey, QString::fromLatin1(Platform::bookmarkData(path.securityScopeURL()).toBase64()));
        if (!existed) {
            try {
                manager.removeItem(path);
            } catch (const std::exception&) {
                // The encoding is complete; an item left behind is harmless and empty.
            }
        }
        return container;
    });
}

Path decodePath(const QJsonValue& value, const CodingPath& codingPath)
{
    const QJsonObject container = keyedContainer(value, codingPath);
    // Checked apart because an absent key yields an undefined value, which decodePathKind would
    // report as a type mismatch.
    if (!container.contains(kindKey))
        throw DecodingError::keyNotFound(CodingKey::key(kindKey),
                                         {codingPath, QStringLiteral("No value associated with key \"kind\"."), {}});
    const Path::Kind kind = decodePathKind(container.value(kindKey), appended(codingPath, kindKey));
    // Both fields are decoded before either bookmark is resolved, so malformed data fails before
    // any lookup.
    const QByteArray urlBookmark = decodeData(container, urlBookmarkKey, codingPath);
    const QByteArray scopeBookmark = decodeData(container, scopeBookmarkKey, codingPath);
    const QUrl url = resolved(urlBookmark);
    const QUrl scope = resolved(scopeBookmark);
    return kind == Path::Kind::file ? Path::fromFileURL(url, scope) : Path::fromFolderURL(url, scope);
}

} // namespace CoreFileSystem
