#pragma once

#include "Minizip/Miniunzipper.h"

#include <ArchiveEngines/UnpackContentSummary.h>

namespace FilePacking {

/// Extracts every entry of the archive under a folder, stopping at the first failure
/// (entries written before it stay). One call per object; runs on the extraction actor.
class AllContentUnzipper {
public:
    AllContentUnzipper(Miniunzipper& unzipper, QString destinationPath)
        : m_unzipper(unzipper), m_destinationPath(std::move(destinationPath)) {}
    /// Throws `UnpackError` over the `ZipError`.
    UnpackContentSummary unzip();

private:
    Miniunzipper& m_unzipper;
    QString m_destinationPath;
};

/// Extracts the entry at the position given by `fileInfo.index()` under a folder.
class SingleFileUnzipper {
public:
    SingleFileUnzipper(Miniunzipper& unzipper, ZipFileInfo fileInfo, QString destinationPath)
        : m_unzipper(unzipper), m_fileInfo(std::move(fileInfo)), m_destinationPath(std::move(destinationPath)) {}
    /// Throws `UnpackError` over the `ZipError`; past the last entry `UnableToOpenFile`
    /// carries the number of entries.
    Miniunzipper::MiniuzippedFile unzip();

private:
    Miniunzipper& m_unzipper;
    ZipFileInfo m_fileInfo;
    QString m_destinationPath;
};

/// Lists the entries; entries whose record cannot be read are left out (gaps in `index`).
class ContentInfoUnzipper {
public:
    explicit ContentInfoUnzipper(Miniunzipper& unzipper) : m_unzipper(unzipper) {}
    /// Throws `UnpackError` when the archive cannot be opened.
    QList<ZipFileInfo> unzip();

private:
    Miniunzipper& m_unzipper;
};

} // namespace FilePacking
