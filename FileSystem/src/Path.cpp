/*
 * Builds and queries paths that carry their kind, absolute and relative path, URL, security scope
 * and storage location together. Factories go through make, which works out the location from the
 * URL, while most derivations go through derived, which keeps the scope and location of the path
 * they start from. Queries that touch the disk open the security scope for the length of the call.
 * The download queries combine location, file name and cloud probes, and the read and write
 * choices use them to decide whether file coordination is skipped.
 */
#include <FileSystem/Path.h>
#include <FileSystem/PathComparison.h>
#include <FileSystem/SystemPaths.h>

#include "CloudProbes.h"
#include "detail/FileURLs.h"

#include <Platform/Files/FileManager.h>
#include <Platform/Files/SecurityScope.h>

#include <Fundrel/StringPath.h>
#include <Fundrel/URLResources.h>

#include <QFileInfo>
#include <QHashFunctions>

namespace CoreFileSystem {

// Drops trailing slashes so that folder and file URLs of one item give the same text: "/a/b/"
// becomes "/a/b". The length test keeps the root "/" from becoming empty.
QString filePath(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

Path::Path(Kind kind, QString absolutePath, QString relativePath, QUrl url, QUrl securityScopeURL, FileLocation location)
    : m_kind(kind), m_absolutePath(std::move(absolutePath)), m_relativePath(std::move(relativePath))
    , m_url(std::move(url)), m_securityScopeURL(std::move(securityScopeURL)), m_location(location)
{
}

// With scope "/docs", the item "/docs/a/b.txt" gives "a/b.txt". An item that is its own scope
// leaves nothing; the fallback then gives its last component, which callers ask for with files but
// not folders.
QString Path::relativePathOf(const QUrl& item, const QUrl& scope, bool fallback)
{
    const QString relative = Fundrel::trimmingComponentSeparator(Fundrel::deletingPrefix(filePath(item), filePath(scope)));
    if (relative.isEmpty() && fallback)
        return Fundrel::lastPathComponent(filePath(item));
    return relative;
}

// The location is looked up inside the scope, since the lambda's arguments are evaluated while
// access is open.
Path Path::make(Kind kind, const QUrl& url, const QUrl& scope, bool fallback)
{
    return getSecurityScope(scope, [&] {
        return Path(kind, filePath(url), relativePathOf(url, scope, fallback), url, scope, fileLocation(url));
    });
}

// The location is copied, not looked up again, so a derived path counts as stored where its origin
// is.
Path Path::derived(Kind kind, const QUrl& url, bool fallback) const
{
    return withSecurityScope([&] {
        return Path(kind, filePath(url), relativePathOf(url, m_securityScopeURL, fallback), url, m_securityScopeURL,
                    m_location);
    });
}

Path Path::fromFileURL(const QUrl& fileURL, const QUrl& securityScopeURL)
{
    return make(Kind::file, fileURL, securityScopeURL, true);
}

Path Path::fromFolderURL(const QUrl& folderURL, const QUrl& securityScopeURL)
{
    return make(Kind::folder, folderURL, securityScopeURL, false);
}

// Without a separate scope the item is its own, so a file's relative path is just its name and a
// folder's is empty.
Path Path::fromFileURL(const QUrl& fileURL) { return fromFileURL(fileURL, fileURL); }
Path Path::fromFolderURL(const QUrl& folderURL) { return fromFolderURL(folderURL, folderURL); }
Path Path::fromFilePath(const QString& filePath) { return fromFileURL(detail::fileURL(filePath, false)); }
Path Path::fromFolderPath(const QString& folderPath) { return fromFolderURL(detail::fileURL(folderPath, true)); }

Path Path::fromRelativePath(const QString& relativePath, const QUrl& securityScopedContainerURL)
{
    // Opened here as well as in make, because the directory test below reaches the disk before
    // make is called.
    return getSecurityScope(securityScopedContainerURL, [&] {
        // The URL is built twice: first without a directory hint, to ask the disk what the item
        // is, then with the answer. Whatever is not reported as a directory becomes a file.
        const QUrl plain = detail::appending(securityScopedContainerURL, relativePath, std::nullopt);
        const bool folder = Fundrel::isLocalDirectory(plain);
        const QUrl url = detail::appending(securityScopedContainerURL, relativePath, folder);
        return make(folder ? Kind::folder : Kind::file, url, securityScopedContainerURL, !folder);
    });
}

Path Path::fromRelativePath(const QString& relativePath, const QString& securityScopedContainerPath)
{
    return fromRelativePath(relativePath, detail::fileURL(securityScopedContainerPath, false));
}

Path Path::temporaryFolder() { return SystemPath().temporaryPath(); }
Path Path::homeFolder() { return SystemPath().homePath(); }

// appendingFolder and appendingFile take the kind from the caller, so the item need not exist yet;
// appending asks the disk instead.
Path Path::appendingFolder(const QString& name) const
{
    return derived(Kind::folder, detail::appending(m_url, name, true), false);
}

Path Path::appendingFile(const QString& name) const
{
    return derived(Kind::file, detail::appending(m_url, name, false), true);
}

Path Path::appending(const QString& pathComponent) const
{
    // The directory test runs before the scope is opened, as the platform's own does.
    const bool folder = Fundrel::isLocalDirectory(detail::appending(m_url, pathComponent, std::nullopt));
    return derived(folder ? Kind::folder : Kind::file, detail::appending(m_url, pathComponent, folder), !folder);
}

// The new relative path is applied to the scope URL, not to this item's URL, so it replaces the
// whole part below the scope.
Path Path::replacingRelativePath(const QString& relativePath) const
{
    return withSecurityScope([&] {
        const bool folder = Fundrel::isLocalDirectory(detail::appending(m_securityScopeURL, relativePath, std::nullopt));
        const QUrl url = detail::appending(m_securityScopeURL, relativePath, folder);
        return Path(folder ? Kind::folder : Kind::file, filePath(url),
                    relativePathOf(url, m_securityScopeURL, !folder), url, m_securityScopeURL, m_location);
    });
}

Path Path::replacing(const QString& pathExtension) const
{
    return derived(m_kind, detail::replacingPathExtension(m_url, pathExtension), m_kind == Kind::file);
}

// The scope stays the same even when the parent lies above it.
Path Path::deletingLastPathComponent() const
{
    return derived(Kind::folder, detail::deletingLastPathComponent(m_url), false);
}

// Returns a path to the final target, with a scope chosen to fit it, or this same path when
// resolving changes nothing.
Path Path::resolvingSymLinks() const
{
    const QUrl target = withSecurityScope([&] { return Fundrel::resolvedURL(m_url); });
    // Compared as trimmed text, so a mere trailing slash does not count as a change.
    if (filePath(target) == m_absolutePath)
        return *this;
    const QUrl parent = detail::deletingLastPathComponent(target);
    // Which scope grants the target: ours when the target lies in it, else the target's or its
    // folder's own, when those can be opened.
    std::optional<Platform::SecurityScopeAccess> scopeAccess(std::in_place, m_securityScopeURL);
    // All three accesses are open together, because the choice below needs to know which were
    // granted and the directory test needs whichever one covers the target.
    std::optional<Platform::SecurityScopeAccess> parentAccess(std::in_place, parent);
    std::optional<Platform::SecurityScopeAccess> targetAccess(std::in_place, target);
    QUrl scope = m_securityScopeURL;
    if (!target.toString(QUrl::FullyEncoded).contains(m_securityScopeURL.toString(QUrl::FullyEncoded))) {
        // The target's own scope is preferred to its folder's. If neither was granted, the
        // original scope is kept.
        if (targetAccess->granted())
            scope = target;
        else if (parentAccess->granted())
            scope = parent;
    }
    const bool folder = Fundrel::isLocalDirectory(target);
    const QUrl url = folder ? detail::appending(target, QString(), true) : target;
    Path resolved(folder ? Kind::folder : Kind::file, filePath(url), relativePathOf(url, scope, !folder), url, scope,
                  m_location);
    // Closed only once the result is built. The explicit resets end them in opening order, where
    // destructors would run in reverse.
    scopeAccess.reset();
    parentAccess.reset();
    targetAccess.reset();
    return resolved;
}

// Items outside the cloud are never "not downloaded". For iCloud, a placeholder-style name settles
// the answer without a probe.
bool Path::isNotDownloaded() const
{
    if (!CoreFileSystem::isCloud(m_location))
        return false;
    if (m_location == FileLocation::iCloud && hasPlaceholderForm(lastPathComponent()))
        return true;
    return withSecurityScope([&] { return isUbiquitousItemNotDownloaded(m_url); });
}

// Not the negation of isNotDownloaded: this asks whether the local copy is current, so both can be
// false for one item, which state reports as unknown.
bool Path::isDownloaded() const
{
    if (!CoreFileSystem::isCloud(m_location))
        return true;
    if (m_location == FileLocation::iCloud && hasPlaceholderForm(lastPathComponent()))
        return false;
    return withSecurityScope([&] { return isUbiquitousItemCurrent(m_url); });
}

Path::State Path::state() const
{
    if (!CoreFileSystem::isCloud(m_location))
        return State::local;
    // Asked first, so that an item still in transfer is reported as downloading even if it also
    // counts as not downloaded.
    if (withSecurityScope([&] { return ubiquitousItemIsDownloading(m_url); }))
        return State::downloading;
    if (isNotDownloaded())
        return State::remote;
    if (isDownloaded())
        return State::local;
    return State::unknown;
}

bool Path::isSymbolic() const
{
    return withSecurityScope([&] { return Fundrel::isAliasFile(m_url) || Fundrel::isSymbolicLink(m_url); });
}

bool Path::existsInFileSystem() const
{
    try {
        // The check uses the resolved path's own scope, which may differ from this one's. Errors
        // along the way are answered with false.
        const Path resolved = resolvingSymLinks();
        // The final link is followed too: a link whose target is gone does not exist.
        return resolved.withSecurityScope([&] { return QFileInfo::exists(resolved.absolutePath()); });
    } catch (const std::exception&) {
        return false;
    }
}

// Resolves the text alone. Unlike resolvingSymLinks, it picks no new scope and does not work out
// the kind again.
QString Path::resolvingSymlinksInPath() const
{
    return withSecurityScope([&] { return Fundrel::resolvingSymlinksInPath(m_absolutePath); });
}

QUrl Path::resolvingSymlinksURL() const
{
    return withSecurityScope([&] { return Fundrel::resolvedURL(m_url); });
}

QString Path::lastPathComponent() const { return Fundrel::lastPathComponent(filePath(m_url)); }

QString Path::pathExtension() const
{
    const QString name = lastPathComponent();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place marks a hidden file, not an extension: ".profile" gives nothing,
    // "a.tar.gz" gives "gz".
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// These getters ask again on each call and keep nothing, so two calls may differ if the item
// changes between them.
std::optional<QDateTime> Path::creationDate() const { return withSecurityScope([&] { return Fundrel::creationDate(m_url); }); }
std::optional<QDateTime> Path::attributeModificationDate() const { return withSecurityScope([&] { return Fundrel::attributeModificationDate(m_url); }); }
std::optional<QDateTime> Path::contentModificationDate() const { return withSecurityScope([&] { return Fundrel::contentModificationDate(m_url); }); }
std::optional<QDateTime> Path::addedToDirectoryDate() const { return withSecurityScope([&] { return Fundrel::addedToDirectoryDate(m_url); }); }
std::optional<qint64> Path::fileSize() const { return withSecurityScope([&] { return Fundrel::fileSize(m_url); }); }
std::optional<qint64> Path::fileAllocatedSize() const { return withSecurityScope([&] { return Fundrel::fileAllocatedSize(m_url); }); }
bool Path::isLocalDirectory() const { return withSecurityScope([&] { return Fundrel::isLocalDirectory(m_url); }); }
bool Path::isReadable() const { return withSecurityScope([&] { return Fundrel::isReadable(m_url); }); }
bool Path::isHidden() const { return withSecurityScope([&] { return Fundrel::isHidden(m_url); }); }
bool Path::isExcludedFromBackup() const { return withSecurityScope([&] { return Fundrel::isExcludedFromBackup(m_url); }); }

// Works on the stored text without touching the disk. Unlike relativePathOf, it does not trim
// separators from the result.
std::optional<QString> Path::relativeTo(const Path& path) const
{
    return Fundrel::deletingPrefix(m_absolutePath, path.m_absolutePath);
}

bool Path::isURL(const QUrl& url) const { return isEqualToSystem(m_url, url); }

QString Path::debugDescription() const
{
    return QStringLiteral("Path\n    - kind : ") + rawValue(m_kind) + QStringLiteral("\n    - relativePath: \"")
         + m_relativePath + QStringLiteral("\"\n    - absolutePath: \"") + m_absolutePath
         + QStringLiteral("\"\n    - location: ") + rawValue(m_location);
}

// Coordination is skipped for missing items, folders and cloud items not yet downloaded; other
// reads use the given options.
ReadFileCoordination Path::readChoice(NSFileCoordinatorReadingOptions options) const
{
    const bool exists = withSecurityScope([&] { return Platform::FileManager::defaultManager()->fileExists(m_absolutePath); });
    if (!exists || m_kind == Kind::folder || isNotDownloaded())
        return ReadFileCoordination::skip();
    return ReadFileCoordination::with(options);
}

// A missing item is no reason to skip here, since a write may be what creates it.
WriteFileCoordination Path::writeChoice(NSFileCoordinatorWritingOptions options) const
{
    return isNotDownloaded() ? WriteFileCoordination::skip() : WriteFileCoordination::with(options);
}

// Hashes the absolute path alone. Equal keys must hash alike, so an equality used with this hash
// must not treat differing absolute paths as equal.
size_t qHash(const Path& path, size_t seed) noexcept
{
    return ::qHash(path.absolutePath(), seed);
}

// PathCoding writes these words as JSON keys and matches them on decoding, so changing one makes
// stored paths unreadable.
QString rawValue(Path::Kind kind)
{
    return kind == Path::Kind::file ? QStringLiteral("file") : QStringLiteral("folder");
}

QString rawValue(Path::State state)
{
    switch (state) {
    case Path::State::unknown: return QStringLiteral("unknown");
    case Path::State::local: return QStringLiteral("local");
    case Path::State::downloading: return QStringLiteral("downloading");
    case Path::State::remote: return QStringLiteral("remote");
    }
    return {};
}

std::optional<Path::State> pathStateFromRawValue(const QString& rawValue)
{
    // A new state must be added to this list as well as to rawValue, or its text will not be read
    // back. Matching is case-sensitive.
    for (Path::State state : {Path::State::unknown, Path::State::local, Path::State::downloading, Path::State::remote}) {
        if (CoreFileSystem::rawValue(state) == rawValue)
            return state;
    }
    return std::nullopt;
}

} // namespace CoreFileSystem
