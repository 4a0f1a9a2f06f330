#include "TestBooks.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/EPUBPageView.h>

#include <Platform/Testing/TestPaths.h>
#include <Platform/UserDefaults.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using Platform::blockingWait;

namespace {

// A page of a book on disk shown by the page view in the real web engine, with the module's
// own page script and style sheet.
TEST(EngineWebView, aBookPageLoadsWithThePageScriptAndSnapshotsItsColours) {
    QTemporaryDir book;
    Platform::UserDefaults::setStandardStorageFile(book.filePath(QStringLiteral("defaults.dat")));
    const QString path = book.path() + QStringLiteral("/OEBPS/one.xhtml");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body style=\"margin:0\">"
               "<div style=\"width:60px;height:40px;background:#0000ff\"></div></body></html>");
    file.close();
    auto resource = std::make_shared<ePUB::Resource>();
    resource->href = QStringLiteral("one.xhtml");
    resource->fullHref = path;
    resource->bookFolder = book.path();

    auto configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
    const QString bundle = Platform::Testing::sourceDir() + QStringLiteral("/zEREZed/resources/zEREZed_zEREZed.bundle");
    configuration->cssFilePaths = {bundle + QStringLiteral("/Style.css")};
    configuration->jsFilePaths = {bundle + QStringLiteral("/Bridge.js")};
    configuration->onLoadFadeInAnimationDuration = 0;
    configuration->enableTTS = false;
    configuration->asyncRenderingRetries = 0;
    // The wait ends at the finished load; the time-out only bounds a failure.
    configuration->asyncRenderingTimeoutInterval = 60;
    auto decompressor = std::make_shared<testbooks::MemoryDecompressor>(
        QStringLiteral("/books/book.epub"), QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}});
    auto reader = EPUBReader::make(decompressor, configuration, book.path());
    reader->setNightMode(true);

    auto page = EPUBPageView::make(EngineWebView::factory(QSize(200, 100)));
    blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(),
                                          [page, resource, reader] { return page->setup(resource, 1, reader); }));
    ASSERT_EQ(page->status.value(), EPUBPageView::Status::loaded);
    auto* engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(blockingWait(engine->evaluate(QStringLiteral("document.documentElement.className"))).toString(),
              QStringLiteral("andada mediaOverlayStyle0 nightMode textSizeThree"));
    EXPECT_EQ(blockingWait(engine->evaluate(QStringLiteral("typeof getReadingTime"))).toString(), QStringLiteral("function"));

    const Platform::Image snapshot = blockingWait(page->takeSnapshot(QRectF(0, 0, 200, 100), 100.0));
    ASSERT_EQ(snapshot.image().size(), QSize(100, 50));
    EXPECT_EQ(QColor(snapshot.image().pixel(10, 10)), QColor(0, 0, 0xff));
    // The night-mode background of the module's style sheet around the block.
    EXPECT_EQ(QColor(snapshot.image().pixel(80, 40)), QColor(0x13, 0x13, 0x13));
}

} // namespace
