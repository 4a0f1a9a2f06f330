/*
 * Opens a book for drawing its pages off screen and offers two checks on what kind of book it is.
 * makeEPUBReader() builds the configuration first, then picks a decompressor by whether the path
 * is a local folder, and hands both to the reader. holdsEPUBBook() needs only a decompressor, so
 * it can run without a reader, whereas possiblyATextEPUB() compares the spine and contents of a
 * reader's book.
 */
#include <ComicEPUBSupport/EPUBReaderForPageImages.h>

#include <ComicEPUBSupport/ModuleBundle.h>
#include <ComicEPUBSupport/ePUBFileDecompressor.h>
#include <ComicEPUBSupport/ePUBFolderWrapper.h>

#include <FileSystem/SecureFileManager.h>
#include <Fundrel/URLResources.h>
#include <Platform/FatalError.h>

#include <QSet>

namespace ComicEPUBSupport {

using zEREZed::EPUBReader;

namespace {

QString requiredResource(const QString& name, const QString& extension) {
    const auto path = moduleBundle().pathForResource(name, extension);
    if (!path) {
        Platform::fatalError(QStringLiteral("the bundle VoreraZadu_ComicEPUBSupport has no %1.%2").arg(name, extension),
                             QStringLiteral(__FILE__), __LINE__);
    }
    return *path;
}

// Null resources are dropped and repeats merge: a spine of nav, a, b, a becomes the set of a and
// b. The pointers serve only as identities for comparison and are not followed afterwards.
QSet<const zEREZed::ePUB::Resource*> withoutNavigation(const QList<zEREZed::ePUB::ResourcePtr>& resources) {
    QSet<const zEREZed::ePUB::Resource*> set;
    for (const auto& resource : resources) {
        if (resource && !resource->isNavResource()) {
            set.insert(resource.get());
        }
    }
    return set;
}

} // namespace

std::shared_ptr<EPUBReader::Configuration> pageImageConfiguration() {
    auto configuration = std::make_shared<EPUBReader::Configuration>(std::nullopt, false);
    configuration->asyncRenderingTimeoutInterval = 2.0;
    configuration->asyncRenderingRetries = 2;
    configuration->onLoadFadeInAnimationDuration = 0.0;
    configuration->scrollDirection = zEREZed::ScrollDirection::horizontal;
    configuration->canChangeScrollDirection = false;
    const QString styleSheet = requiredResource(QStringLiteral("KaviroEpubStyle"), QStringLiteral("css"));
    configuration->cssFilePaths = {styleSheet};
    configuration->jsFilePaths = {requiredResource(QStringLiteral("KaviroEpubScripts"), QStringLiteral("js"))};
    return configuration;
}

Platform::Async<std::shared_ptr<EPUBReader>> makeEPUBReader(CoreFileSystem::Path path,
                                                            std::optional<CoreFileSystem::Path> extractionPath) {
    // Comes before any work on the book, so a missing style sheet or script stops the program
    // whatever the path holds.
    auto configuration = pageImageConfiguration();
    std::shared_ptr<zEREZed::ePUBDecompressor> decompressor;
    if (Fundrel::isLocalDirectory(path.url())) {
        decompressor = co_await ePUBFolderWrapper::make(path, CoreFileSystem::SecureFileManager::default_());
    } else {
        decompressor = co_await ePUBFileDecompressor::make(path);
    }
    std::optional<QString> unzipPath;
    if (extractionPath) {
        unzipPath = extractionPath->absolutePath();
    }
    co_return EPUBReader::make(std::move(decompressor), std::move(configuration), std::move(unzipPath));
}

Platform::Async<bool> holdsEPUBBook(std::shared_ptr<zEREZed::ePUBDecompressor> decompressor) {
    const QStringList files = decompressor->content();
    // The container file settles the matter by its name alone; the "mimetype" file is read only
    // when it is absent.
    if (files.contains(QStringLiteral("META-INF/container.xml"))) {
        co_return true;
    }
    if (!files.contains(QStringLiteral("mimetype"))) {
        co_return false;
    }
    QByteArray mimetype;
    try {
        mimetype = co_await decompressor->dataFile(QStringLiteral("mimetype"));
    } catch (...) {
        // An unreadable "mimetype" says nothing.
    }
    // Trimming accepts a trailing line break. After a failed read the bytes are empty, so the
    // answer is false.
    co_return mimetype.trimmed() == QByteArrayLiteral("application/epub+zip");
}

// A spine of cover, ch1, ch2 with contents naming only ch1 and ch2 gives false, because the cover
// is missing from the second set. Entries nested below the top level are not looked at. Two empty
// sets are equal and give true.
bool possiblyATextEPUB(const EPUBReader& reader) {
    const zEREZed::ePUB::BookPtr book = reader.book();
    QList<zEREZed::ePUB::ResourcePtr> spine;
    for (int index = 0; index < book->numberOfSpineReferences(); ++index) {
        spine.append(book->spineResource(index));
    }
    QList<zEREZed::ePUB::ResourcePtr> contents;
    for (const auto& entry : book->tableOfContents) {
        if (entry) {
            contents.append(entry->resource);
        }
    }
    return withoutNavigation(spine) == withoutNavigation(contents);
}

} // namespace ComicEPUBSupport
