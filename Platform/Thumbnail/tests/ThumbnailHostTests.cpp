/*
 * Drives ThumbnailHost::run with small fake providers and checks the outcome, a picture or an
 * NSError. FakeProvider takes its answer as a function and calls it on a thread of its own, so the
 * completion crosses threads while run turns its event loop. The last test starts a Task that goes
 * on after its answer, to show that run waits for the work as well as for the completion.
 */
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/GraphicsContext.h>
#include <Platform/ThumbnailHost.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace {

// Answers every request from another thread, as a provider whose work runs on a pool does.
class FakeProvider final : public QLThumbnailProvider {
public:
    // Must be set before the request: calling an empty std::function would throw on the new thread
    // and end the program.
    std::function<void(CompletionHandler)> answer;

    void provideThumbnailForFileRequest(const QLFileThumbnailRequest&,
                                        CompletionHandler completionHandler) override {
        std::thread([this, completionHandler] { answer(completionHandler); }).detach();
    }
};

std::shared_ptr<QLThumbnailReply> redReply(QSizeF size) {
    // The size is captured by value, since the block runs after this function has returned. It
    // fills in points; the host's painter already carries the pixel scale.
    return QLThumbnailReply::replyWithContextSize(size, [size] {
        currentContext()->fillRect(QRectF(QPointF(0, 0), size), Qt::red);
        return true;
    });
}

QLFileThumbnailRequest request(QSizeF maximumSize) {
    QLFileThumbnailRequest r;
    r.fileURL = QUrl::fromLocalFile(QStringLiteral("/comics/x.cbz"));
    r.maximumSize = maximumSize;
    return r;
}

} // namespace

TEST(ThumbnailHost, DrawsTheReplyAtItsSizeTimesThePixelScale) {
    FakeProvider provider;
    provider.answer = [](auto done) { done(redReply(QSizeF(170.5, 256)), std::nullopt); };
    const auto outcome = ThumbnailHost(provider).run(request({256, 256}), 2);
    ASSERT_TRUE(std::holds_alternative<QImage>(outcome));
    const QImage& image = std::get<QImage>(outcome);
    // 170.5 × 2 = 341 and 256 × 2 = 512, both whole, so rounding changes nothing here.
    EXPECT_EQ(image.size(), QSize(341, 512));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red));
}

TEST(ThumbnailHost, PassesTheProvidersErrorOn) {
    FakeProvider provider;
    const NSError error(QStringLiteral("Vispero.ComicPageLoadError"), 6);
    // The reply is null too, but run looks at the error first, so this does not end as noReply.
    provider.answer = [error](auto done) { done(nullptr, error); };
    const auto outcome = ThumbnailHost(provider).run(request({64, 64}));
    ASSERT_TRUE(std::holds_alternative<NSError>(outcome));
    EXPECT_EQ(std::get<NSError>(outcome), error);
}

TEST(ThumbnailHost, RefusesRepliesItCannotDraw) {
    struct Case {
        std::shared_ptr<QLThumbnailReply> reply;
        ThumbnailHost::HostError expected;
    };
    // Zero and NaN sizes both leave run's std::max as one pixel, so it is the check of the
    // unscaled size that refuses them. 1e9 × 1e9 gives 1e18 pixels against a limit of 268435456.
    const Case cases[] = {
        {nullptr, ThumbnailHost::HostError::noReply},
        {redReply(QSizeF(0, 0)), ThumbnailHost::HostError::emptyContext},
        {redReply(QSizeF(qQNaN(), 10)), ThumbnailHost::HostError::emptyContext},
        {redReply(QSizeF(1e9, 1e9)), ThumbnailHost::HostError::contextTooLarge},
        {QLThumbnailReply::replyWithContextSize(QSizeF(8, 8), [] { return false; }),
         ThumbnailHost::HostError::drawingFailed},
    };
    for (const Case& c : cases) {
        FakeProvider provider;
        provider.answer = [reply = c.reply](auto done) { done(reply, std::nullopt); };
        const auto outcome = ThumbnailHost(provider).run(request({8, 8}));
        ASSERT_TRUE(std::holds_alternative<NSError>(outcome));
        EXPECT_EQ(std::get<NSError>(outcome).domain(), "ThumbnailHost");
        EXPECT_EQ(std::get<NSError>(outcome).code(), static_cast<qint64>(c.expected));
    }
}

namespace {

// Answers from a task on the pool, then goes on: through the main actor and back, holding
// `token` until the very end of its frame.
class ProviderThatGoesOnAfterItsAnswer final : public QLThumbnailProvider {
public:
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::shared_ptr<std::atomic<bool>> passedTheMainActor = std::make_shared<std::atomic<bool>>(false);

    void provideThumbnailForFileRequest(const QLFileThumbnailRequest&, CompletionHandler completionHandler) override {
        // Copies the shared pointers instead of capturing the provider; each copy of token raises
        // the count the test reads, until only the provider's own is left.
        auto body = [completionHandler, token = token, passed = passedTheMainActor]() -> Async<void> {
            completionHandler(redReply(QSizeF(8, 8)), std::nullopt);
            // The main thread must keep running queued work after the answer: if the host blocked
            // it, this task could not end.
            co_await MainActor::shared().enter();
            co_await ThreadPool::shared().enter();
            passed->store(true);
        };
        (void)Task<void>::detached(body);
    }
};

} // namespace

TEST(ThumbnailHost, AnswersOnceTheWorkTheProviderStartedHasEnded) {
    ProviderThatGoesOnAfterItsAnswer provider;
    const auto outcome = ThumbnailHost(provider).run(request({8, 8}));
    EXPECT_TRUE(std::holds_alternative<QImage>(outcome));
    EXPECT_TRUE(provider.passedTheMainActor->load());
    EXPECT_EQ(provider.token.use_count(), 1); // the task's frame, which held it, is gone
}
