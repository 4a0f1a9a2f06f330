/*
 * Pins down how MIME types, raw values and file names are turned into formats, mostly as tables of
 * input and expected result. The tables show how strict each lookup is: where case, spaces or
 * parameters are tolerated and where they lead to no format. The JPEG XL test fixes the system
 * version, since the image formats on offer change with it.
 */
#include <ComicFileFormats/ComicFileMimeType.h>
#include <ComicFileFormats/ComicPageImageSupportedExtension.h>
#include <ComicFileFormats/FileExtension.h>

#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

using namespace ComicFileFormats;
using Platform::SystemVersion;

namespace {

// Turns the list into plain strings, so that a test can compare it with literals, order included.
QStringList rawValues(const QList<ComicPageImageSupportedExtension>& list) {
    QStringList values;
    for (const auto& extension : list) {
        values << extension.rawValue();
    }
    return values;
}

} // namespace

TEST(ComicFileMimeType, InfersTheComicExtensionOfAMimeType) {
    struct Case {
        const char* mimeType;
        std::optional<QString> expected;
    };
    // Parameters after a semicolon and surrounding spaces are ignored. Case is not folded and a
    // leading tab is not trimmed, so both of those inputs give no extension, just like a type that
    // names no comic format.
    const Case cases[] = {
        {"application/vnd.comicbook+zip", "cbz"},
        {"application/vnd.comicbook+zip; charset=binary", "cbz"},
        {"  application/vnd.comicbook+zip  ", "cbz"},
        {"application/x-7z-compressed", "7z"},
        {"application/epub+zip", "epub"},
        {"application/x-cbr", "cbr"},
        {"application/octet-stream", std::nullopt},
        {"APPLICATION/PDF", std::nullopt},
        {"\tapplication/pdf", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComicFileMimeType::inferredFileExtension(QString::fromLatin1(c.mimeType)), c.expected)
            << c.mimeType;
    }
    EXPECT_EQ(ComicFileMimeType::fromRawValue("application/vnd.rar"), ComicFileMimeType::vndRAR);
    EXPECT_EQ(ComicFileMimeType(ComicFileMimeType::xRARCompressed).fileExtension(), "rar");
}

TEST(ComicPageImageSupportedExtension, AcceptsNetpbmButDoesNotListIt) {
    EXPECT_EQ(ComicPageImageSupportedExtension::fromRawValue("pbm"), ComicPageImageSupportedExtension::PBM);
    EXPECT_EQ(ComicPageImageSupportedExtension::fromRawValue("JPG"), std::nullopt);
    EXPECT_EQ(ComicPageImageSupportedExtension::fromRawValue("heic"), ComicPageImageSupportedExtension::heic);
    // A raw value can therefore be valid and still be missing from allCases, so the list cannot
    // serve as a test of what fromRawValue accepts.
    EXPECT_FALSE(rawValues(ComicPageImageSupportedExtension::allCases()).contains("pbm"));
    // JPG and JPEG are separate cases and each header keeps its own spelling; JPG is not folded
    // into image/jpeg.
    EXPECT_EQ(ComicPageImageSupportedExtension(ComicPageImageSupportedExtension::JPG).acceptHeader(), "image/jpg");
    EXPECT_EQ(ComicPageImageSupportedExtension(ComicPageImageSupportedExtension::JPEG).acceptHeader(), "image/jpeg");
}

TEST(ComicPageImageSupportedExtension, JpegXLCountsFromSystemVersion17) {
    {
        // The inner scope ends this override before the one for 16.4 is made, so the two do not
        // overlap.
        SystemVersion::Override version({17, 0});
        EXPECT_EQ(ComicPageImageSupportedExtension::fromRawValue("jxl"), ComicPageImageSupportedExtension::JXL);
        EXPECT_EQ(rawValues(ComicPageImageSupportedExtension::allCases()),
                  QStringList({"jpg", "jpeg", "jpe", "jfif", "jfi", "jif", "jxl", "png", "gif", "bmp",
                               "dib", "tiff", "tif", "webp", "avif", "heic"}));
        // The same 16 formats as in allCases, reordered: jxl, heic, avif and webp move to the
        // front and the other 12 keep their relative order.
        EXPECT_EQ(rawValues(ComicPageImageSupportedExtension::defaultPreferredFormats()),
                  QStringList({"jxl", "heic", "avif", "webp", "jpg", "jpeg", "jpe", "jfif", "jfi", "jif",
                               "png", "gif", "bmp", "dib", "tiff", "tif"}));
    }
    SystemVersion::Override version({16, 4});
    EXPECT_EQ(ComicPageImageSupportedExtension::fromRawValue("jxl"), std::nullopt);
    // The 16 formats less jxl leave 15, and heic moves up to first place in the preferred order.
    EXPECT_EQ(ComicPageImageSupportedExtension::allCases().size(), 15);
    EXPECT_EQ(rawValues(ComicPageImageSupportedExtension::defaultPreferredFormats()).first(), "heic");
}

TEST(FileExtension, ClassifiesNamesAndExtensions) {
    struct Case {
        FileExtension actual;
        FileExtension expected;
    };
    // A file name's extension is matched without regard to case, and one that names no format is
    // kept in lower case: TXT becomes txt. A bare extension also matches CBZ in upper case, but
    // PNG stays unknown there and keeps its spelling.
    const Case cases[] = {
        {FileExtension::fromFileName("Issue 1.CBR"), FileExtension::comic(ComicExtension::CBR)},
        {FileExtension::fromFileName("page.PNG"), FileExtension::rawImage(ComicPageImageSupportedExtension::PNG)},
        {FileExtension::fromFileName("README"), FileExtension::unknown("")},
        {FileExtension::fromFileName("notes.TXT"), FileExtension::unknown("txt")},
        {FileExtension::fromFileExtension("PNG"), FileExtension::unknown("PNG")},
        {FileExtension::fromFileExtension("CBZ"), FileExtension::comic(ComicExtension::CBZ)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.actual == c.expected) << c.actual.formatted().toStdString();
    }
    EXPECT_TRUE(FileExtension::fromFileName("a.webp").isKnownFormat());
    // The answer depends on the case held, not on the text: unknown stays unknown even when its
    // text spells an image format.
    EXPECT_FALSE(FileExtension::unknown("PNG").isKnownFormat());
    EXPECT_EQ(FileExtension::unknown("PNG").formatted(), "PNG");
    EXPECT_EQ(FileExtension::comic(ComicExtension::sevenZ).formatted(), "7z");
}
