/*
 * Extracts the reader's current entry below a destination folder and translates reader failures
 * into library errors. The stored name is first reduced to a relative path and checked for links
 * on disk, then parent folders are made, and only then is a folder, symbolic link or file put in
 * place. File data flows from ArchiveReader::readData() into a PartialFile, so the target changes
 * only when the commit succeeds. The entry passed in must be the one next() returned last, since
 * the data comes from the reader's position.
 */
#include "LibArchive/EntryWriter.h"

#include "Common/EntryTarget.h"
#include "Common/PartialFile.h"

#include <unistd.h>

namespace FilePacking::detail {

namespace {

// "a/b/c.txt" gives "a/b"; "c.txt" gives "", for which createFolders() has nothing to make.
QString parentOf(const QString& relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

ArchiveLibraryError unsafe(const QString& name)
{
    return ArchiveLibraryError(ArchiveLibraryError::Kind::unsafeEntry,
                               QStringLiteral("The entry %1 would be written outside the destination").arg(name));
}

ArchiveLibraryError cannotWrite(const QString& path)
{
    return ArchiveLibraryError(ArchiveLibraryError::Kind::cannotWrite,
                               QStringLiteral("Unable to write %1").arg(path));
}

} // namespace

// Refused becomes damaged, since it follows an earlier fatal error in the same archive. The
// message is carried over unchanged.
ArchiveLibraryError libraryError(const ArchiveFailure& failure)
{
    using Kind = ArchiveLibraryError::Kind;
    Kind kind = Kind::damaged;
    switch (failure.kind()) {
    case ArchiveFailure::Kind::CannotOpen: kind = Kind::cannotOpen; break;
    case ArchiveFailure::Kind::UnknownFormat: kind = Kind::unknownFormat; break;
    case ArchiveFailure::Kind::Damaged: kind = Kind::damaged; break;
    case ArchiveFailure::Kind::Encrypted: kind = Kind::encrypted; break;
    case ArchiveFailure::Kind::SizeMismatch: kind = Kind::sizeMismatch; break;
    case ArchiveFailure::Kind::NoMemory: kind = Kind::noMemory; break;
    case ArchiveFailure::Kind::WriteFailed: kind = Kind::cannotWrite; break;
    case ArchiveFailure::Kind::Refused: kind = Kind::damaged; break;
    case ArchiveFailure::Kind::TooLarge: kind = Kind::tooLarge; break;
    }
    return ArchiveLibraryError(kind, QString::fromStdString(failure.what()));
}

// Works on the name alone and does not look at the disk, so links are not tested here.
QString targetOf(const QString& destination, const QString& storedName)
{
    const auto relative = EntryTarget::normalised(storedName);
    if (!relative)
        throw unsafe(storedName);
    return EntryTarget::join(destination, *relative);
}

QString writeCurrentEntry(ArchiveReader& reader, const ArchiveEntry& entry, const QString& destination)
{
    const auto relative = EntryTarget::normalised(entry.pathname);
    const bool isFolder = entry.type == ArchiveEntry::Type::Directory;
    // A name such as "./" reduces to "", the destination itself, which is acceptable for a folder
    // but not for something that would replace it.
    if (!relative || (relative->isEmpty() && !isFolder) || !EntryTarget::hasNoLinks(destination, *relative))
        throw unsafe(entry.pathname);
    const QString target = EntryTarget::join(destination, *relative);

    if (!EntryTarget::createFolders(destination, isFolder ? *relative : parentOf(*relative)))
        throw cannotWrite(target);
    if (isFolder)
        return *relative;
    // Both tests are needed, because the hard link flag is set separately from the type.
    if (entry.isHardLink || entry.type == ArchiveEntry::Type::Other)
        throw ArchiveLibraryError(ArchiveLibraryError::Kind::unsafeEntry,
                                  QStringLiteral("The entry %1 is a link or special file").arg(entry.pathname));
    if (entry.type == ArchiveEntry::Type::SymbolicLink) {
        if (EntryTarget::linkLeavesFolder(*relative, entry.linkTarget))
            throw unsafe(entry.pathname);
        // symlink fails if the name exists, so an old file is removed first. The result is ignored
        // because the name is often free; if something remains, symlink fails and is reported.
        const QByteArray native = target.toUtf8();
        ::unlink(native.constData());
        if (::symlink(entry.linkTarget.toUtf8().constData(), native.constData()) != 0)
            throw cannotWrite(target);
        return *relative;
    }

    // Declared outside the try, yet still destroyed when the exception leaves the function: the
    // temporary file goes and an earlier target stays as it was.
    PartialFile file(target);
    if (!file.isOpen())
        throw cannotWrite(target);
    try {
        // Without a declared size, readData() skips the length comparison and applies just the
        // overall limit.
        reader.readData([&file](const char* bytes, std::size_t count) { return file.write(bytes, count); },
                        entry.size);
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
    if (!file.commit())
        throw cannotWrite(target);
    // The path returned is relative to the destination, unlike the joined one targetOf() gives.
    return *relative;
}

} // namespace FilePacking::detail
