#pragma once

#include "Minizip/BufferedZipFile.h"

#include <minizip/unzip.h>

#include <QString>

namespace FilePacking::detail {

/// Owns one minizip reading handle (`unzOpen` … `unzClose`), read through a block cache.
/// Null when the open failed (also for anything that is not a regular file).
class UnzipHandle {
public:
    UnzipHandle() = default;
    explicit UnzipHandle(const QString& path)
        : m_handle(unzOpen2_64(path.toUtf8().constData(), const_cast<zlib_filefunc64_def*>(&bufferedZipFileFunctions()))) {}
    ~UnzipHandle() { reset(); }
    UnzipHandle(const UnzipHandle&) = delete;
    UnzipHandle& operator=(const UnzipHandle&) = delete;
    UnzipHandle(UnzipHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    UnzipHandle& operator=(UnzipHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }

    unzFile get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset()
    {
        if (m_handle)
            unzClose(m_handle);
        m_handle = nullptr;
    }

private:
    unzFile m_handle = nullptr;
};

/// Keeps the current entry of a handle open (`unzOpenCurrentFile`) and closes it on every
/// path. `close()` reports the checksum verdict minizip gives at the end of a full read.
class OpenCurrentEntry {
public:
    explicit OpenCurrentEntry(unzFile handle) : m_handle(handle), m_open(unzOpenCurrentFile(handle) == UNZ_OK) {}
    ~OpenCurrentEntry() { close(); }
    OpenCurrentEntry(const OpenCurrentEntry&) = delete;
    OpenCurrentEntry& operator=(const OpenCurrentEntry&) = delete;

    bool isOpen() const { return m_open; }
    int close()
    {
        if (!m_open)
            return UNZ_OK;
        m_open = false;
        return unzCloseCurrentFile(m_handle);
    }

private:
    unzFile m_handle;
    bool m_open;
};

} // namespace FilePacking::detail
