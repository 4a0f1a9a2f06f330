/*
 * Checks how concurrent requests for the same page or thumbnail share a load in the provider, and
 * what a cancellation does to the others waiting on it. Loads of the fake generator are held at a
 * gate, so a test can line up requests while the first load is in flight, cancel some, then open
 * the gate and compare results and load counts. The order matters: wait for the load to reach the
 * gate, add the joiners, settle, cancel if needed, and only then open.
 */
#include "ProviderTesting.h"

#include <FileSystem/SecureFileManager.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;
using Platform::Testing::eventually;

namespace {

struct SharedLoad : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<FakeGenerator> generator = std::make_shared<FakeGenerator>();
    std::shared_ptr<ComicPageImageProvider> provider;
    Platform::Testing::Gate gate;

    void SetUp() override {
        // Set before any request, so that the loads stop at the same gate the tests wait on and
        // open.
        generator->gate = gate;
        provider = ComicPageImageProvider::make(generator, CoreFileSystem::Path::fromFolderPath(folder.path()), nullptr,
                                                CoreFileSystem::SecureFileManager::default_());
    }
    // Releases loads still held when a test ends early, for example after a failed assertion.
    void TearDown() override { gate.open(); }
    // Waits until `count` loads of the generator have reached the gate.
    void expectWaitingLoads(std::size_t count) { ASSERT_TRUE(eventually([&] { return gate.waiting() == count; })); }
};

} // namespace

TEST_F(SharedLoad, ConcurrentRequestsAtOnePriorityLoadThePageOnce) {
    const auto first = requestPage(provider, 3);
    expectWaitingLoads(1);
    const auto second = requestPage(provider, 3);
    const auto lower = requestPage(provider, 3, Platform::TaskPriority::low);
    // Lets both later requests reach the provider while the load is still held; opened sooner, the
    // gate could let the load finish before they join it.
    settle();
    gate.open();
    const ImageResultPtr a = Platform::blockingWait(first);
    // Compares pointers: the joiners get the very same result object, not an equal copy.
    EXPECT_EQ(Platform::blockingWait(second), a);
    EXPECT_EQ(Platform::blockingWait(lower), a);
    EXPECT_EQ(generator->loads, 1);
    EXPECT_FALSE(provider->hasPageLoadInFlight(3));
}

TEST_F(SharedLoad, AHigherPriorityRequestStartsItsOwnLoad) {
    const auto low = requestPage(provider, 3, Platform::TaskPriority::low);
    expectWaitingLoads(1);
    const auto high = requestPage(provider, 3, Platform::TaskPriority::high);
    expectWaitingLoads(2); // the replaced load keeps running
    gate.open();
    EXPECT_NE(Platform::blockingWait(low), nullptr);
    EXPECT_NE(Platform::blockingWait(high), nullptr);
    // One load per priority: the low request keeps its own load and still gets a page from it.
    EXPECT_EQ(generator->loads, 2);
}

TEST_F(SharedLoad, ACancelledCreatorMakesItsJoinersLoadAgain) {
    const auto creator = requestPage(provider, 3);
    expectWaitingLoads(1);
    const auto joiner = requestPage(provider, 3);
    settle();
    // Cancelled while its load is held, so the joiner is already waiting when the shared load
    // fails.
    creator.cancel();
    gate.open();
    EXPECT_TRUE(endsCancelled(creator));
    const ImageResultPtr page = Platform::blockingWait(joiner);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->image().image().pixel(0, 0), generator->page(3).pixel(0, 0));
    // The creator's cancelled load plus the joiner's fresh one.
    EXPECT_EQ(generator->loads, 2);
}

TEST_F(SharedLoad, ACancelledJoinerFailsTheCreatorToo) {
    const auto creator = requestPage(provider, 3);
    expectWaitingLoads(1);
    const auto joiner = requestPage(provider, 3);
    settle();
    joiner.cancel();
    gate.open();
    EXPECT_TRUE(endsCancelled(joiner));
    EXPECT_TRUE(endsCancelled(creator));
    // Still one: the cancelled joiner did not make the generator load again.
    EXPECT_EQ(generator->loads, 1);
    EXPECT_FALSE(provider->hasPageLoadInFlight(3));
    // Nothing half-made stays behind: the next request loads the page.
    EXPECT_NE(Platform::blockingWait(requestPage(provider, 3)), nullptr);
}

TEST_F(SharedLoad, ThumbnailRequestsShareOneLoadWhateverTheirType) {
    const auto library = requestThumbnail(provider, 4, ThumbnailType::library());
    expectWaitingLoads(1);
    const auto poster = requestThumbnail(provider, 4, ThumbnailType::poster());
    settle();
    gate.open();
    const ImageResultPtr thumbnail = Platform::blockingWait(library);
    EXPECT_EQ(Platform::blockingWait(poster), thumbnail);
    // Both types yield this one size, which is why they can share a load.
    EXPECT_EQ(thumbnail->image().pixelSize(), QSize(333, 500));
    EXPECT_EQ(generator->loads, 1);
    EXPECT_FALSE(provider->hasThumbnailLoadInFlight(4));
}

TEST_F(SharedLoad, ACancelledThumbnailJoinerFailsWithTheCancellation) {
    const auto creator = requestThumbnail(provider, 4, ThumbnailType::library());
    expectWaitingLoads(1);
    const auto joiner = requestThumbnail(provider, 4, ThumbnailType::library());
    settle();
    joiner.cancel();
    gate.open();
    EXPECT_TRUE(endsCancelled(joiner));
    EXPECT_TRUE(endsCancelled(creator));
    // The joiner's own new load was cancelled before it began; the next request replaces it.
    EXPECT_EQ(Platform::blockingWait(requestThumbnail(provider, 4, ThumbnailType::library()))->image().pixelSize(), QSize(333, 500));
    EXPECT_FALSE(provider->hasThumbnailLoadInFlight(4));
}
