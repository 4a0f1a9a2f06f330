/*
 * Decodes page files from disk by path, where the neighbouring tests work on data in memory. Each
 * test writes its file into a temporary folder, decodes it with a blocking wait and checks either
 * the size or the error. The flag passed with the path decides whether a file that fails to decode
 * is deleted.
 */
#include <ComicPageExtraction/UIImageDecoding.h>
#include <ComicPageExtraction/UIImageDecodingError.h>

#include <ComicFileFormats/ComicPageImageSupportedExtension.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;
using ComicFileFormats::ComicPageImageSupportedExtension;
namespace fixtures = Platform::Testing;

namespace {

// The fixture of a page file with this extension, made by the matching encoder.
QByteArray encodedPage(const QString& extension, const QImage& image) {
    // Maps alias extensions to the encoder's name, so "jfif" is encoded as "jpeg". An extension
    // not listed, such as "png", is passed on unchanged.
    static const QHash<QString, QString> families{
        {"jpg", "jpeg"}, {"jpe", "jpeg"}, {"jfif", "jpeg"}, {"jfi", "jpeg"}, {"jif", "jpeg"},
        {"dib", "bmp"}, {"tif", "tiff"}};
    return fixtures::encodeAs(image, families.value(extension, extension));
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& data) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function returning a string. The file is closed, and its bytes flushed, when `file` goes out
    // of scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

// Returns the decoding error so that callers can inspect it. An exception of another type escapes
// and fails the test; if nothing is thrown, the failure is recorded and a placeholder error keeps
// the caller's checks running.
UIImageDecodingError decodingError(const QString& path, bool deleteIfFailure) {
    try {
        Platform::blockingWait(decodedImage(CoreFileSystem::Path::fromFilePath(path), deleteIfFailure));
    } catch (const UIImageDecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "no decoding error";
    return UIImageDecodingError(UIImageDecodingError::Case::unexpected);
}

} // namespace

TEST(DecodedImageFile, PageFilesOfEverySupportedExtensionDecode) {
    QTemporaryDir folder;
    const QImage pattern = fixtures::testPattern(QSize(36, 24));
    QStringList extensions;
    for (const auto& extension : ComicPageImageSupportedExtension::allCases()) {
        extensions << extension.rawValue();
    }
    extensions << "pbm" << "pgm" << "ppm";
    for (const QString& extension : extensions) {
        SCOPED_TRACE(extension.toStdString());
        const QByteArray data = encodedPage(extension, pattern);
        if (data.isEmpty() && extension == "gif") {
            continue; // ImageMagick's convert writes the GIF; the animated GIF test reports its absence.
        }
        ASSERT_FALSE(data.isEmpty());
        // The upper-case name, such as "page.JPG", also covers extensions that differ in case from
        // the supported list.
        const QString path = writeFile(folder, "page." + extension.toUpper(), data);
        const Platform::Image image =
            Platform::blockingWait(decodedImage(CoreFileSystem::Path::fromFilePath(path), false));
        EXPECT_EQ(image.pixelSize(), QSize(36, 24));
    }
}

TEST(DecodedImageFile, AMissingFileFailsWithItsPath) {
    QTemporaryDir folder;
    const QString path = folder.filePath("missing.jpg");
    // Deletion is asked for although there is no file, and the error must still be the one about
    // reading.
    const UIImageDecodingError error = decodingError(path, true);
    EXPECT_EQ(error.errorCase(), UIImageDecodingError::Case::unableToReadData);
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(error.nsError().userInfo().value("path").toString(), path);
}

TEST(DecodedImageFile, ACorruptFileIsRemovedOnlyWhenAsked) {
    QTemporaryDir folder;
    // The second round writes the same name again, which truncates the file kept by the first.
    // Sixty-four 'x' bytes match no image signature.
    for (const bool deleteIfFailure : {false, true}) {
        const QString path = writeFile(folder, "corrupt.png", QByteArray(64, 'x'));
        const UIImageDecodingError error = decodingError(path, deleteIfFailure);
        EXPECT_EQ(error.errorCase(), UIImageDecodingError::Case::unableToReadData);
        // The domain chains the outer case with its cause: the file was read, but its data was
        // invalid.
        EXPECT_EQ(error.nsError().domain(), "UIImageDecodingError.unableToReadData.UIImageDecodingError.invalidData");
        EXPECT_EQ(QFile::exists(path), !deleteIfFailure);
    }
}
