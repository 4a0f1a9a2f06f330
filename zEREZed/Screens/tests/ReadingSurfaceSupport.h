#pragma once

#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/ContentViewController.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <zEREZed/PageWebView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UserDefaults.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace ReadingSurface {

using namespace zEREZed;

/// Turns the event loop and the main actor until `condition` holds; the limit only ends a
/// failing test. Between looks it sleeps until an event comes (the engine's answers and the
/// main actor's jobs come as events), for a few milliseconds at most, so that the test leaves
/// the machine's cores to the engine.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QEventLoop turn;
        QTimer::singleShot(std::chrono::milliseconds(5), &turn, [] {}); // a wake-up, not a wait of the product
        turn.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        Platform::MainExecutor::shared().drain();
    }
    return true;
}

/// A configuration for a reader on the real engine: no fade, retry or speech, and a render wait
/// that ends only at the finished load. The engine lays pages out when it can on a loaded
/// machine: the test's own `waitUntil` bounds a failure. The render wait's time-out is a sleep
/// on the runtime's clock, so it is set beyond that clock's range (a sleep until cancelled):
/// with an `EngineClock` the product's waits run on virtual time, and no advance of it may
/// end a page's load as failed while the engine is still working on it.
inline std::shared_ptr<ReaderConfiguration> engineConfiguration(const QString& identifier) {
    auto configuration = std::make_shared<ReaderConfiguration>(identifier, false);
    configuration->onLoadFadeInAnimationDuration = 0;
    configuration->asyncRenderingRetries = 0;
    configuration->enableTTS = false;
    configuration->asyncRenderingTimeoutInterval = std::numeric_limits<double>::max();
    return configuration;
}

/// The reader's own waits that engine tests move an `EngineClock` through (the page's rests
/// are `Platform::Web::ScrollGestures::wheelRest` and `scrollRest`; `recentlyScrolled` lasts
/// `ContentViewController::recentlyScrolledDelay()`).
namespace waits {
using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds pageTurn = 300ms;    // an animated turn to another chapter
inline constexpr std::chrono::milliseconds storedOffset = 200ms; // the page's offset is kept, after its rest
inline constexpr std::chrono::milliseconds scrollDelta = 500ms;  // the scrubber measures scrolling again
inline constexpr std::chrono::milliseconds tap = 400ms;          // a tap shows the bars hidden by a tap
} // namespace waits

/// Virtual time for a reader on the real engine.
///
/// While it lives, the runtime's clock stands still: the product's own waits (a page's rest
/// after scrolling, the end of a wheel drag, the stored offset's delay, `recentlyScrolled`,
/// the scrubber's timers, a tap's delay, its view animations) end only when the test moves
/// it. The engine's own work (loading, layout, drawing, its animation of a scroll) goes on in
/// real time and is waited for with `waitUntil`. So a test gives the input, waits for the
/// engine's answer, then moves the clock by exactly the product's wait and checks the state
/// just before its end and at it:
///
///     ReadingSurface::EngineClock clock;                  // before the reader is opened
///     ...                                                 // opened, its page loaded and drawn
///     clock.mark();                                       // the wheel turns now
///     turnWheel(page);
///     ASSERT_TRUE(waitUntil([&] { return page.contentOffset().y() > 0; }));  // the engine moved it
///     stillOffset(page);                                  // and has ended its animation
///     clock.advanceTo(wheelRest - 1ms);                   // the drag goes on
///     EXPECT_TRUE(center->isScrolling());
///     clock.advanceTo(wheelRest + scrollRest);            // the drag has ended, the page rests
///     EXPECT_FALSE(center->isScrolling());
///
/// Until the first advance after `mark()` the clock stands where the mark is: every wait the
/// input and the engine's answers to it start meanwhile starts at the mark, however long the
/// engine takes. Never advance it in a loop while waiting for the engine: how far it went
/// would depend on how long the engine took. A state that needs a product's wait never comes
/// in `waitUntil` alone: the test moves the clock first. The engine takes input only once it
/// has drawn the page (`frameDrawn()`): input given before is lost. A page turn, a bar's slide
/// or another view animation begins at once (before time moves, `advance` runs the main
/// actor's queued work) and moves only with the clock. Made and used on the test's thread,
/// outside `waitUntil`'s condition; one at a time in a process, like the test clock it holds.
class EngineClock {
public:
    /// From now on `advanceTo` counts from here: mark where the product's waits start.
    void mark() { m_mark = m_clock.now(); }

    /// Moves the clock to `sinceMark` after the mark: every wait due by then ends, in order and
    /// each at its own time, with the main actor's work and the view animations it starts.
    void advanceTo(std::chrono::nanoseconds sinceMark) {
        const Platform::Clock::time_point target = m_mark + sinceMark;
        const Platform::Clock::time_point now = m_clock.now();
        if (target < now) {
            ADD_FAILURE() << "the clock is already past that time";
            return;
        }
        m_clock.advance(target - now);
    }

    /// Moves the clock on by `duration`.
    void advance(std::chrono::nanoseconds duration) { m_clock.advance(duration); }

    /// Waits (in real time, as `waitUntil`) until the earliest wait pending ends `in` from now:
    /// for a wait that starts only once the engine has answered (a tap's delay starts after the
    /// page said whether text is selected), with no earlier wait pending.
    bool waitUntilDue(std::chrono::nanoseconds in) {
        return waitUntil([&] { return m_clock.timeToNextDeadline() == in; });
    }

    Platform::Testing::TestClock& testClock() { return m_clock; }

private:
    Platform::Testing::TestClock m_clock;
    Platform::Clock::time_point m_mark = m_clock.now();
};

/// A book of two chapters whose bodies are `first` and `second` (markup), with a navigation
/// document naming the first, and `spineAttributes` on its reading order.
inline testbooks::BookFiles twoChapterBook(const QString& first, const QString& second,
                                           const QString& spineAttributes = {}) {
    testbooks::BookFiles files;
    const QString chapters[] = {first, second};
    for (int n = 1; n <= 2; ++n) {
        const QString href = QStringLiteral("Text/c%1.xhtml").arg(n);
        files.manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(n).arg(href);
        files.spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(n);
        files.extra.insert(QStringLiteral("OEBPS/") + href,
                           (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>") +
                            chapters[n - 1] + QStringLiteral("</body></html>"))
                               .toUtf8());
    }
    files.spineAttributes = spineAttributes;
    files.addNavDocument(QStringLiteral("<li><a href=\"Text/c1.xhtml\">One</a></li>"));
    return files;
}

/// A shown window of `size` that holds `container`'s view, as a person's window would.
inline std::unique_ptr<QWidget> windowShowing(const std::shared_ptr<ReaderContainer>& container, QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    container->view()->setParent(window.get());
    container->view()->setGeometry(QRect(QPoint(), size));
    window->show();
    return window;
}

/// `key` pressed on `target` (the page's widget) and the reader's move for it ended. A move
/// to another chapter is the reader's page turn, which begins at once and takes
/// `waits::pageTurn` on `clock`; the rest of a move is the engine's work.
inline void pressKey(QWidget* target, const ContentViewController& center, EngineClock& clock, int key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, Qt::Key(key), modifiers);
    ASSERT_TRUE(waitUntil([&] { return !center.isMovingByKey() || Platform::runningAnimationCount() > 0; }));
    if (center.isMovingByKey()) {
        clock.advance(waits::pageTurn);
    }
    ASSERT_TRUE(waitUntil([&] { return !center.isMovingByKey(); }));
}

/// Runs `body` (a main-actor operation) to its end.
template <class Body>
void run(Body body) {
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), body));
}

/// A book of `chapters` chapters, "Text/c1.xhtml" …, each with its own title in the
/// contents; `name` is the book's file name (the saved position is kept under it).
inline zEREZed::testbooks::BookFiles chaptersBook(int chapters) {
    QStringList bodies;
    for (int n = 1; n <= chapters; ++n) {
        bodies.append(QStringLiteral("<p id=\"top\">Chapter %1 text.</p>").arg(n));
    }
    zEREZed::testbooks::BookFiles files;
    files.addChapters(bodies);
    return files;
}

// A page's web view without an engine: a load finishes on the next main-actor turn; the
// scroll view is a content size and an offset.
class FakePageWebView final : public PageWebView {
public:
    void attach(const std::shared_ptr<EPUBPageView>& page) override { m_page = page; }
    QPointF contentOffset() const override { return offset; }
    void loadHTMLString(const QString& html, const QString& path) override {
        document = html;
        resourcePath = path;
        auto finish = [weak = std::weak_ptr<PageWebView>(shared_from_this()), page = m_page] {
            const auto self = weak.lock();
            const auto owner = page.lock();
            if (self && owner) {
                static_cast<FakePageWebView&>(*self).finished = true;
                owner->webViewDidFinish(self);
            }
        };
        if (holdLoads) {
            heldLoads.push_back(finish);
            return;
        }
        Platform::Task<void>::on(Platform::MainActor::shared(), finish);
    }
    void stopLoading() override {}
    void setAlpha(double) override {}
    void removeFromSuperview() override {}
    Platform::Async<QVariant> evaluate(QString script) override {
        scripts.append(script);
        if (script == QLatin1String("getReadingTime()")) {
            co_return QVariant(finished ? QStringLiteral("4") : QStringLiteral("0")); // no text before the load
        }
        co_return reply ? reply(script) : QVariant();
    }
    Platform::Async<void> fadeIn(double) override { co_return; }
    Platform::Async<Platform::Image> takeSnapshot(QRectF, std::optional<double>) override {
        co_return Platform::Image(QImage(2, 2, QImage::Format_RGB32), 1.0);
    }
    QSizeF contentSize() const override { return content; }
    QSizeF boundsSize() const override { return {400, 600}; }
    void setContentOffset(QPointF to, bool) override {
        offset = to;
        offsets.append(to);
    }

    QString document;
    QString resourcePath;
    QStringList scripts;
    QPointF offset;
    QList<QPointF> offsets;
    QSizeF content{400, 1800};
    /// The page's answer to other scripts; none without it.
    std::function<QVariant(const QString&)> reply;
    bool finished = false;
    /// While set, loads finish only when the test runs them.
    static inline bool holdLoads = false;
    static inline std::vector<std::function<void()>> heldLoads;

private:
    std::weak_ptr<EPUBPageView> m_page;
};

struct CountingPlayer final : ReaderAudioPlayer {
    void stop(bool) override {}
};

inline FakePageWebView* fakeOf(const std::shared_ptr<PageCell>& cell) {
    return cell ? dynamic_cast<FakePageWebView*>(cell->page()->pageWebView().get()) : nullptr;
}

class ReadingSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        configuration = makeConfiguration();
    }

    std::shared_ptr<ReaderConfiguration> makeConfiguration() const {
        auto made = std::make_shared<ReaderConfiguration>(QStringLiteral("surface"), false);
        made->onLoadFadeInAnimationDuration = 0;
        made->asyncRenderingRetries = 0;
        made->enableTTS = false;
        return made;
    }

    std::shared_ptr<EPUBReader> makeReader(const testbooks::BookFiles& files) {
        return EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Story.epub"),
                                                                                files.files()),
                                configuration, dir.filePath(QStringLiteral("book%1").arg(++opened)));
    }

    /// The container for `reader`, shown 400 × 600 and left until the book is ready.
    std::shared_ptr<ReaderContainer> show(const std::shared_ptr<EPUBReader>& reader, bool waitForReady = true) {
        auto container = ReaderContainer::make(reader, maker(), [this](const std::shared_ptr<EPUBReader>&) {
            ++playersMade;
            return std::make_shared<CountingPlayer>();
        });
        window = std::make_unique<QWidget>();
        window->resize(400, 600);
        QWidget* root = container->view();
        root->setParent(window.get());
        root->setGeometry(0, 0, 400, 600);
        window->show();
        if (waitForReady) {
            EXPECT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        }
        return container;
    }

    static PageCell::PageViewMaker maker() {
        return [](PageCell&) {
            return EPUBPageView::make([](const std::shared_ptr<EPUBReader>&) { return std::make_shared<FakePageWebView>(); });
        };
    }

    /// Waits until the page on screen has loaded as page `number`.
    static bool onPage(const std::shared_ptr<ContentViewController>& center, int number) {
        return waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded;
        });
    }

    QTemporaryDir dir;
    Platform::Testing::TestClock clock;
    std::shared_ptr<ReaderConfiguration> configuration;
    std::unique_ptr<QWidget> window;
    int opened = 0;
    int playersMade = 0;
};

/// Hears the reader close, as a host does: `closed` once it has.
struct CloseListener final : zEREZed::EPUBReaderDelegate {
    void ePUBReaderDidClose(zEREZed::EPUBReader&) override { closed = true; }
    bool closed = false;
};

} // namespace ReadingSurface
