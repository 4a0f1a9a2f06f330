#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/Decompressor.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Image.h>

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace zEREZed::ePUB {

/// Reads one book through its decompressor into a `Book`: the container and the package
/// document (with its table of contents and media overlays) on first use, the whole book to
/// disk on `readBook()`.
///
/// Made with `Parser::make` (it is shared with the coroutines it runs). Asynchronous
/// operations run on the pool, bound to no actor; the first `loadMetadata()` is shared by
/// concurrent callers, so the package document is read once. Decompressor errors reach the
/// callers unchanged except where an operation says otherwise.
class Parser : public std::enable_shared_from_this<Parser> {
public:
    /// Lists the book (rethrowing the decompressor's error; `ReaderError::bookNotAvailable`
    /// when it lists nothing). The book's folder on disk is `unzipPath` when given;
    /// otherwise `defaultBookBasePath`.
    static std::shared_ptr<Parser> make(std::shared_ptr<ePUBDecompressor> decompressor,
                                        std::optional<QString> unzipPath = std::nullopt);
    virtual ~Parser() = default;

    /// Last path component of the decompressor's path.
    const QString& bookName() const { return m_bookName; }
    BookPtr book() const;
    const std::shared_ptr<ePUBDecompressor>& decompressor() const { return m_decompressor; }
    /// The folder on disk that holds the package document; empty until it has been read.
    QString resourcesBasePath() const;
    const QString& bookBasePath() const { return m_bookBasePath; }
    const std::optional<QString>& customUnzipPath() const { return m_customUnzipPath; }

    /// Reads the container and the package document, once.
    Platform::Async<void> loadMetadata();
    /// `loadMetadata()`, then makes sure the whole book is on disk under `bookBasePath()`.
    /// The book is extracted into a sibling folder first and moved into place when
    /// complete, so a folder that exists is a whole book.
    Platform::Async<BookPtr> readBook();
    /// The cover, read through the decompressor. Throws `coverNotAvailable` or
    /// `invalidImage(path:)` with the cover's full path.
    Platform::Async<Platform::Image> getCoverImage();
    /// The image shown by a page document (its first image tag on one line); absent when
    /// the page has none. Throws `cannotLoadHTML(path:)` or `invalidImage(path:)` with the
    /// page's full path.
    Platform::Async<std::optional<Platform::Image>> getImage(ResourcePtr resource);
    /// The first title; throws `titleNotAvailable`.
    Platform::Async<QString> getTitle();
    /// The first creator's name; throws `authorNameNotAvailable`.
    Platform::Async<QString> getAuthorName();

    /// The table of contents of the book's table-of-contents resource, from disk when
    /// extracted, else through the decompressor; when that document cannot be read or gives
    /// no entries, those of the book's contents document of the other kind (its navigation
    /// document beside an NCX), `tocResource` left as it is. Never throws: an unreadable
    /// document prints "Cannot find Table of Contents."; none giving entries gives none.
    Platform::Async<QList<TOCReferencePtr>> findTableOfContents();

    /// The bytes of a resource of the book through the decompressor: the archive entry of its
    /// path, percent escapes decoded (a manifest href is a URL, the entry a file name), else
    /// of its path as written. The decompressor's failure when neither is found.
    Platform::Async<QByteArray> archivedData(ResourcePtr resource);

protected:
    Parser(std::shared_ptr<ePUBDecompressor> decompressor, std::optional<QString> unzipPath);

private:
    Platform::Async<void> loadMetadataOnce();
    Platform::Async<void> readContainer(BookPtr book);
    Platform::Async<void> readOpf(BookPtr book);
    Platform::Async<void> extractInto(QString folder);
    /// The bytes of one table-of-contents document; none when it cannot be read.
    Platform::Async<std::optional<QByteArray>> tableOfContentsBytes(ResourcePtr document);
    /// Whether the book's folder on disk may be read: the unzip path given, or folders of
    /// this user's own under a private root, none of them a link.
    bool hasOwnBookFolder() const;

    const std::shared_ptr<ePUBDecompressor> m_decompressor;
    QString m_bookName;
    QString m_bookBasePath;
    const std::optional<QString> m_customUnzipPath;

    mutable std::mutex m_mutex;
    BookPtr m_book = std::make_shared<Book>();
    QString m_resourcesBasePath;
    Platform::Task<void> m_metadataLoad;
};

/// The folder that the book at `filePath` named `bookName` is extracted to when no unzip
/// path is given: a folder named after the book inside a folder that belongs to this book
/// file alone (its path, size and modification time), in the user's private extraction
/// root: "zEREZed" in the temporary folder when that is a folder of the user's that nobody
/// else can write into (made when missing), else "zEREZed-<uid>" there, else "zEREZed" in
/// the user's cache folder. Never a folder another user made or can write into, never
/// through a symbolic link.
QString defaultBookBasePath(const QString& filePath, const QString& bookName);

} // namespace zEREZed::ePUB
