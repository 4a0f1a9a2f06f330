/*
 * Opens one EPUB through a decompressor and fills a shared book object from its container,
 * package, media overlays and table of contents. loadMetadata is the gate: readBook and the
 * getters for cover, page image, title and author await it before they touch the book. Metadata
 * can be read straight from the archive, and only readBook unpacks the files to disk. The unpacked
 * copy is used when the folder passes hasOwnBookFolder, otherwise the archive is asked. m_mutex
 * guards the book pointer, the resources base path and the running load task, and it is never held
 * across a co_await.
 */
#include <zEREZed/Parser.h>

#include "BookFile.h"
#include "BookPath.h"
#include "ExtractionFolder.h"
#include "ImageDecoding.h"
#include "MediaOverlayDocument.h"
#include "PackageDocument.h"
#include "PageImage.h"
#include "TableOfContentsDocument.h"

#include <zEREZed/EPUBResource.h>
#include <zEREZed/ReaderError.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace zEREZed::ePUB {

namespace {

const QString containerPath = QStringLiteral("META-INF/container.xml");

// Books with the same file name in different places (or a file replaced by another) must
// not share an extraction folder, so the folder is keyed by where the file is and what it is.
QString bookFolderKey(const QString& filePath) {
    // A file that is not there is keyed by its path alone. For /b/a.epub with 1000 bytes and
    // modification time 5 the hashed text is the path, 1000 and 5 on separate lines. A changed
    // size or time therefore leads to a new folder. Twenty hex digits keep 80 bits of the hash.
    const QFileInfo info(filePath);
    QByteArray identity = info.absoluteFilePath().toUtf8();
    if (info.isFile()) {
        identity += '\n' + QByteArray::number(info.size()) + '\n' +
                    QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(20));
}

// Hidden and system entries count too, so a folder with nothing but dot files is not empty. A
// missing path or a plain file gives false.
bool isFolderWithEntries(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() &&
           !QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

/// Folders 0700, files 0600: what a person reads is nobody else's business. Symbolic links
/// are left alone (a mode change would reach what they point to).
void makePrivate(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // lstat describes the link itself, where stat would follow it. A path that cannot be examined
    // is skipped without an error.
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode)) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        // The mask includes the set-id and sticky bits, so 02700 is reset as well. The folder is
        // changed before it is listed, because one without owner read permission could not be
        // listed. For files, the owner's bits stay as they are: 0644 becomes 0600, 0755 becomes
        // 0700.
        if ((info.st_mode & 07777) != 0700) {
            ::chmod(name.constData(), 0700);
        }
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            makePrivate(path + u'/' + entry);
        }
    } else if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
        ::chmod(name.constData(), info.st_mode & 0700);
    }
}

Platform::NSErrorException cannotCreateFolder(const QString& path) {
    return Platform::NSErrorException(
        Platform::NSError(QStringLiteral("NSCocoaErrorDomain"), 513,
                          {{Platform::NSLocalizedDescriptionKey, QStringLiteral("Cannot create the folder %1").arg(path)}}));
}

} // namespace

// Gives root/key/bookName, a layout that hasOwnBookFolder and readBook take apart again with
// folderOf. The temporary folder is fixed at the first call, so a later change of the environment
// does not move books within one run. When no candidate root qualifies, the first one is still
// used for the path, and readBook throws if it cannot claim that root.
QString defaultBookBasePath(const QString& filePath, const QString& bookName) {
    static const QString temporaryFolder = QDir::tempPath();
    // The cache folder only when the temporary folder holds no folder of this user's own.
    const QStringList roots = detail::extractionRootCandidates(
        temporaryFolder, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    const QString root = detail::privateExtractionRoot(roots).value_or(roots.first());
    return detail::joinPath(root, bookFolderKey(filePath) + u'/' + bookName);
}

// The parser has to be owned by a shared_ptr from the start: its coroutines call shared_from_this
// to stay alive while they are suspended.
std::shared_ptr<Parser> Parser::make(std::shared_ptr<ePUBDecompressor> decompressor,
                                     std::optional<QString> unzipPath) {
    return std::shared_ptr<Parser>(new Parser(std::move(decompressor), std::move(unzipPath)));
}

Parser::Parser(std::shared_ptr<ePUBDecompressor> decompressor, std::optional<QString> unzipPath)
    : m_decompressor(std::move(decompressor)), m_customUnzipPath(std::move(unzipPath)) {
    if (m_decompressor->content().isEmpty()) {
        throw ReaderError::bookNotAvailable();
    }
    const QString filePath = m_decompressor->filePath();
    const QStringList components = filePath.split(u'/', Qt::SkipEmptyParts);
    // Empty parts are skipped, so /books/a.epub/ also gives a.epub. The path / has no parts and
    // stands for itself, and an empty path gives an empty name, since value() accepts an index of
    // -1.
    m_bookName = filePath == QStringLiteral("/") ? filePath : components.value(components.size() - 1);
    m_bookBasePath = m_customUnzipPath ? *m_customUnzipPath : defaultBookBasePath(filePath, m_bookName);
}

// The lock covers the pointer only. Callers get the same book object that the load fills in, not a
// snapshot of it.
BookPtr Parser::book() const {
    std::lock_guard lock(m_mutex);
    return m_book;
}

QString Parser::resourcesBasePath() const {
    std::lock_guard lock(m_mutex);
    return m_resourcesBasePath;
}

// Callers share one task: the first starts it, later ones await the same one, and after a success
// it stays in place so that nothing is read twice. The task is copied out under the lock and
// awaited outside it, because a coroutine may resume on another thread than the one that locked
// the mutex.
Platform::Async<void> Parser::loadMetadata() {
    auto self = shared_from_this();
    Platform::Task<void> load;
    {
        std::lock_guard lock(m_mutex);
        if (!m_metadataLoad) {
            m_metadataLoad = Platform::Task<void>::detached(
                [self] { return self->loadMetadataOnce(); },
                Platform::currentTaskPriority());
        }
        load = m_metadataLoad;
    }
    try {
        co_await load;
    } catch (...) {
        // A failed load is tried again by the next caller.
        std::lock_guard lock(m_mutex);
        // Several callers can see the same failure. If one has already cleared the task and a new
        // load has begun, the comparison keeps a slower caller from throwing the new task away.
        if (m_metadataLoad == load) {
            m_metadataLoad = {};
        }
        throw;
    }
}

Platform::Async<void> Parser::loadMetadataOnce() {
    auto self = shared_from_this();
    BookPtr current = book();
    if (!current->name) {
        current->name = m_bookName;
    }
    // The book object outlives a failed load, so a retry goes on from what it already holds: once
    // the container has given the package's resource, it is not read again.
    if (!current->opfResource) {
        co_await readContainer(current);
    }
    if (!current->resources.isEmpty()) {
        co_return;
    }
    co_await readOpf(current);
}

// Takes no self of its own, like readOpf: loadMetadataOnce holds one while it awaits them. readOpf
// dereferences the href of the resource stored here without a check, so detail::readContainer must
// either set it or throw.
Platform::Async<void> Parser::readContainer(BookPtr book) {
    const QByteArray bytes = co_await m_decompressor->dataFile(containerPath);
    book->opfResource = detail::readContainer(bytes);
}

Platform::Async<void> Parser::readOpf(BookPtr book) {
    const QByteArray bytes = co_await m_decompressor->dataFile(*book->opfResource->href);
    // The package comes first because the steps below walk the resources it lists. The returned
    // context is kept until the end, where the spine is read with it.
    const detail::PackageContext context = detail::readPackage(bytes, *book, m_bookBasePath);
    {
        // Locked because resourcesBasePath() may be called from another thread while the load is
        // running.
        std::lock_guard lock(m_mutex);
        m_resourcesBasePath = context.resourcesBasePath;
    }
    // The package is read before the book is unpacked on a first opening: a media-overlay
    // document not on disk yet comes from the archive.
    for (const ResourcePtr& resource : book->resources.all()) {
        if (!resource->mediaType || *resource->mediaType != MediaType::smil()) {
            continue;
        }
        std::optional<QByteArray> smil;
        if (resource->fullHref && hasOwnBookFolder() && QFileInfo::exists(*resource->fullHref)) {
            smil = detail::readBookFile(*resource->fullHref, resource->bookFolder);
        } else if (resource->relativeHref) {
            try {
                smil = co_await archivedData(resource);
            } catch (...) {
                // One unreadable overlay does not end the load: readMediaOverlay is still called,
                // with no bytes. The same happens when the resource has neither a usable copy on
                // disk nor a relative path.
                smil.reset();
            }
        }
        detail::readMediaOverlay(resource, smil, *book);
    }
    book->tableOfContents = co_await findTableOfContents();
    book->flatTableOfContents = detail::flatten(book->tableOfContents);
    detail::readSpineInto(context, *book);
}

Platform::Async<QList<TOCReferencePtr>> Parser::findTableOfContents() {
    auto self = shared_from_this();
    BookPtr current = book();
    // The chosen document first; when it cannot be read or lists nothing, the other kind (a
    // book's NCX may be empty or unreadable beside a navigation document that lists its
    // chapters). `tocResource` stays the chosen one: each entry holds its resource and its
    // fragment, resolved against the folder of the document that gave it, so nothing later
    // needs to know which one that was.
    const ResourcePtr documents[] = {current->tocResource, detail::otherTableOfContentsDocument(*current)};
    for (const ResourcePtr& document : documents) {
        if (!document || !document->relativeHref) {
            continue;
        }
        const std::optional<QByteArray> bytes = co_await tableOfContentsBytes(document);
        // Only an unreadable document is reported. One that was read but lists nothing passes on
        // silently to the next candidate, and when neither gives entries the result is an empty
        // list, not an error.
        if (!bytes) {
            detail::reportMissingTableOfContents();
            continue;
        }
        QList<TOCReferencePtr> entries = detail::readTableOfContents(*bytes, *current, *document);
        if (!entries.isEmpty()) {
            co_return entries;
        }
    }
    co_return QList<TOCReferencePtr>();
}

// A copy on disk settles the result, and the archive is asked only when there is none to use. A
// failed archive read becomes an empty optional, so findTableOfContents can try its other
// document.
Platform::Async<std::optional<QByteArray>> Parser::tableOfContentsBytes(ResourcePtr document) {
    auto self = shared_from_this();
    const QString onDisk = document->fullHref.value_or(QString());
    if (hasOwnBookFolder() && !onDisk.isEmpty() && QFileInfo::exists(onDisk)) {
        co_return detail::readBookFile(onDisk, m_bookBasePath);
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await archivedData(document);
    } catch (...) {
        bytes.reset();
    }
    co_return bytes;
}

// Tries the candidate names in order and swallows each failure but the last, which reaches the
// caller. With three names the loop tries the first two and the final line the third; with one
// name the loop does not run. archiveNames must therefore return at least one name, even for an
// empty path.
Platform::Async<QByteArray> Parser::archivedData(ResourcePtr resource) {
    auto self = shared_from_this();
    const QStringList names = detail::archiveNames(resource->relativeHref.value_or(QString()));
    for (qsizetype index = 0; index + 1 < names.size(); ++index) {
        bool found = true;
        QByteArray bytes;
        try {
            bytes = co_await m_decompressor->dataFile(names[index]);
        } catch (...) {
            found = false;
        }
        if (found) {
            co_return bytes;
        }
    }
    co_return co_await m_decompressor->dataFile(names.last());
}

// The partial folder is a sibling of the final one, which normally keeps both on one file system,
// as rename needs. The random suffix keeps two extractions running at the same time out of each
// other's files.
Platform::Async<void> Parser::extractInto(QString folder) {
    auto self = shared_from_this();
    // Extracted beside the final folder and moved into place only when whole, so an
    // interrupted extraction never passes for a book on disk.
    const QString partial = folder + QStringLiteral(".partial-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(partial)) {
        throw cannotCreateFolder(partial);
    }
    bool extracted = true;
    std::exception_ptr failure;
    try {
        co_await m_decompressor->extractEPUB(partial);
    } catch (...) {
        extracted = false;
        failure = std::current_exception();
    }
    if (!extracted) {
        QDir(partial).removeRecursively();
        std::rethrow_exception(failure);
    }
    // A rename replaces an empty target folder but fails on one with entries. So when two readers
    // extract the same book, the second one's rename fails, its partial copy is removed and it
    // carries on with the first one's folder.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(folder).constData()) != 0) {
        // Saved at once, since removing the partial folder can overwrite errno.
        const int error = errno;
        QDir(partial).removeRecursively();
        // Another reader of the same book finished first: its copy is whole.
        if (!isFolderWithEntries(folder)) {
            throw Platform::NSErrorException(Platform::NSError(
                QStringLiteral("NSPOSIXErrorDomain"), error,
                {{Platform::NSLocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(error))}}));
        }
    }
}

// Decides whether files on disk may be read in place of the archive. For root/key/a.epub the book
// folder and the key folder must be this user's own and the root must be private. Checking only
// the innermost folder would say nothing about who controls the folders above it.
bool Parser::hasOwnBookFolder() const {
    if (m_customUnzipPath) {
        return true; // the caller's choice
    }
    const QString keyFolder = detail::folderOf(m_bookBasePath);
    return detail::isOwnFolder(m_bookBasePath) && detail::isOwnFolder(keyFolder) &&
           detail::isPrivateFolder(detail::folderOf(keyFolder));
}

Platform::Async<BookPtr> Parser::readBook() {
    auto self = shared_from_this();
    // Loaded before any folder is prepared below, so a book whose package cannot be read throws
    // before anything is unpacked.
    co_await loadMetadata();
    if (m_customUnzipPath && !QFileInfo::exists(*m_customUnzipPath)) {
        QDir().mkpath(*m_customUnzipPath);
    }
    if (!m_customUnzipPath) {
        // Checked again as the book is written: the root a folder of this user's that nobody
        // else can write into, the book's folders in it this user's, no link followed. Made
        // private (0700) also where an earlier run left them open.
        const QString keyFolder = detail::folderOf(m_bookBasePath);
        const QString root = detail::folderOf(keyFolder);
        if (!detail::claimPrivateFolder(root)) {
            throw cannotCreateFolder(root);
        }
        if (!detail::makeOwnFolder(keyFolder) || !detail::clearForOwnFolder(m_bookBasePath)) {
            throw cannotCreateFolder(keyFolder);
        }
    }
    // A folder with entries is taken as the unpacked book and not extracted again. In the default
    // place extractInto only puts whole copies there. In a folder chosen by the caller, whatever
    // it already holds is used as it is.
    if (!isFolderWithEntries(m_bookBasePath)) {
        QDir().mkpath(detail::folderOf(m_bookBasePath));
        co_await extractInto(m_bookBasePath);
    }
    // Runs for reused folders and for one chosen by the caller too, not only after a fresh
    // extraction.
    makePrivate(m_bookBasePath);
    // Linux keeps no backup-exclusion flag on folders: nothing to mark.
    co_return book();
}

Platform::Async<Platform::Image> Parser::getCoverImage() {
    auto self = shared_from_this();
    co_await loadMetadata();
    const ResourcePtr cover = book()->coverImage;
    if (!cover) {
        throw ReaderError::coverNotAvailable();
    }
    const QString fullHref = cover->fullHref.value_or(QString());
    QByteArray bytes;
    bool fetched = true;
    try {
        // The cover is read from the archive, so it is available without readBook. A failed read
        // and undecodable bytes end in the same error, which carries the cover's full path.
        bytes = co_await archivedData(cover);
    } catch (...) {
        fetched = false;
    }
    if (!fetched) {
        throw ReaderError::invalidImage(fullHref);
    }
    auto image = detail::decodeImage(bytes);
    if (!image) {
        throw ReaderError::invalidImage(fullHref);
    }
    co_return *image;
}

// Finds the image a page shows: page text, then image source, then the book's image map, then the
// decoded picture. An empty result means that the page names no image, while an image that is
// named but cannot be found or decoded throws. Those errors carry the page's path, not the
// image's.
Platform::Async<std::optional<Platform::Image>> Parser::getImage(ResourcePtr page) {
    auto self = shared_from_this();
    co_await loadMetadata();
    const QString pageFullHref = page->fullHref.value_or(QString());
    std::optional<QString> text = co_await getHTMLContent(page);
    if (!text) {
        QByteArray bytes;
        bool fetched = true;
        try {
            bytes = co_await archivedData(page);
        } catch (...) {
            fetched = false;
        }
        // Stateless makes a character cut off at the end of the bytes an error instead of input
        // still to be completed.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        if (fetched) {
            // decode() is lazy and the assignment does the conversion, so hasError() means
            // something only after this line.
            text = decoder.decode(bytes);
        }
        if (!fetched || decoder.hasError()) {
            throw ReaderError::cannotLoadHTML(pageFullHref);
        }
    }
    const auto source = detail::pageImageSource(*text);
    if (!source) {
        co_return std::nullopt;
    }
    const QString key = detail::pageImageKey(page->relativeHref.value_or(QString()), *source);
    // An unknown key gives a null pointer here, not an exception.
    const ResourcePtr image = book()->images.value(key);
    if (!image) {
        throw ReaderError::invalidImage(pageFullHref);
    }
    if (auto onDisk = co_await getImageContent(image)) {
        co_return onDisk;
    }
    QByteArray bytes;
    bool fetched = true;
    try {
        bytes = co_await archivedData(image);
    } catch (...) {
        fetched = false;
    }
    std::optional<Platform::Image> decoded = fetched ? detail::decodeImage(bytes) : std::nullopt;
    if (!decoded) {
        throw ReaderError::invalidImage(pageFullHref);
    }
    co_return decoded;
}

Platform::Async<QString> Parser::getTitle() {
    auto self = shared_from_this();
    co_await loadMetadata();
    const auto title = book()->title();
    if (!title) {
        throw ReaderError::titleNotAvailable();
    }
    co_return *title;
}

Platform::Async<QString> Parser::getAuthorName() {
    auto self = shared_from_this();
    co_await loadMetadata();
    const auto author = book()->authorName();
    if (!author) {
        throw ReaderError::authorNameNotAvailable();
    }
    co_return *author;
}

} // namespace zEREZed::ePUB
