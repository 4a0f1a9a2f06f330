/*
 * Reads and writes whole files, and sets two file attributes, inside the secure access calls of
 * Path. The writing forms differ in how they report failure: those returning bool turn a refused
 * write into false, while the one taking options lets the exception through.
 */
#include <FileSystem/DataAtPath.h>
#include <FileSystem/SecureFileManager.h>

#include <Fundrel/URLResources.h>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

QByteArray dataWithContentsOf(const Path& contentsOf)
{
    return contentsOf.secureRead(NSFileCoordinatorReadingOptions::withoutChanges,
                                 [&] { return Platform::readFile(contentsOf.absolutePath()); });
}

// The last parameter is unnamed and has no effect: the write is atomic whether true or false is
// passed.
bool write(const QByteArray& data, const Path& toFile, bool)
{
    return toFile.secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [&] {
        // The try sits inside the callback, so it covers the write itself; an exception that
        // secureWrite raises outside the callback still reaches the caller.
        try {
            Platform::writeFileAtomically(toFile.absolutePath(), data);
            return true;
        } catch (const Platform::NSErrorException&) {
            return false; // This form reports a refused write by its answer alone.
        }
    });
}

bool write(const QByteArray& data, const Path& toFile, bool atomically, bool createIntermediateFolders)
{
    // The parent must exist before the write, and an exception from creating it is not turned into
    // false.
    if (createIntermediateFolders)
        SecureFileManager::default_().createFolderAtPathIfNeeded(toFile.deletingLastPathComponent());
    return write(data, toFile, atomically);
}

void write(const QByteArray& data, const Path& to, NSDataWritingOptions options)
{
    to.secureWrite(NSFileCoordinatorWritingOptions::forReplacing,
                   [&] { Platform::writeFileAtomically(to.absolutePath(), data, options); });
}

void Path::setExcludedFromBackup(bool excludedFromBackup) const
{
    // An unchanged value returns early and so avoids a needless metadata write.
    if (isExcludedFromBackup() == excludedFromBackup)
        return;
    // The resource write itself reports nothing, as the platform's does.
    secureMetadataWrite([&] { Fundrel::setIsExcludedFromBackup(m_url, excludedFromBackup); });
}

void Path::setHidden(bool hidden) const
{
    if (isHidden() == hidden)
        return;
    secureMetadataWrite([&] { Fundrel::setIsHidden(m_url, hidden); });
}

} // namespace CoreFileSystem
