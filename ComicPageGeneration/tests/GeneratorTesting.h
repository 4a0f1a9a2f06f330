/*
 * Gives the generator tests their fixtures: a one-colour JPEG, a file written to disk, a generator
 * opened through the factory with its metadata ready, and a load error caught as a value.
 */
#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>
#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

namespace ComicPageGeneration::Testing {

// JPEG is lossy, so tests should compare the decoded colour with a tolerance.
inline QByteArray jpegPage(QColor colour, QSize size = QSize(60, 90)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}

// Returns void because the ASSERT macros need it. They leave only this function, so the calling
// test goes on after a failed write.
inline void writeBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

inline std::shared_ptr<ComicPageImageGenerator> generatorFor(const QString& path) {
    auto generator = Platform::blockingWait(
        ComicPageImageGeneratorFactory::pageImageGenerator(CoreFileSystem::Path::fromFilePath(path)));
    Platform::blockingWait(generator->prepareMetadata());
    return generator;
}

/// The error a load throws, as `E`; the test fails when it throws nothing or something else.
template <class E>
std::optional<E> loadError(ComicPageImageGenerator& generator, qint64 index, bool decoded) {
    // Failures recorded here do not stop the test; the caller then receives an empty optional.
    try {
        Platform::blockingWait(generator.loadComicPage(index, decoded));
        ADD_FAILURE() << "the load did not fail";
    } catch (const E& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "another error: " << error.what();
    }
    return std::nullopt;
}

} // namespace ComicPageGeneration::Testing
