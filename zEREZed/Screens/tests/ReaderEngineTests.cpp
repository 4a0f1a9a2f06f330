#include "ReadingSurfaceSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>

#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>

#include <memory>

using namespace zEREZed;
using ReadingSurface::run;
using ReadingSurface::waitUntil;

namespace {

QString pageText(const std::shared_ptr<PageCell>& cell) {
    auto* engine = dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get());
    if (!engine) {
        return {};
    }
    return Platform::blockingWait(engine->evaluate(QStringLiteral("document.body.textContent"))).toString();
}

// A reader of a book of two chapters named `name`, its preferences and files in `dir`, with no
// fade, retry or speech; the render wait ends at the finished load (its time-out only bounds a
// failure).
std::shared_ptr<EPUBReader> twoChapterReader(const QTemporaryDir& dir, const QString& name) {
    Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
    auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("engine"));
    const auto files = ReadingSurface::chaptersBook(2);
    return EPUBReader::make(
        std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/") + name, files.files()),
        configuration, dir.filePath(QStringLiteral("book")));
}

bool loadedAs(const std::shared_ptr<ContentViewController>& center, int number) {
    return waitUntil([&] {
        const auto cell = center->currentPageCell();
        return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
               cell->page()->status.value() == EPUBPageView::Status::loaded;
    });
}

// The whole road in the real engine: the container opens a small book on its first page in
// a window, and the reader moves to the second.
TEST(ReaderOnTheEngine, OpensABookOnItsFirstPageAndMovesToTheNext) {
    QTemporaryDir dir;
    const auto reader = twoChapterReader(dir, QStringLiteral("Engine.epub"));
    auto container = ReaderContainer::make(reader, enginePageViewMaker());

    QWidget window;
    window.resize(360, 480);
    container->view()->setParent(&window);
    container->view()->setGeometry(0, 0, 360, 480);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
    const auto center = container->contentViewController();
    ASSERT_TRUE(loadedAs(center, 1));
    EXPECT_TRUE(pageText(center->currentPageCell()).contains(QStringLiteral("Chapter 1 text.")));
    // The page's web view is on screen inside its cell, filling it.
    QWidget* host = center->currentPageCell()->pageViewHost();
    auto* engine = dynamic_cast<EngineWebView*>(center->currentPageCell()->page()->pageWebView().get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->view().parentWidget(), host);
    EXPECT_TRUE(engine->view().isVisible());
    ScreensTest::keep(window.grab().toImage(), QStringLiteral("reader-engine-page1"));

    run([center] { return center->changePageWith(2, false); });
    ASSERT_TRUE(loadedAs(center, 2));
    EXPECT_TRUE(pageText(center->currentPageCell()).contains(QStringLiteral("Chapter 2 text.")));
    EXPECT_EQ(center->previousPageNumber(), 1);
    EXPECT_TRUE(center->isLastPage());
    ScreensTest::keep(window.grab().toImage(), QStringLiteral("reader-engine-page2"));
}

// The reading surface going (its window closed) takes its pages with it, before the web
// profile, even while a task still holds a page view, and the page's pending script calls
// end cancelled rather than being dropped.
TEST(ReaderOnTheEngine, ClosingTheReaderTakesItsPagesDownAndEndsTheirScriptCalls) {
    QTemporaryDir dir;
    const auto reader = twoChapterReader(dir, QStringLiteral("Closing.epub"));
    auto container = ReaderContainer::make(reader, enginePageViewMaker());
    auto window = std::make_unique<QWidget>();
    window->resize(360, 480);
    container->view()->setParent(window.get());
    container->view()->setGeometry(0, 0, 360, 480);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
    const auto center = container->contentViewController();
    ASSERT_TRUE(loadedAs(center, 1));

    QStringList misuse;
    const auto previous = Platform::setContinuationMisuseReporter([&misuse](const QString& message) { misuse << message; });
    // What a task would hold: the page view and its web view.
    const auto pageView = center->currentPageCell()->page();
    const auto engine = std::dynamic_pointer_cast<EngineWebView>(pageView->pageWebView());
    ASSERT_NE(engine, nullptr);
    const QPointer<QWebEnginePage> page = engine->view().page();
    // A script that never ends, and one queued behind it: neither is answered.
    auto spinning = Platform::Task<QVariant>::run([engine]() { return engine->evaluate(QStringLiteral("for (;;) {}")); });
    auto queued = Platform::Task<QVariant>::run([engine]() { return engine->evaluate(QStringLiteral("1")); });
    run([]() -> Platform::Async<void> {
        for (int turn = 0; turn < 4; ++turn) {
            co_await Platform::yield(); // the calls reach the engine first
        }
    });

    window.reset();
    EXPECT_EQ(engine->webView(), nullptr);
    EXPECT_TRUE(page.isNull());
    EXPECT_THROW(Platform::blockingWait(spinning), Platform::CancellationError);
    EXPECT_THROW(Platform::blockingWait(queued), Platform::CancellationError);
    // A page view whose web view went does nothing more with it.
    EXPECT_THROW(Platform::blockingWait(engine->evaluate(QStringLiteral("1"))), Platform::CancellationError);
    EXPECT_EQ(engine->contentSize(), QSizeF());
    Platform::setContinuationMisuseReporter(previous);
    EXPECT_TRUE(misuse.isEmpty()) << misuse.join(QLatin1Char('\n')).toStdString();
}

} // namespace
