#pragma once

#include "LibArchive/ArchiveReader.h"

#include <ArchiveEngines/LZMAFileInfo.h>

#include <QList>
#include <QString>

#include <optional>

namespace FilePacking::detail {

/// An opened 7z archive with one forward reader.
///
/// A solid 7z compresses many items as one stream: decoding it from the start for every
/// page would make reading a book quadratic. So the decoder keeps its reader where the
/// last extraction left it and only moves forward; asking for an earlier item reopens
/// the archive. Every failure is an `ArchiveLibraryError`. Not thread-safe: its engine
/// uses it on one actor.
class SevenZipDecoder {
public:
    /// Opens the archive and reads its headers (up to the first item). Throws.
    explicit SevenZipDecoder(QString path);

    /// Every item in index order, read with a reader of its own (data not decoded).
    static QList<LZMAFileInfo> list(const QString& path);

    /// Writes the item at `index` under `destination` at its stored path, folders
    /// created, and returns the written path relative to `destination`. Throws `notFound`
    /// past the last item.
    QString extract(std::uint64_t index, const QString& destination);

    /// Writes every item in order, stopping at the first failure, and returns them.
    QList<LZMAFileInfo> extractAll(const QString& destination);

    /// How many times the archive was opened (for the benchmark and tests).
    int openCount() const { return m_openCount; }

private:
    void reopen();
    const ArchiveEntry& seek(std::uint64_t index);

    QString m_path;
    std::optional<ArchiveReader> m_reader;
    std::optional<ArchiveEntry> m_current;     ///< the item the reader stands on
    std::uint64_t m_currentIndex = 0;
    bool m_currentConsumed = false;            ///< its data was read already
    int m_openCount = 0;
};

/// The entry record of an item at `index`.
LZMAFileInfo lzmaInfoOf(const ArchiveEntry& entry, std::uint64_t index);

} // namespace FilePacking::detail
