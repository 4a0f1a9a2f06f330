/*
 * Checks the small value types around page loading: error codes and their two bridgings, format
 * names, hashing, identifiers and the decoding step of a result. The tests share no state and need
 * no book or archive, only values built in place. Several expected numbers and strings depend on
 * the order or spelling of the types' cases, so a change there shows up here.
 */
#include <ComicPageGeneration/ComicFormat.h>
#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageResult.h>
#include <ComicPageGeneration/PageImageVocabulary.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Error.h>

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ComicPageGeneration;

TEST(ComicPageLoadError, CarriesItsCodesAndUserInformation) {
    const ComicPageLoadError outOfBounds = ComicPageLoadError::pageIndexIsOutOfBounds(12, 10);
    const Platform::NSError modelError = outOfBounds.nsError();
    // nsError gives the case a number and a domain of its own, and names its values in the user
    // information. A case without values leaves that information empty.
    EXPECT_EQ(modelError.code(), 8);
    EXPECT_EQ(modelError.domain(), QStringLiteral("ComicPageLoadError.pageIndexIsOutOfBounds"));
    EXPECT_EQ(modelError.userInfo().value(QStringLiteral("index")).toLongLong(), 12);
    EXPECT_EQ(modelError.userInfo().value(QStringLiteral("total_pages")).toLongLong(), 10);
    EXPECT_EQ(ComicPageLoadError::unableToLoad().nsError().code(), 3);
    EXPECT_TRUE(ComicPageLoadError::unableToLoad().nsError().userInfo().isEmpty());

    // The platform's own bridging numbers the cases that carry values first.
    const Platform::NSError bridged = outOfBounds.toNSError();
    EXPECT_EQ(bridged.domain(), QStringLiteral("ComicPageGeneration.ComicPageLoadError"));
    // The same error is 8 through nsError and 6 through toNSError, where 8 stands for cancelled. A
    // code therefore means nothing without knowing which of the two made it. Adding or moving a
    // case can shift these numbers.
    EXPECT_EQ(bridged.code(), 6);
    EXPECT_EQ(ComicPageLoadError::cancelled().toNSError().code(), 8);
    EXPECT_EQ(ComicPageLoadError::unableToLoad().toNSError().code(), 9);

    EXPECT_TRUE(ComicPageLoadError::cancelled().isCancelled());
    // Only the cancelled case counts as a cancellation. One wrapped in unexpected does not, so
    // code that catches a CancellationError has to turn it into cancelled itself.
    EXPECT_FALSE(ComicPageLoadError::unexpected(std::make_exception_ptr(Platform::CancellationError())).isCancelled());
}

TEST(ComicFormat, NamesItsFormats) {
    EXPECT_EQ(ComicFormat::compressed(ComicPageExtraction::CompressedFileFormat::lzma).formatted(),
              QStringLiteral("Compressed File LZMA"));
    EXPECT_EQ(ComicFormat::rawImage().formatted(), QStringLiteral("Image"));
    EXPECT_EQ(ComicFormat::comicPack().formatted(), QStringLiteral("Comic Pack"));
    // The archive format is part of the value, so two compressed formats are equal only if that
    // matches too.
    EXPECT_NE(ComicFormat::compressed(ComicPageExtraction::CompressedFileFormat::zip),
              ComicFormat::compressed(ComicPageExtraction::CompressedFileFormat::rar));
}

// Formats and the vocabulary are keys of both kinds of hashed containers; equal values
// meet, different ones (also the same case with another archive format) stay apart.
TEST(ComicFormat, FormatsAndTheVocabularyAreHashable) {
    using ComicPageExtraction::CompressedFileFormat;
    // Nine values, all different, three of which differ only in their archive format. A comparison
    // that left that format out would merge them and give 7.
    const QList<ComicFormat> formats = {
        ComicFormat::compressed(CompressedFileFormat::rar), ComicFormat::compressed(CompressedFileFormat::zip),
        ComicFormat::compressed(CompressedFileFormat::lzma), ComicFormat::comicPack(), ComicFormat::ePUB(),
        ComicFormat::PDF(), ComicFormat::rawImage(), ComicFormat::streamed(), ComicFormat::unknown()};
    QSet<ComicFormat> qtSet(formats.cbegin(), formats.cend());
    std::unordered_set<ComicFormat> stdSet(formats.cbegin(), formats.cend());
    // Both inserts repeat a value already present, so the sizes must stay at nine. This needs
    // equal values to have equal hashes.
    qtSet.insert(ComicFormat::compressed(CompressedFileFormat::zip));
    stdSet.insert(ComicFormat::PDF());
    EXPECT_EQ(qtSet.size(), formats.size());
    EXPECT_EQ(stdSet.size(), size_t(formats.size()));
    EXPECT_TRUE(stdSet.contains(ComicFormat::compressed(CompressedFileFormat::lzma)));

    // The repeated sharpness collapses, leaving two filters; the shader below, listed twice,
    // leaves one.
    QSet<ComicPageImageFilter> filters{ComicPageImageFilter::reduceNoise, ComicPageImageFilter::sharpness,
                                       ComicPageImageFilter::sharpness};
    std::unordered_set<ComicPageImageShader> shaders{ComicPageImageShader::reduceMoire, ComicPageImageShader::reduceMoire};
    QSet<ComicPageImageTransformation> transformations{ComicPageImageTransformation::removeBorders};
    std::unordered_set<ComicPageImageTransformation> sameTransformations{ComicPageImageTransformation::removeBorders};
    QSet<ImageResult::LoadMode> modes{ImageResult::LoadMode::extraction, ImageResult::LoadMode::diskCache};
    EXPECT_EQ(filters.size(), 2);
    EXPECT_EQ(shaders.size(), 1u);
    EXPECT_EQ(transformations.size(), 1);
    EXPECT_EQ(sameTransformations.size(), 1u);
    EXPECT_TRUE(modes.contains(ImageResult::LoadMode::diskCache));
}

TEST(PageImageVocabulary, IdsAreThePrefixAndTheLocalizedName) {
    // The enumerator is wrapped in its class first, because id is a member of the class. Words are
    // joined by underscores and keep their case, as in Reduce_noise beside Reduce_Moire. As the
    // name is the localized one, these strings hold for English names.
    EXPECT_EQ(ComicPageImageFilter(ComicPageImageFilter::reduceNoise).id(), QStringLiteral("filter_Reduce_noise"));
    EXPECT_EQ(ComicPageImageFilter(ComicPageImageFilter::sharpness).id(), QStringLiteral("filter_Sharpness"));
    EXPECT_EQ(ComicPageImageShader(ComicPageImageShader::reduceMoire).id(), QStringLiteral("viewFilter_Reduce_Moire"));
    EXPECT_EQ(ComicPageImageTransformation(ComicPageImageTransformation::removeBorders).id(),
              QStringLiteral("transformation_Remove_borders"));
    EXPECT_EQ(PageImageNames::identifier(QStringLiteral("filter_"), PageImageNames::unsharpMask()),
              QStringLiteral("filter_Unsharp_mask"));

    // fromId reverses id and matches the case exactly: a small s in the second lookup finds
    // nothing and gives an empty optional.
    EXPECT_EQ(ComicPageImageFilter::fromId(QStringLiteral("filter_Sharpness")), ComicPageImageFilter::sharpness);
    EXPECT_FALSE(ComicPageImageFilter::fromId(QStringLiteral("filter_sharpness")).has_value());
    EXPECT_EQ(ComicPageImageTransformation::fromId(QStringLiteral("transformation_Remove_borders")),
              ComicPageImageTransformation::removeBorders);
}

TEST(ImageResult, DecodesOnlyWhenDecodingIsNeededAndMissing) {
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    // Both results hold the same bitmap and differ in the flag and the mode. The flag alone, and
    // not the state of the pixels, decides whether decoding is needed.
    const ImageResultPtr decoded = ImageResult::make(Platform::Image(pixels), true, ImageResult::LoadMode::diskCache);
    const ImageResultPtr encoded = ImageResult::make(Platform::Image(pixels), false, ImageResult::LoadMode::extraction);

    // Compares pointers: when the result already meets the request, or no decoding is asked for,
    // the very same object comes back and no new one is made.
    EXPECT_EQ(Platform::blockingWait(ImageResult::withDecoding(decoded, true)), decoded);
    EXPECT_EQ(Platform::blockingWait(ImageResult::withDecoding(encoded, false)), encoded);
    EXPECT_FALSE(encoded->meetsDecoding(true));

    // Only an undecoded result that must be decoded gives a new object. It keeps the load mode and
    // the pixel size, so where the page came from is still known after decoding.
    const ImageResultPtr fresh = Platform::blockingWait(ImageResult::withDecoding(encoded, true));
    EXPECT_NE(fresh, encoded);
    EXPECT_TRUE(fresh->preDecoded());
    EXPECT_EQ(fresh->mode(), ImageResult::LoadMode::extraction);
    EXPECT_EQ(fresh->image().pixelSize(), QSize(4, 4));
}
