/*
 * Follows pages and thumbnails through the provider's memory and disk caches. Each test gets a
 * temporary folder, a generator that counts its loads and a provider built over both. Where an
 * image came from is read off two signs, the load mode recorded on the result and the generator's
 * count, so a page served from a cache must leave the count alone. Requests run as main actor
 * tasks and are waited for one at a time, which keeps the counts exact.
 */
#include "ProviderTesting.h"

#include <ComicPageGeneration/ComicPageLoadError.h>

#include <FileSystem/SecureFileManager.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;
using Platform::Testing::eventually;

namespace {

struct ProviderCache : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<FakeGenerator> generator = std::make_shared<FakeGenerator>();
    // Must stay below the folder and the generator, because members are initialised in the order
    // of their declaration and make() uses both.
    std::shared_ptr<ComicPageImageProvider> provider = make();

    // Another call builds a new provider over the same folder and generator, so files on disk and
    // the load count carry over while the memory cache starts afresh.
    std::shared_ptr<ComicPageImageProvider> make(std::shared_ptr<ComicPageImageFilterManager> manager = nullptr) {
        return ComicPageImageProvider::make(generator, CoreFileSystem::Path::fromFolderPath(folder.path()), std::move(manager),
                                            CoreFileSystem::SecureFileManager::default_());
    }
    ImageResultPtr load(qint64 index, bool cacheResult = true) {
        return Platform::blockingWait(requestPage(provider, index, std::nullopt, cacheResult));
    }
    QString file(const char* cache, qint64 index) const {
        return folder.filePath(QString::fromLatin1(cache) + QLatin1Char('/') + QString::number(index));
    }
};

// The format is named because the cache files have no extension to tell it. A file that does not
// decode gives a null image, whose size then fails the comparison.
QImage decodedFile(const QString& path) {
    return QImage(path, "JPEG");
}

} // namespace

TEST_F(ProviderCache, PagesComeFromMemoryThenFromDiskAfterAMemoryWarning) {
    EXPECT_EQ(load(3)->mode(), ImageResult::LoadMode::extraction);
    EXPECT_EQ(load(3)->mode(), ImageResult::LoadMode::memoryCache);
    // Only the index names the file, inside the caller's folder.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("page_cache"))).entryList(QDir::Files), QStringList{QStringLiteral("3")});
    EXPECT_EQ(decodedFile(file("page_cache", 3)).size(), QSize(60, 90));

    ComicPageImageProvider::didReceiveMemoryWarning();
    // The warning is a static call that names no provider and need not have taken effect when it
    // returns, so the test waits for the count to fall.
    ASSERT_TRUE(eventually([&] { return provider->cachedPageCount() == 0; }));
    const ImageResultPtr fromDisk = load(3);
    EXPECT_EQ(fromDisk->mode(), ImageResult::LoadMode::diskCache);
    EXPECT_TRUE(fromDisk->preDecoded());
    // Three requests were answered with one extraction; the other two came from memory and from
    // disk.
    EXPECT_EQ(generator->loads, 1);

    // The warning keeps no provider alive, and one gone is no harm.
    std::weak_ptr<ComicPageImageProvider> weak = provider;
    provider.reset();
    // The last reference may go with a finished task's captures, just after its answer.
    EXPECT_TRUE(eventually([&] { return weak.expired(); }));
    ComicPageImageProvider::didReceiveMemoryWarning();
    // Runs whatever the warning has queued while the test is still going, so a job that touched
    // the provider now gone would show up here.
    settle();
}

TEST_F(ProviderCache, ACorruptCacheFileIsRemovedAndThePageLoadedAgain) {
    QDir(folder.path()).mkpath(QStringLiteral("page_cache"));
    QFile broken(file("page_cache", 3));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The content starts like a JPEG and then breaks off, so the file exists but cannot be
    // decoded.
    broken.write("\xFF\xD8\xFF half a JPEG");
    broken.close();

    const ImageResultPtr page = load(3);
    // The failed decode must not reach the caller: the request falls back to the generator and
    // reports an extraction.
    EXPECT_EQ(page->mode(), ImageResult::LoadMode::extraction);
    EXPECT_EQ(generator->loads, 1);
    // The broken file was replaced by the page itself.
    EXPECT_EQ(decodedFile(file("page_cache", 3)).size(), QSize(60, 90));
}

TEST_F(ProviderCache, MemoryKeepsTheMostRecentPages) {
    for (qint64 index = 1; index <= 11; ++index) {
        load(index);
    }
    EXPECT_EQ(provider->cachedPageCount(), 11u); // ten entries take an eleventh without trimming
    load(12);
    EXPECT_EQ(provider->cachedPageCount(), 10u); // trimmed to the nine newest, then one added
    // Adding page 12 first cuts the eleven entries down to pages 3 to 11, so 1 and 2 are the ones
    // gone and 3 is the oldest still held.
    EXPECT_EQ(provider->inMemoryCachedPage(1), nullptr);
    EXPECT_EQ(provider->inMemoryCachedPage(2), nullptr);
    EXPECT_NE(provider->inMemoryCachedPage(3), nullptr);
}

TEST_F(ProviderCache, WithoutCachingNothingIsStoredOrRead) {
    load(5, false);
    EXPECT_EQ(provider->cachedPageCount(), 0u);
    EXPECT_FALSE(QFile::exists(file("page_cache", 5)));

    load(6);
    provider->setCacheEnabled(false);
    // Page 6 is in memory at this point, so an extraction shows that the switch stops reading as
    // well as storing.
    EXPECT_EQ(load(6)->mode(), ImageResult::LoadMode::extraction);
    EXPECT_FALSE(provider->cacheExistsForPage(6));
    EXPECT_EQ(provider->cachedPageCount(), 1u); // kept, not read
    // One load for page 5 and two for page 6, since neither cache was consulted the second time.
    EXPECT_EQ(generator->loads, 3);
}

TEST_F(ProviderCache, AChangedFilterPipelineDropsTheMemoryEntry) {
    const auto manager = std::make_shared<ComicPageImageFilterManager>();
    // Replaces the fixture's provider, which has no filter manager, with one whose pipeline the
    // test can change after a page has been stored.
    provider = make(manager);
    load(3);
    ASSERT_NE(provider->inMemoryCachedPage(3), nullptr);
    // The stored page records no filters, so from here on it no longer matches the pipeline.
    manager->turn(ComicPageImageFilterManager::FilterState::on, ComicPageImageFilter::sharpness);
    EXPECT_TRUE(provider->cacheExistsForPage(3)); // from the disk file now
    EXPECT_EQ(provider->cachedPageCount(), 0u);
    // The disk page is filtered before it is answered; the file stays unfiltered.
    const ImageResultPtr filtered = load(3);
    EXPECT_EQ(filtered->mode(), ImageResult::LoadMode::diskCache);
    EXPECT_EQ(filtered->filters(), QList<ComicPageImageFilter>{ComicPageImageFilter::sharpness});
    // Applying the new filter needed no second extraction, because the unfiltered page on disk was
    // enough.
    EXPECT_EQ(generator->loads, 1);
}

TEST_F(ProviderCache, ThumbnailsAreCachedOncePerIndexWhateverTheType) {
    const ImageResultPtr library = Platform::blockingWait(requestThumbnail(provider, 2, ThumbnailType::library()));
    // The 60 × 90 page is scaled to a height of 500, and 60 × 500 / 90 = 333.3 gives the width of
    // 333.
    EXPECT_EQ(library->image().pixelSize(), QSize(333, 500));
    EXPECT_EQ(decodedFile(file("thumbnail_cache", 2)).size(), QSize(333, 500));
    EXPECT_EQ(provider->cachedPageCount(), 0u); // the page was only borrowed

    provider->resetCaches();
    const ImageResultPtr poster = Platform::blockingWait(requestThumbnail(provider, 2, ThumbnailType::poster()));
    // The reset leaves the thumbnail file in place. As the file is named by index alone, the
    // poster request is answered with what the library request stored.
    EXPECT_EQ(poster->mode(), ImageResult::LoadMode::diskCache);
    EXPECT_EQ(poster->image().pixelSize(), QSize(333, 500));
    EXPECT_EQ(generator->loads, 1);
}

TEST_F(ProviderCache, AThumbnailIsMadeFromTheCachedPage) {
    load(7);
    const ImageResultPtr thumbnail = Platform::blockingWait(requestThumbnail(provider, 7, ThumbnailType::library()));
    EXPECT_EQ(thumbnail->image().pixelSize(), QSize(333, 500));
    // The count stays at the one load made for the page itself, so the thumbnail did not go back
    // to the generator.
    EXPECT_EQ(generator->loads, 1);
}

TEST_F(ProviderCache, ErrorsReachTheCallerAndLeaveNoLoadBehind) {
    try {
        // The generator has 100 pages and throws for index 150, and the provider must pass that
        // error on with its case intact.
        load(150);
        // Without this line a load that succeeded would skip the handler and the test would pass
        // unnoticed.
        ADD_FAILURE() << "an index beyond the pages loaded";
    } catch (const ComicPageLoadError& error) {
        EXPECT_EQ(error.errorCase(), ComicPageLoadError::Case::pageIndexIsOutOfBounds);
    }
    EXPECT_FALSE(provider->hasPageLoadInFlight(150));

    // A page that cannot be encoded for its thumbnail.
    generator->pagesWithoutPixels = true;
    try {
        Platform::blockingWait(requestThumbnail(provider, 8, ThumbnailType::library()));
        ADD_FAILURE() << "a page without pixels made a thumbnail";
    } catch (const ComicPageLoadError& error) {
        EXPECT_EQ(error.errorCase(), ComicPageLoadError::Case::unableToLoad);
    }
    EXPECT_FALSE(provider->hasThumbnailLoadInFlight(8));
    // A failed thumbnail must leave no file, since one found here would be taken for a cached
    // thumbnail by a later request.
    EXPECT_FALSE(QFile::exists(file("thumbnail_cache", 8)));
}

TEST_F(ProviderCache, ABlurredThumbnailKeepsItsSizeAndSoftensItsEdges) {
    const ImageResultPtr blurred = Platform::blockingWait(requestThumbnail(provider, 9, ThumbnailType::libraryBlur(10)));
    const QImage& pixels = blurred->image().image();
    EXPECT_EQ(pixels.size(), QSize(333, 500));
    // The clear plane around the page bleeds into its edges; the middle keeps the page's colour.
    EXPECT_LT(qAlpha(pixels.pixel(0, 0)), 128);
    const QColor middle = QColor::fromRgba(pixels.pixel(166, 250));
    // The page has one colour throughout, so any of its pixels will do for comparison; the
    // tolerance of 4 allows for small shifts from processing.
    const QColor page = QColor(generator->page(9).pixel(0, 0));
    EXPECT_NEAR(middle.red(), page.red(), 4);
    EXPECT_NEAR(middle.green(), page.green(), 4);
}

TEST_F(ProviderCache, WithoutACacheFolderOnlyMemoryCaches) {
    EXPECT_EQ(provider->cachePaths(), QList<CoreFileSystem::Path>{CoreFileSystem::Path::fromFolderPath(folder.path())});
    // Without a folder there is no disk copy to fall back on, so the reset further down leaves
    // nothing and page 4 has to be extracted again.
    provider = ComicPageImageProvider::make(generator, std::nullopt, nullptr, CoreFileSystem::SecureFileManager::default_());
    EXPECT_TRUE(provider->cachePaths().isEmpty());
    load(4);
    EXPECT_TRUE(provider->cacheExistsForPage(4));
    provider->resetCaches();
    EXPECT_FALSE(provider->cacheExistsForPage(4));
    EXPECT_EQ(load(4)->mode(), ImageResult::LoadMode::extraction);
    EXPECT_EQ(generator->loads, 2);
    // The fixture's first provider was given this folder but loaded nothing, so any entry here
    // would have come from the provider that has no folder.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
