/*
 * Checks the path from a thumbnail type to a finished thumbnail or an error. The first tests fix
 * what each type and category answers: box size, blur filter, file name prefix, fallback and the
 * size limit between categories. The generator tests then draw from images built in memory and
 * from files, and compare pixel sizes, sharpness and error codes. The last test builds errors
 * directly, without a generator, to check their codes and causes.
 */
#include <ComicPageGeneration/ImageThumbnailGenerator.h>
#include <ComicPageGeneration/ThumbnailGenerationErrors.h>
#include <ComicPageGeneration/ThumbnailType.h>

#include "GeneratorTesting.h"

#include <Platform/Concurrency/BlockingWait.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ComicPageGeneration;

namespace {

// The answers expected of one type. `fallback` is empty for the library types, while a poster type
// falls back to the library type of the same blur radius. `description` also labels the failures
// of its row.
struct TypeCase {
    ThumbnailType type;
    double boxSize;
    ThumbnailCategory category;
    bool blurs;
    QString prefix;
    std::optional<ThumbnailType> fallback;
    QString description;
};

// The sum of squared differences between horizontal neighbours: how sharp the edges are.
double edgeEnergy(const QImage& image) {
    double energy = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1; x < image.width(); ++x) {
            const int d = qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y));
            // Squaring makes a hard edge outweigh a soft one of the same height: one step of 255
            // adds 65,025, but ten steps of about 25 add only some 6,500.
            energy += d * d;
        }
    }
    return energy;
}

// Vertical stripes 8 pixels wide, starting with black: columns 0 to 7 are black, 8 to 15 white.
// They must be vertical, because edgeEnergy compares horizontal neighbours only.
QImage stripes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        for (int y = 0; y < size.height(); ++y) {
            image.setPixel(x, y, (x / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

TEST(ThumbnailType, MembersOfEachKind) {
    const TypeCase cases[] = {
        {ThumbnailType::library(), 500, ThumbnailCategory::library, false, QString(), std::nullopt, QStringLiteral("library")},
        {ThumbnailType::poster(), 1000, ThumbnailCategory::poster, false, QStringLiteral("poster_"), ThumbnailType::library(),
         QStringLiteral("poster")},
        {ThumbnailType::libraryBlur(10), 500, ThumbnailCategory::library, true, QStringLiteral("blur_10.0_"), std::nullopt,
         QStringLiteral("library blur with radius 10.0")},
        {ThumbnailType::posterBlur(30), 1000, ThumbnailCategory::poster, true, QStringLiteral("poster_blur_30.0_"),
         ThumbnailType::libraryBlur(30), QStringLiteral("poster blur with radius 30.0")},
        {ThumbnailType::posterBlur(2.5), 1000, ThumbnailCategory::poster, true, QStringLiteral("poster_blur_2.5_"),
         ThumbnailType::libraryBlur(2.5), QStringLiteral("poster blur with radius 2.5")},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(c.type.boxSize(), c.boxSize);
        EXPECT_EQ(c.type.thumbnailCategory(), c.category);
        const auto filter = c.type.filter();
        EXPECT_EQ(filter != nullptr, c.blurs);
        // A type without blur has a null filter. The check above has already compared that with
        // the table, so skipping the block hides nothing.
        if (filter) {
            EXPECT_EQ(filter->name(), QStringLiteral("CIGaussianBlur"));
            EXPECT_EQ(filter->valueForKey(Platform::kCIInputRadiusKey).toDouble(), c.type.radius());
            EXPECT_NE(filter, c.type.filter()); // a new one on every read
        }
        EXPECT_EQ(c.type.fileNamePrefix(), c.prefix);
        EXPECT_EQ(c.type.fallbackSize(), c.fallback);
        EXPECT_EQ(c.type.debugDescription(), c.description);
    }
    EXPECT_EQ(ThumbnailType::libraryBlur(10), ThumbnailType::libraryBlur(10.0));
    // Kind and radius both take part in equality: the same radius on another kind differs, and so
    // does the same kind with another radius.
    EXPECT_NE(ThumbnailType::libraryBlur(10), ThumbnailType::posterBlur(10));
    EXPECT_NE(ThumbnailType::libraryBlur(10), ThumbnailType::libraryBlur(30));
    // Whole numbers get a trailing ".0", as in the prefixes above, but a number written with an
    // exponent does not.
    EXPECT_EQ(detail::doubleDescription(1e16), QStringLiteral("1e+16"));
    EXPECT_EQ(detail::doubleDescription(100000), QStringLiteral("100000.0"));

    const QList<ThumbnailType> official{ThumbnailType::library(), ThumbnailType::poster(), ThumbnailType::libraryBlur(10),
                                        ThumbnailType::posterBlur(10), ThumbnailType::libraryBlur(30), ThumbnailType::posterBlur(30),
                                        ThumbnailType::libraryBlur(90), ThumbnailType::posterBlur(90)};
    // List equality compares element by element, so the order of the official types is checked
    // too.
    EXPECT_EQ(ThumbnailType::allOfficialThumbnailTypes(), official);
}

TEST(ThumbnailCategory, ChoosesBySizeAndMapsEffects) {
    // The longer side decides, and 425 itself still belongs to the library category: 425 passes as
    // library, 425.5 is already poster.
    EXPECT_EQ(ThumbnailCategory::bestFor(QSizeF(425, 300)), ThumbnailCategory::library);
    EXPECT_EQ(ThumbnailCategory::bestFor(QSizeF(300, 425.5)), ThumbnailCategory::poster);
    // Only the size of a rectangle counts, not its position: the width of 426 makes this a poster.
    EXPECT_EQ(ThumbnailCategory::bestFor(QRectF(10, 10, 426, 20)), ThumbnailCategory::poster);
    // bestFor also accepts an object that offers rect(), so a local struct is enough and no real
    // view is needed.
    struct View {
        QRect bounds;
        QRect rect() const { return bounds; }
    };
    EXPECT_EQ(ThumbnailCategory::bestFor(View{QRect(0, 0, 100, 425)}), ThumbnailCategory::library);
    EXPECT_EQ(ThumbnailCategory::bestFor(View{QRect(0, 0, 100, 426)}), ThumbnailCategory::poster);
    EXPECT_EQ(ThumbnailCategory(ThumbnailCategory::library).thumbnailType(ThumbnailCategory::Effect::none()), ThumbnailType::library());
    EXPECT_EQ(ThumbnailCategory(ThumbnailCategory::poster).thumbnailType(ThumbnailCategory::Effect::blur(BlurStyle::hard)),
              ThumbnailType::posterBlur(90));
    EXPECT_EQ(BlurStyle::fromRawValue(30), BlurStyle(BlurStyle::regular));
    // A raw value must match a style exactly; 30.5 is not rounded to the regular style's 30.
    EXPECT_EQ(BlurStyle::fromRawValue(30.5), std::nullopt);
}

TEST(ImageThumbnailGenerator, FitsTheLongerSideIntoTheBox) {
    struct Case { QSize source; ThumbnailType type; QSize expected; };
    // Both sides are multiplied by the box size over the longer side, then rounded to whole
    // pixels. For 2500 × 3800 in the library box, 2500 × 500 / 3800 = 328.9 gives 329.
    const Case cases[] = {
        {QSize(200, 100), ThumbnailType::library(), QSize(500, 250)},   // enlarged
        {QSize(1000, 3000), ThumbnailType::poster(), QSize(333, 1000)}, // 333.33 rounds down
        {QSize(300, 300), ThumbnailType::library(), QSize(500, 500)},
        {QSize(2500, 3800), ThumbnailType::library(), QSize(329, 500)},
    };
    const ImageThumbnailGenerator generator;
    for (const Case& c : cases) {
        QImage source(c.source, QImage::Format_RGB32);
        source.fill(Qt::green);
        const Platform::Image thumbnail = Platform::blockingWait(generator.thumbnail(Platform::Image(source), c.type));
        EXPECT_EQ(thumbnail.pixelSize(), c.expected);
        EXPECT_EQ(thumbnail.scale(), 1.0);
    }
    // Points, not pixels, are fitted: a 2x image of 100 x 50 points is a 500 x 250 thumbnail.
    QImage retina(QSize(200, 100), QImage::Format_RGB32);
    retina.fill(Qt::red);
    EXPECT_EQ(Platform::blockingWait(generator.thumbnail(Platform::Image(retina, 2.0), ThumbnailType::library())).pixelSize(),
              QSize(500, 250));
}

TEST(ImageThumbnailGenerator, BlurKeepsTheSizeAndSoftensEdges) {
    const ImageThumbnailGenerator generator;
    // The source already has the size of the library box, so the plain thumbnail needs no scaling
    // and the loss of sharpness measured below comes from the blur.
    const Platform::Image source(stripes(QSize(500, 500)));
    const Platform::Image plain = Platform::blockingWait(generator.thumbnail(source, ThumbnailType::library()));
    const Platform::Image blurred = Platform::blockingWait(generator.thumbnail(source, ThumbnailType::libraryBlur(10)));
    // A Gaussian blur spreads colour past the borders of its input, so the result has to be cut
    // back to the size of the plain thumbnail.
    EXPECT_EQ(blurred.pixelSize(), plain.pixelSize());
    EXPECT_EQ(blurred.scale(), 1.0);
    EXPECT_LT(edgeEnergy(blurred.image()), edgeEnergy(plain.image()) / 10);
}

TEST(ImageThumbnailGenerator, FailuresAreErrorsWithTheirCodes) {
    QTemporaryDir folder;
    const ImageThumbnailGenerator generator;
    const QString missing = folder.filePath(QStringLiteral("missing.jpg"));
    try {
        Platform::blockingWait(generator.thumbnailFromImage(CoreFileSystem::Path::fromFilePath(missing), ThumbnailType::library()));
        ADD_FAILURE() << "a missing file made a thumbnail";
    } catch (const ImageThumbnailGeneratorError& error) {
        EXPECT_EQ(error.errorCase(), ImageThumbnailGeneratorError::Case::unableToReadImageData);
        EXPECT_EQ(error.transformableErrorCode(), 4); // the model error's code is the read error's, innermost
        EXPECT_EQ(error.nsError().userInfo().value(QStringLiteral("path")).toString(), missing);
    }
    const QString text = folder.filePath(QStringLiteral("text.jpg"));
    ComicPageGeneration::Testing::writeBytes(text, "not an image at all");
    // Takes the pending result by value and moves it into the wait, so each call consumes its own.
    // The error's case and its code are both compared.
    const auto expectCase = [](auto async, ImageThumbnailGeneratorError::Case expected, qint64 code) {
        try {
            Platform::blockingWait(std::move(async));
            ADD_FAILURE() << "made a thumbnail";
        } catch (const ImageThumbnailGeneratorError& error) {
            EXPECT_EQ(error.errorCase(), expected);
            EXPECT_EQ(error.nsError().code(), code);
        }
    };
    // This file exists and can be read, so the failure comes from decoding, unlike that of the
    // missing file above.
    expectCase(generator.thumbnailFromImage(CoreFileSystem::Path::fromFilePath(text), ThumbnailType::poster()),
               ImageThumbnailGeneratorError::Case::unableToGetImageFromData, 3);
    expectCase(generator.thumbnailFromImage(QByteArray("\x89PNG broken"), ThumbnailType::poster()),
               ImageThumbnailGeneratorError::Case::unableToGetImageFromData, 3);
    // An image without area has no thumbnail (and no division by zero).
    expectCase(generator.thumbnail(Platform::Image(), ThumbnailType::library()),
               ImageThumbnailGeneratorError::Case::unableToGenerateImageFromContext, 1);
    // QImage gives a null image when one side is 0, so a height of 40 does not help.
    expectCase(generator.thumbnail(Platform::Image(QImage(QSize(0, 40), QImage::Format_RGB32)), ThumbnailType::library()),
               ImageThumbnailGeneratorError::Case::unableToGenerateImageFromContext, 1);

    // A real file gives its thumbnail.
    const QString page = folder.filePath(QStringLiteral("page.jpg"));
    // 60 × 90 is enlarged by 500 / 90, which makes the width 333.3 and so 333 pixels.
    ComicPageGeneration::Testing::writeBytes(page, ComicPageGeneration::Testing::jpegPage(Qt::blue, QSize(60, 90)));
    EXPECT_EQ(Platform::blockingWait(generator.thumbnailFromImage(CoreFileSystem::Path::fromFilePath(page), ThumbnailType::library()))
                  .pixelSize(),
              QSize(333, 500));
}

TEST(ThumbnailGenerationErrors, CodesAndUnderlyingErrors) {
    const auto generation = ComicThumbnailGenerationError::unableToWriteThumbnailToDisk(QStringLiteral("/tmp/x"));
    EXPECT_EQ(generation.nsError().code(), 3);
    EXPECT_EQ(generation.nsError().domain(), QStringLiteral("ComicThumbnailGenerationError.unableToWriteThumbnailToDisk"));
    EXPECT_EQ(generation.nsError().userInfo().value(QStringLiteral("path")).toString(), QStringLiteral("/tmp/x"));
    // The two conversions number the same error differently: nsError gives 3 for this case,
    // toNSError gives 0.
    EXPECT_EQ(generation.toNSError().code(), 0);
    EXPECT_EQ(ComicThumbnailGenerationError::unexpectedError().toNSError().code(), 6);
    // Only the read failure names its cause.
    const auto cause = std::make_exception_ptr(ImageThumbnailGeneratorError::unableToGetImageFromData());
    // This case was given the same cause, yet it reports none.
    EXPECT_EQ(ImageThumbnailGeneratorError::unexpected(cause).transformableUnderlyingError(), nullptr);
    EXPECT_NE(ImageThumbnailGeneratorError::unableToReadImageData(QStringLiteral("/x"), cause).transformableUnderlyingError(), nullptr);
    // The comic error does pass on the cause of a failed generation.
    EXPECT_NE(ComicThumbnailGenerationError::unableToGenerateThumbnail(cause).transformableUnderlyingError(), nullptr);
}
