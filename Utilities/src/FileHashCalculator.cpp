/*
 * Computes MD5 checksums of files, strings and byte arrays as hexadecimal text. Files are read
 * block by block, so memory use does not grow with their size.
 */
#include <Utilities/FileHashCalculator.h>

#include "Md5Digest.h"

#include <FileSystem/SecureFileHandle.h>
#include <Platform/Concurrency/Clock.h>

#include <chrono>
#include <cmath>

namespace Utilities {

namespace {
constexpr qsizetype chunkSize = 1'048'576;
} // namespace

FileHashCalculator::FileHashCalculator()
    : m_logger(QStringLiteral("Utilities/FileHashCalculator.cpp"), QStringLiteral("FileHashCalculator")) {}

// Each stage of file access has its own error code, while failures inside the digest pass through
// unchanged.
QString FileHashCalculator::md5FileChecksumAt(const CoreFileSystem::Path& path) const {
    std::unique_ptr<CoreFileSystem::SecureFileHandle> handle;
    try {
        handle = CoreFileSystem::SecureFileHandle::forReadingAtPath(path);
    } catch (...) {
        throw FileHashCalculatorError(FileHashCalculatorError::Code::unableToCreateFileHandle);
    }
    detail::Md5Digest digest;
    for (;;) {
        std::optional<QByteArray> block;
        try {
            block = handle->read(chunkSize);
        } catch (...) {
            throw FileHashCalculatorError(FileHashCalculatorError::Code::unableToCalculateHash);
        }
        // A missing block and an empty one both mean the end; an empty file yields the MD5 of no
        // data.
        if (!block || block->isEmpty()) {
            break;
        }
        digest.update(*block);
    }
    const QString checksum = digest.finish();
    try {
        // Closed explicitly so that a failure is reported; the checksum is then discarded.
        handle->close();
    } catch (...) {
        throw FileHashCalculatorError(FileHashCalculatorError::Code::unableToCloseFileHandle);
    }
    return checksum;
}

Platform::Async<QString> FileHashCalculator::asyncMD5FileChecksumAt(CoreFileSystem::Path path) const {
    // Entering the actor first keeps the blocking read off the caller's executor.
    co_await FileHashCalculatorActor::shared().enter();
    const auto start = Platform::Clock::now();
    const QString checksum = md5FileChecksumAt(path);
    const double seconds = std::abs(std::chrono::duration<double>(Platform::Clock::now() - start).count());
    m_logger.logDuration(QStringLiteral("MD5 file checksum ") + path.relativePath(), seconds);
    co_return checksum;
}

// Hashes the UTF-8 bytes, not QString's UTF-16 units, so results match other UTF-8 tools.
QString FileHashCalculator::md5Hash(const QString& string) const {
    return md5ChecksumFrom(string.toUtf8());
}

QString FileHashCalculator::md5ChecksumFrom(const QByteArray& data) const {
    detail::Md5Digest digest;
    digest.update(data);
    return digest.finish();
}

} // namespace Utilities
