/*
 * Checks how ImageSource reads PNG and JPEG data, whole through frame and small through
 * reducedFrame, against Qt's own reader or against sizes and colours worked out by hand. A test
 * builds encoded bytes, from a fixture, Qt's writer or libjpeg itself, hands them to
 * ImageSource::create and then looks at the size and the frames that come back. The later tests
 * also ask reducedReadCost, hasDecodableScanCount and isJpegData, which work on the encoded bytes
 * alone. The tests share helpers but no state, so they can run in any order. ASSERT guards a
 * result before it is dereferenced, while EXPECT lets the remaining checks go on.
 */
#include <Platform/ImageSource.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

using Platform::ImageSource;
namespace fixtures = Platform::Testing;

namespace {

// The largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage& actual, const QImage& expected) {
    // Both sides go to straight, 8-bit ARGB first, so pictures stored in different layouts
    // (palette, grey, 16-bit) can be compared channel by channel. The bounds of the loop come from
    // the actual picture, so the expected one must be at least as large.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// Naming the format makes Qt pick that reader. The result serves as the reference, so whatever the
// encoder lost, such as colours in a palette or detail in a JPEG, is lost on both sides and does
// not count as a difference.
QImage decodedByQt(const QByteArray& data, const char* format) {
    return QImage::fromData(data, format);
}

// A JPEG with an Exif block asking for `orientation`, put right after the start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
    // The length is given because the literal holds zero bytes, at the first of which QByteArray
    // would otherwise stop. II announces little-endian numbers, which is why the low byte of the
    // orientation is appended first.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation & 0xff);
    exif += char(orientation >> 8);
    exif += QByteArray(6, '\0'); // rest of the value and no next directory
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker, and is big-endian,
    // unlike the Exif data inside. Here the block has 24 + 2 + 6 = 32 bytes, so the length written
    // is 34.
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    segment += exif;
    // The first two bytes are the start marker, which has to stay in front; everything after it
    // follows the new segment unchanged.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

// Encodes one pattern in six pixel layouts and compares the frame with Qt's decoding of the same
// bytes, so the reader's handling of palettes, grey, alpha and 16-bit samples is covered one by
// one.
TEST(DirectDecoders, PngOfEveryLayoutGivesTheSamePixelsAsQtsReader) {
    const QImage pattern = fixtures::testPattern(QSize(37, 23), Qt::red, true);
    const QList<std::pair<const char*, QImage>> layouts{
        {"palette", pattern.convertToFormat(QImage::Format_Indexed8)},
        {"grey 8", pattern.convertToFormat(QImage::Format_Grayscale8)},
        {"grey 16", pattern.convertToFormat(QImage::Format_Grayscale16)},
        {"rgb 8", pattern.convertToFormat(QImage::Format_RGB888)},
        {"rgba 8", pattern},
        {"rgba 16", pattern.convertToFormat(QImage::Format_RGBA64)},
    };
    for (const auto& [name, image] : layouts) {
        SCOPED_TRACE(name);
        const QByteArray data = fixtures::encodeWithQt(image, "png");
        const auto source = ImageSource::create(data);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->format(), "png");
        EXPECT_EQ(source->size(), QSize(37, 23));
        const auto frame = source->frame(0);
        ASSERT_TRUE(frame);
        // 16-bit samples become 8-bit ones, rounded as Qt rounds them.
        EXPECT_LE(largestDifference(frame->image, decodedByQt(data, "png")), 1);
    }
}

// Reads an interlaced PNG written by an external tool and expects exactly the pixels of the plain
// file it was made from. Both files are lossless, so no tolerance is needed.
TEST(DirectDecoders, InterlacedPngDecodesWhole) {
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        GTEST_SKIP() << "ImageMagick's convert is not available to write the PNG";
    }
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.png"));
    const QString interlaced = folder.filePath(QStringLiteral("interlaced.png"));
    ASSERT_TRUE(fixtures::testPattern(QSize(41, 19), Qt::green, true).save(plain));
    // The PNG32 prefix makes convert write 8-bit RGBA, so it cannot choose a smaller layout that
    // suits the pixels.
    ASSERT_EQ(QProcess::execute(convert, {plain, QStringLiteral("-interlace"), QStringLiteral("PNG"),
                                          QStringLiteral("PNG32:") + interlaced}),
              0);
    QFile file(interlaced);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Byte 28 is the interlace method: 8 bytes of signature, 4 of chunk length and 4 of chunk
    // type, then the last of the 13 header bytes. Without this check the test would pass on a
    // plain PNG and prove nothing about interlacing.
    ASSERT_EQ(quint8(data.at(28)), 1) << "not interlaced";
    const auto frame = ImageSource::create(data)->frame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(largestDifference(frame->image, QImage(plain)), 0);
}

// Runs a colour and a grey picture through a whole read and a reduced one. The whole frame may
// differ from Qt's by one step per channel and must stay grey if the input was grey; the reduced
// one is judged by its size.
TEST(DirectDecoders, JpegGivesQtsPixelsAndDecodesSmallByTheDctScale) {
    const QImage pattern = fixtures::testPattern(QSize(800, 600));
    for (const QImage& image : {pattern, pattern.convertToFormat(QImage::Format_Grayscale8)}) {
        SCOPED_TRACE(image.format());
        const QByteArray data = fixtures::encodeWithQt(image, "jpeg");
        const auto source = ImageSource::create(data);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->format(), "jpeg");
        EXPECT_EQ(source->size(), QSize(800, 600));
        const auto whole = source->frame(0);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->image.isGrayscale(), image.isGrayscale());
        EXPECT_LE(largestDifference(whole->image, decodedByQt(data, "jpeg")), 1);
        // 800 × 600 fitted in 90 × 90 is 90 × 68: an eighth (100 × 75) still covers it.
        const auto small = source->reducedFrame(QSize(90, 90));
        ASSERT_TRUE(small);
        EXPECT_EQ(small->image.size(), QSize(100, 75));
        // Divided sides are rounded down, as Qt's reader rounds them.
        const QImage odd = image.copy(0, 0, 803, 601);
        // 803 / 8 and 601 / 8 leave remainders, so rounding down gives 100 × 75 where rounding up
        // would give 101 × 76.
        const auto oddSmall = ImageSource::create(fixtures::encodeWithQt(odd, "jpeg"))->reducedFrame(QSize(90, 90));
        ASSERT_TRUE(oddSmall);
        EXPECT_EQ(oddSmall->image.size(), QSize(100, 75));
        // A reduced read must leave the source usable: the whole frame can still be read from it
        // afterwards.
        EXPECT_TRUE(source->frame(0));
    }
}

TEST(DirectDecoders, TurnedJpegAndPicturesWithAColourProfileAreReadAsQtReadsThem) {
    const QImage pattern = fixtures::testPattern(QSize(64, 48));
    // Exif orientation 6: turned a quarter clockwise when shown.
    const auto turned = ImageSource::create(withExifOrientation(fixtures::encodeWithQt(pattern, "jpeg"), 6));
    ASSERT_TRUE(turned);
    // The source reports the size as shown, 48 × 64 for 64 × 48 stored pixels, and the frame has
    // to agree with it. Layout done from the size alone would otherwise not fit the picture.
    EXPECT_EQ(turned->size(), QSize(48, 64));
    const auto turnedFrame = turned->frame(0);
    ASSERT_TRUE(turnedFrame);
    EXPECT_EQ(turnedFrame->image.size(), QSize(48, 64));

    QImage profiled = pattern;
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const auto source = ImageSource::create(fixtures::encodeWithQt(profiled, format));
        ASSERT_TRUE(source);
        const auto frame = source->frame(0);
        ASSERT_TRUE(frame);
        // The profile has to arrive as the colour space of the frame; the pixels alone would not
        // tell a viewer that they are in Display P3.
        EXPECT_EQ(frame->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }
}

// Damaged data may give no frame at all or a partly read one, and both pass. What is held fixed is
// that the source can still be created from the header and that a frame, if there is one, has the
// full size.
TEST(DirectDecoders, DamagedPngAndJpegFailOrGiveWhatTheyRead) {
    const QImage pattern = fixtures::testPattern(QSize(64, 48));
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        QByteArray data = fixtures::encodeWithQt(pattern, format);
        // Scrambled image data behind an intact header.
        for (qsizetype i = data.size() / 2; i < data.size() - 2; i += 7) {
            // Exclusive or with a non-zero value changes every byte it touches. The loop stops
            // short of the last two bytes, which in a JPEG are the end marker.
            data[i] = char(data[i] ^ 0x5a);
        }
        const auto source = ImageSource::create(data);
        ASSERT_TRUE(source);
        const auto frame = source->frame(0);
        if (frame) {
            EXPECT_EQ(frame->image.size(), QSize(64, 48));
        }
    }
}

namespace {

// Reads large PNGs of the fixture's colour types whole and reduced, and compares the four
// quadrants with their known colours. The reduced read gets a tolerance of 2 instead of 1.
TEST(DirectDecoders, PngOfEveryColourTypeIsReadSmallWithItsColoursAndAverageSize) {
    for (const auto& fixture : fixtures::pngOfEveryColourType(QSize(1500, 2250))) {
        SCOPED_TRACE(fixture.name.toStdString());
        const auto source = ImageSource::create(fixture.bytes);
        ASSERT_TRUE(source);
        const auto whole = source->frame(0);
        ASSERT_TRUE(whole);
        EXPECT_EQ(fixtures::quadrantMismatch(whole->image, fixture.quadrants, 1).toStdString(), "");
        // 1500 × 2250 fitted in 224 × 336: a quarter (375 × 562) still covers it.
        const auto small = source->reducedFrame(QSize(224, 336));
        ASSERT_TRUE(small);
        // 1500 / 4 is 375 and 2250 / 4 is 562.5, rounded down to 562. An eighth would be 187 ×
        // 281, too small to cover 224 × 336.
        EXPECT_EQ(small->image.size(), QSize(375, 562));
        EXPECT_EQ(fixtures::quadrantMismatch(small->image, fixture.quadrants, 2).toStdString(), "");
    }
}

TEST(DirectDecoders, PngReadSmallAveragesItsPixelsWeightedByTheirAlpha) {
    // Columns alternate opaque white and fully transparent red: read at half size, the pixel
    // is white at half opacity, with nothing of the red that cannot be seen.
    QImage stripes(8, 8, QImage::Format_ARGB32);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) stripes.setPixel(x, y, x % 2 ? qRgba(255, 0, 0, 0) : qRgba(255, 255, 255, 255));
    }
    const auto small = ImageSource::create(fixtures::encodeWithQt(stripes, "png"))->reducedFrame(QSize(4, 4));
    ASSERT_TRUE(small);
    ASSERT_EQ(small->image.size(), QSize(4, 4));
    // Straight alpha is needed here, as premultiplied white at half opacity would read as mid
    // grey. Pixel (1, 1) comes from columns 2 and 3, one white and one transparent.
    const QColor pixel = QColor::fromRgba(small->image.convertToFormat(QImage::Format_ARGB32).pixel(1, 1));
    // Alpha averages to (255 + 0) / 2 = 127.5, rounded to 128. Green and blue stay near 255 when
    // weighted by alpha, but would fall to about 128 in a plain average. Red is 255 in both
    // columns and so could not show the difference.
    EXPECT_EQ(pixel.alpha(), 128);
    EXPECT_GE(pixel.green(), 250);
    EXPECT_GE(pixel.blue(), 250);
}

// A mid-grey JPEG of 1 or 3 components (the colour one subsampled 2 × 2, libjpeg's default),
// in one scan or progressive.
QByteArray jpegFromLibjpeg(QSize size, int components, bool progressive) {
    // The calls follow libjpeg's fixed order: error handler before create, size and input colour
    // space before jpeg_set_defaults, and the progressive script after the defaults it builds on.
    // The standard error handler ends the process on a fatal error, so there is no failure to
    // return.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(size.width()) * std::size_t(components), 128);
    // The same row of 128s is written for the full height; libjpeg advances next_scanline itself.
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    // Finishing flushes the output and sets the final buffer and length, so neither may be read
    // earlier. Destroying the compressor does not release that buffer, which belongs to the
    // caller: it is copied into the QByteArray and then freed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(length));
    std::free(buffer);
    return bytes;
}

// What a reduced read holds, inflates and expands whatever its divisor: a progressive JPEG
// all its coefficients (128 bytes a block of 8 × 8, a component's blocks rounded up to its
// sampling factors), a PNG all its rows with their filter bytes, and all its pixels at 3 bytes
// (4 with alpha).
TEST(DirectDecoders, ReducedReadCostCountsTheCoefficientsAJpegHoldsAndTheRowsAndPixelsOfAPng) {
    // 100 × 60: luma 13 × 8 blocks (14 × 8 rounded to 2 × 2), chroma 7 × 4 blocks each.
    struct JpegCase { const char* name; QByteArray bytes; qint64 held; };
    // The sum for the colour picture is (112 + 56) × 128 = 21,504 bytes. Grey has a single
    // component with nothing to round up to, so it keeps 13 × 8 blocks and 13,312 bytes. A picture
    // in one scan is decoded as it is read and holds no coefficients.
    const JpegCase jpegs[] = {
        {"one scan", jpegFromLibjpeg(QSize(100, 60), 3, false), 0},
        {"progressive", jpegFromLibjpeg(QSize(100, 60), 3, true), (14 * 8 + 2 * 7 * 4) * 128},
        {"progressive grey", jpegFromLibjpeg(QSize(100, 60), 1, true), 13 * 8 * 128},
    };
    for (const JpegCase& c : jpegs) {
        const auto cost = Platform::reducedReadCost(c.bytes);
        ASSERT_TRUE(cost) << c.name;
        EXPECT_EQ(cost->heldBytes, c.held) << c.name;
        EXPECT_EQ(cost->inflatedBytes, 0) << c.name;
        EXPECT_EQ(cost->expandedBytes, 0) << c.name;
    }

    // Bits per pixel as stored decide the length of a row to inflate; alpha decides between 3 and
    // 4 bytes per expanded pixel, whatever the stored depth.
    struct PngLayout { int bitsPerPixel; bool alpha; };
    const std::map<QString, PngLayout> layouts = {
        {QStringLiteral("palette 1-bit"), {1, false}}, {QStringLiteral("palette 2-bit"), {2, false}},
        {QStringLiteral("palette 4-bit"), {4, false}}, {QStringLiteral("palette 8-bit"), {8, false}},
        {QStringLiteral("grey 2-bit"), {2, false}}, {QStringLiteral("grey 8-bit"), {8, false}},
        {QStringLiteral("grey and alpha 8-bit"), {16, true}}, {QStringLiteral("RGB 8-bit"), {24, false}},
        {QStringLiteral("RGBA 8-bit"), {32, true}}, {QStringLiteral("RGB 16-bit"), {48, false}},
        {QStringLiteral("RGBA 16-bit"), {64, true}}};
    for (const auto& fixture : fixtures::pngOfEveryColourType(QSize(30, 20))) {
        SCOPED_TRACE(fixture.name.toStdString());
        // The fixtures are matched by name, so one added without an entry in the table stops the
        // test here instead of throwing from at().
        ASSERT_EQ(layouts.count(fixture.name), 1u);
        const PngLayout layout = layouts.at(fixture.name);
        const auto cost = Platform::reducedReadCost(fixture.bytes);
        ASSERT_TRUE(cost);
        // Rows are padded to whole bytes and begin with a filter byte. At 1 bit, 30 pixels take
        // (30 + 7) / 8 = 4 bytes, plus 1, so 20 rows make 100; at 24 bits a row is 91 bytes and
        // the total 1,820.
        EXPECT_EQ(cost->inflatedBytes, 20 * (1 + (30 * layout.bitsPerPixel + 7) / 8));
        EXPECT_EQ(cost->expandedBytes, 30 * 20 * (layout.alpha ? 4 : 3));
        EXPECT_EQ(cost->heldBytes, 0);
    }

    // There is no cost for a format other than these two, nor for a PNG signature with no valid
    // header behind it.
    EXPECT_FALSE(Platform::reducedReadCost(fixtures::encodeWithQt(fixtures::testPattern(QSize(8, 8)), "bmp")));
    EXPECT_FALSE(Platform::reducedReadCost(QByteArray("\x89PNG\r\n\x1a\n not a header")));
}

// Each scan of a JPEG passes over the whole picture, however small it is read and however few
// bytes the scan takes: past the most scans any decoder reads, a JPEG is refused by libjpeg's
// decoder and by Qt's (which reads a turned one), whole and reduced alike, before decoding.
TEST(DirectDecoders, JpegOfMoreScansThanAnyEncoderWritesIsRefusedWholeAndReduced) {
    // The cases below are built around this limit, at 24 and 25 scans. A change of the limit has
    // to be followed by new repeat counts.
    ASSERT_EQ(ImageSource::maximumScanCount, 24);
    const QByteArray progressive = jpegFromLibjpeg(QSize(96, 64), 3, true); // 10 scans
    const QByteArray grey = jpegFromLibjpeg(QSize(96, 64), 1, true);       // 6 scans
    struct Case { const char* name; QByteArray bytes; bool read; };
    // The repeats add to the scans already there: 10 + 14 = 24 is still read, while 10 + 15 and 6
    // + 19 both make 25 and are refused. The grey case shows that the total counts, not the number
    // of repeats or components.
    const Case cases[] = {
        {"one scan", jpegFromLibjpeg(QSize(96, 64), 3, false), true},
        {"progressive, 10 scans", progressive, true},
        {"progressive, 24 scans", fixtures::withLastScanRepeated(progressive, 14), true},
        {"progressive, 25 scans", fixtures::withLastScanRepeated(progressive, 15), false},
        {"progressive grey, 25 scans", fixtures::withLastScanRepeated(grey, 19), false},
        {"progressive, 3,000 scans", fixtures::withLastScanRepeated(progressive, 2990), false},
    };
    for (const Case& c : cases) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (turned ? ", turned" : ""));
            const QByteArray bytes = turned ? withExifOrientation(c.bytes, 6) : c.bytes;
            EXPECT_EQ(Platform::hasDecodableScanCount(bytes), c.read);
            const auto source = ImageSource::create(bytes);
            // A refused picture still gives a source with its size, since that needs the header
            // alone; the refusal shows when a frame is asked for.
            ASSERT_TRUE(source);
            const QSize shown = turned ? QSize(64, 96) : QSize(96, 64);
            EXPECT_EQ(source->size(), shown);
            const auto whole = source->frame(0);
            const auto reduced = source->reducedFrame(shown / 4);
            ASSERT_EQ(whole.has_value(), c.read);
            ASSERT_EQ(reduced.has_value(), c.read);
            // A refused picture has no frames to look into, so the checks below would dereference
            // empty results.
            if (!c.read) continue;
            EXPECT_EQ(whole->image.size(), shown);
            // Qt's reader reads a turned one whole.
            EXPECT_EQ(reduced->image.size(), turned ? shown : shown / 4);
            // The picture is one even grey, so its middle is 128 at any size and either way up.
            // This catches a frame of the right size that was not filled in.
            for (const QImage& image : {whole->image, reduced->image}) {
                const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
                EXPECT_NEAR(middle.red(), 128, 2);
                EXPECT_NEAR(middle.green(), 128, 2);
                EXPECT_NEAR(middle.blue(), 128, 2);
            }
        }
    }
    // Data that is not a JPEG passes, so the question can be put to a picture of another format
    // without turning it away.
    EXPECT_TRUE(Platform::hasDecodableScanCount(fixtures::encodeWithQt(fixtures::testPattern(QSize(8, 8)), "png")));
}

// libjpeg steps over stray and fill bytes on its way to a marker: the scans behind them are
// counted and the picture is read as libjpeg reads it, however the bytes hide the markers.
TEST(DirectDecoders, JpegScansBehindBytesBetweenMarkersAreCountedAsLibjpegReadsThem) {
    const QByteArray progressive = jpegFromLibjpeg(QSize(96, 64), 3, true);
    const QByteArray manyScans = fixtures::withLastScanRepeated(progressive, 1990);
    const QList<fixtures::NamedJpeg> readable = fixtures::withBytesBetweenMarkers(progressive);
    const QList<fixtures::NamedJpeg> refused = fixtures::withBytesBetweenMarkers(manyScans);
    // The two lists are read in step, so entry i must be the same arrangement of bytes in both:
    // once around 10 scans, which must be read, and once around 10 + 1,990 = 2,000, which must be
    // refused.
    ASSERT_EQ(readable.size(), refused.size());
    for (qsizetype i = 0; i < readable.size(); ++i) {
        SCOPED_TRACE(readable[i].name.toStdString());
        // The extra bytes must not hide that this is a JPEG. If they did, the data could be
        // handled as another format and the scan limit would not apply to it.
        EXPECT_TRUE(Platform::isJpegData(refused[i].bytes));
        EXPECT_FALSE(Platform::hasDecodableScanCount(refused[i].bytes));
        const auto hidden = ImageSource::create(refused[i].bytes);
        ASSERT_TRUE(hidden);
        EXPECT_EQ(hidden->format(), "jpeg");
        EXPECT_FALSE(hidden->frame(0));
        EXPECT_FALSE(hidden->reducedFrame(QSize(24, 16)));

        EXPECT_TRUE(Platform::hasDecodableScanCount(readable[i].bytes));
        const auto source = ImageSource::create(readable[i].bytes);
        ASSERT_TRUE(source);
        const auto whole = source->frame(0);
        const auto reduced = source->reducedFrame(QSize(24, 16));
        ASSERT_TRUE(whole && reduced);
        EXPECT_EQ(whole->image.size(), QSize(96, 64));
        EXPECT_EQ(reduced->image.size(), QSize(24, 16));
        EXPECT_NEAR(whole->image.pixelColor(48, 32).red(), 128, 2);
    }
    // An end marker in front of the start marker does not make a JPEG, even though both markers
    // are present.
    EXPECT_FALSE(Platform::isJpegData(QByteArray("\xff\xd9\xff\xd8")));
}

} // namespace
