/*
 * Walks a ZIP archive through a borrowed Miniunzipper to extract all its entries, extract one, or
 * list them. The three drivers share a pattern: a closer is armed, the archive is opened, and
 * goToNextFile() moves the cursor entry by entry. Extraction results come back as a variant, and a
 * ZipError found there or thrown by open() leaves as an UnpackError. The listing skips entries it
 * cannot read, where the extractors stop.
 */
#include "Minizip/Unzippers.h"

#include <ArchiveEngines/UnpackError.h>

namespace FilePacking {

namespace {

/// Ends the walk however the driver leaves.
struct WalkCloser {
    Miniunzipper& unzipper;
    ~WalkCloser() { unzipper.close(); }
};

[[noreturn]] void throwUnpackError(const ZipError& error)
{
    // make_exception_ptr stores a copy, so the error outlives the result it was taken from.
    throw UnpackError(std::make_exception_ptr(error));
}

} // namespace

UnpackContentSummary AllContentUnzipper::unzip()
{
    UnpackContentSummary summary;
    summary.startDate = QDateTime::currentDateTimeUtc();
    WalkCloser closer {m_unzipper};
    try {
        m_unzipper.open();
    } catch (const ZipError& error) {
        throwUnpackError(error);
    }
    do {
        auto result = m_unzipper.unzipCurrentFile(m_destinationPath);
        if (auto* error = std::get_if<ZipError>(&result))
            throwUnpackError(*error);
        summary.unpackedFiles.append(
            std::make_shared<ZipFileInfo>(std::get<Miniunzipper::MiniuzippedFile>(result).fileInfo));
    } while (m_unzipper.goToNextFile());
    summary.finishDate = QDateTime::currentDateTimeUtc();
    return summary;
}

Miniunzipper::MiniuzippedFile SingleFileUnzipper::unzip()
{
    // Armed before open(), so close() also runs when opening throws.
    WalkCloser closer {m_unzipper};
    try {
        m_unzipper.open();
    } catch (const ZipError& error) {
        throwUnpackError(error);
    }
    m_unzipper.goToFirstFile();
    // The entry is reached by stepping from the first one. With index 5 wanted in an archive of 3
    // entries, the step from index 2 fails and the error carries 2 + 1 = 3.
    while (m_unzipper.index() < m_fileInfo.index()) {
        if (!m_unzipper.goToNextFile())
            throwUnpackError(ZipError::unableToOpenFile(m_unzipper.index() + 1));
    }
    auto result = m_unzipper.unzipCurrentFile(m_destinationPath);
    if (auto* error = std::get_if<ZipError>(&result))
        throwUnpackError(*error);
    return std::get<Miniunzipper::MiniuzippedFile>(std::move(result));
}

QList<ZipFileInfo> ContentInfoUnzipper::unzip()
{
    WalkCloser closer {m_unzipper};
    try {
        m_unzipper.open();
    } catch (const ZipError& error) {
        throwUnpackError(error);
    }
    QList<ZipFileInfo> entries;
    do {
        try {
            entries.append(m_unzipper.currentFileInfo());
        } catch (const ZipError&) {
            // An entry whose record cannot be read is left out; its position stays a gap.
        }
    } while (m_unzipper.goToNextFile());
    return entries;
}

} // namespace FilePacking
