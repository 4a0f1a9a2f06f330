#pragma once

#include <WidgetShared/ComicWidgetInfo.h>

#include <Platform/Files/FileManager.h>

#include <memory>

namespace WidgetShared {

/// Reads and writes "widget.json" in the group's container. Synchronous, on the caller's
/// thread; holds no state besides its file manager, so any thread may use it.
class WidgetSynchronizer {
public:
    explicit WidgetSynchronizer(std::shared_ptr<Platform::FileManager> fileManager = Platform::FileManager::defaultManager())
        : m_fileManager(std::move(fileManager)) {}

    /// The largest "widget.json" read: 1 MiB. The file is a short list of comics a few hundred
    /// bytes each (a comic's longest cover path, percent-encoded, is about 12 KB); past this it
    /// is no file the reader application wrote.
    static constexpr qint64 maximumFileSize = qint64(1) << 20;

    const std::shared_ptr<Platform::FileManager>& fileManager() const { return m_fileManager; }

    /// The file, read and decoded afresh. Throws `AppGroupError` without a container, the
    /// platform's read error for a missing or unreadable file, for one that is not a regular
    /// file (a FIFO, a device, a folder; a link to a regular file is read) and for one larger
    /// than `maximumFileSize` (see `Platform::readRegularFile`), the decoding error otherwise.
    ReadingNowWidgetInfo getLatestWidgetInfo() const;

    /// Writes the record: encoded first, then written atomically (a temporary file renamed
    /// over the old one), so that a failure of either step leaves the previous file whole and
    /// a reader never meets a part-written file. Creates the container folder when missing.
    /// Throws `AppGroupError`, the encoding error, or the platform's write error.
    void saveLatestWidgetInfo(const ReadingNowWidgetInfo& info) const;

private:
    std::shared_ptr<Platform::FileManager> m_fileManager;
};

} // namespace WidgetShared
