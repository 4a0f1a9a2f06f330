/*
 * Loads a picture from disk and decodes it on the shared thread pool, leaving the decoding itself
 * to the `decodedImage` overload that takes bytes. A failure of the read or of the decoding
 * reaches the caller as one `unableToReadData` error, which carries the path and the original
 * exception.
 */
#include <ComicPageExtraction/UIImageDecoding.h>

#include <ComicPageExtraction/UIImageDecodingError.h>

#include <FileSystem/DataAtPath.h>
#include <FileSystem/SecureFileManager.h>
#include <Platform/Concurrency/ThreadPool.h>

namespace ComicPageExtraction {

Platform::Async<Platform::Image> decodedImage(CoreFileSystem::Path contentsOfFile, bool deleteIfFailure,
                                              QSize fittingSize, DecodedFrames frames) {
    co_await Platform::ThreadPool::shared().enter();
    // Declared outside the `try` so that the first failure outlives its handler: removing the file
    // may throw and be caught in between, and the final error still wraps this cause.
    std::exception_ptr failure;
    try {
        QByteArray data = CoreFileSystem::dataWithContentsOf(contentsOfFile);
        co_return co_await decodedImage(std::move(data), fittingSize, frames);
    } catch (...) {
        failure = std::current_exception();
    }
    if (deleteIfFailure) {
        try {
            CoreFileSystem::SecureFileManager::default_().removeItem(contentsOfFile);
        } catch (...) {
            // The file stays; the failure to decode it is what the caller learns.
        }
    }
    throw UIImageDecodingError::unableToReadData(contentsOfFile.absolutePath(), failure);
}

} // namespace ComicPageExtraction
