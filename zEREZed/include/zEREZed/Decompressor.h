#pragma once

#include <Platform/Concurrency/Async.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zEREZed {

/// The source of a book's files: a zipped book or an already extracted folder.
///
/// Implementations decide where their work runs; the parser awaits them from the pool.
/// The object must outlive every call awaited on it (the parser holds it in a shared_ptr).
class ePUBDecompressor {
public:
    virtual ~ePUBDecompressor() = default;

    /// Path of the book (file or folder); its last component names the book.
    virtual QString filePath() const = 0;
    /// Writes every file of the book, with its folders, into `destinationFolder`.
    virtual Platform::Async<void> extractEPUB(QString destinationFolder) = 0;
    /// Paths of the book's entries, relative to its root. Throws when they cannot be listed.
    virtual QStringList content() = 0;
    /// The whole content of one file, addressed by its path from the book's root
    /// ("META-INF/container.xml"). Throws when it cannot be read.
    virtual Platform::Async<QByteArray> dataFile(QString archivePath) = 0;
};

} // namespace zEREZed
