#pragma once

#include <Utilities/FileHashCalculatorError.h>

#include <FileSystem/Path.h>

#include <Fundrel/Logger.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/GlobalActor.h>

#include <QByteArray>
#include <QString>

namespace Utilities {

/// Serialises file hashing.
struct FileHashCalculatorActor : Platform::GlobalActor<FileHashCalculatorActor> {};

/// MD5 checksums as 32 lowercase hexadecimal characters. Files are read through the file
/// layer's secure handle in chunks of 1 MiB, so large files hash in constant memory.
/// Keeps no state between calls; any thread.
class FileHashCalculator {
public:
    FileHashCalculator();

    /// The MD5 of the file. Throws only `FileHashCalculatorError`: `unableToCreateFileHandle`
    /// when it cannot be opened, `unableToCalculateHash` when a read fails,
    /// `unableToCloseFileHandle` when closing fails (the checksum is then dropped).
    QString md5FileChecksumAt(const CoreFileSystem::Path& path) const;

    /// As `md5FileChecksumAt`, hashed on `FileHashCalculatorActor`; a success logs its
    /// duration at debug level ("MD5 file checksum <relative path>"). Resumes the caller on
    /// its own executor.
    Platform::Async<QString> asyncMD5FileChecksumAt(CoreFileSystem::Path path) const;

    /// The MD5 of the string's UTF-8 bytes.
    QString md5Hash(const QString& string) const;
    /// The MD5 of the bytes.
    QString md5ChecksumFrom(const QByteArray& data) const;

private:
    Fundrel::Logger m_logger;
};

} // namespace Utilities
