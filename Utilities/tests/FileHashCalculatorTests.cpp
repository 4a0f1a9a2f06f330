/*
 * Checks MD5 hashing of strings, byte arrays and files against known digests and against each
 * other. The in-memory hash serves as the reference for the file hash, which is tried at sizes
 * around 1 MiB. Further tests cover the errors raised for a missing file and the duration line
 * that the asynchronous call logs.
 */
#include <Utilities/FileHashCalculator.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/LogCapture.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Utilities;
using CoreFileSystem::Path;

namespace {

Path writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    // The file closes when this object is destroyed on return, which flushes the bytes before the
    // caller reads the path.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return Path::fromFilePath(file.fileName());
}

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Gives 7, 38, 69 and so on; neighbouring bytes differ, so a lost or repeated byte changes
        // the hash.
        bytes[i] = char((i * 31 + 7) & 0xff);
    }
    return bytes;
}

} // namespace

TEST(FileHashCalculator, HashesStringsAndBytesAlike) {
    const FileHashCalculator calculator;
    // This is the well-known MD5 of empty input, so no bytes still give a digest rather than an
    // error.
    EXPECT_EQ(calculator.md5ChecksumFrom({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(calculator.md5Hash("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // Letters outside ASCII show that a string is hashed as its UTF-8 bytes.
    EXPECT_EQ(calculator.md5Hash("Zażółć"), calculator.md5ChecksumFrom(QStringLiteral("Zażółć").toUtf8()));
}

TEST(FileHashCalculator, FilesAroundTheChunkSizeHashLikeTheirBytes) {
    QTemporaryDir folder;
    const FileHashCalculator calculator;
    // No bytes at all, exactly 1 MiB, one byte more, and two full MiB with a remainder of 902'848
    // bytes.
    for (const qsizetype size : {qsizetype(0), qsizetype(1'048'576), qsizetype(1'048'577), qsizetype(3'000'000)}) {
        const QByteArray bytes = pattern(size);
        const Path path = writeFile(folder, QString::number(size), bytes);
        EXPECT_EQ(calculator.md5FileChecksumAt(path), calculator.md5ChecksumFrom(bytes)) << size;
    }
}

TEST(FileHashCalculator, MissingFileCannotBeOpened) {
    QTemporaryDir folder;
    const FileHashCalculator calculator;
    try {
        calculator.md5FileChecksumAt(Path::fromFilePath(folder.filePath("missing")));
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test too.
        ADD_FAILURE() << "no error";
    } catch (const FileHashCalculatorError& error) {
        EXPECT_EQ(error.code(), FileHashCalculatorError::Code::unableToCreateFileHandle);
        // The domain carries the name of the case, and the code is a number of its own: 1 here, 2
        // for unableToCloseFileHandle.
        EXPECT_EQ(error.nsError(), Platform::NSError("FileHashCalculatorError.unableToCreateFileHandle", 1, {}));
    }
    EXPECT_EQ(FileHashCalculatorError(FileHashCalculatorError::Code::unableToCalculateHash).nsError().domain(),
              "FileHashCalculatorError.unableToCalculateHash");
    EXPECT_EQ(FileHashCalculatorError(FileHashCalculatorError::Code::unableToCloseFileHandle).nsError().code(), 2);
}

TEST(FileHashCalculator, AsynchronousHashLogsItsDurationOnSuccessOnly) {
    QTemporaryDir folder;
    const FileHashCalculator calculator;
    const Path path = writeFile(folder, "page.jpg", "bytes");
    Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
    // Nothing advances this clock, so the logged duration is exactly 0.000000 and the whole line
    // can be compared.
    Platform::Testing::TestClock clock; // the hash takes no time on it

    EXPECT_EQ(Platform::blockingWait(calculator.asyncMD5FileChecksumAt(path)), calculator.md5ChecksumFrom("bytes"));
    const QStringList lines = log.messages("Utilities.FileHashCalculator");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), "Log Duration - MD5 file checksum " + path.relativePath() + " executed in 0.000000 seconds");

    EXPECT_THROW(Platform::blockingWait(calculator.asyncMD5FileChecksumAt(Path::fromFilePath(folder.filePath("none")))),
                 FileHashCalculatorError);
    // Still the one line of the first call: the failed hash added none.
    EXPECT_EQ(log.messages("Utilities.FileHashCalculator").size(), 1);
}
