// A book's page as the reader shows it in the real web engine: its text as the book has it,
// whatever the page declares about its encoding.

#include "TestBooks.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/EPUBPageView.h>

#include <Platform/UserDefaults.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using Platform::blockingWait;

// Content documents are UTF-8 unless they say otherwise: a page with neither an XML
// declaration nor a charset shows its curly quote, Japanese and Arabic as they are.
TEST(PageEncoding, aPageThatDeclaresNoEncodingShowsItsUtf8TextExactly) {
    const QString text = QStringLiteral("The actor\u2019s line: \u4FF3\u512A\u306E\u53F0\u8A5E, "
                                        "\u0627\u0644\u0645\u0645\u062B\u0644.");
    QTemporaryDir folder;
    Platform::UserDefaults::setStandardStorageFile(folder.filePath(QStringLiteral("defaults.dat")));
    const QString path = folder.filePath(QStringLiteral("OEBPS/one.xhtml"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p id=\"t\">" +
               text.toUtf8() + "</p></body></html>");
    file.close();
    auto resource = std::make_shared<ePUB::Resource>();
    resource->href = QStringLiteral("one.xhtml");
    resource->fullHref = path;
    resource->bookFolder = folder.path();

    auto configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
    testbooks::useBundlePageFiles(*configuration);
    configuration->onLoadFadeInAnimationDuration = 0;
    configuration->asyncRenderingTimeoutInterval = 60; // what the engine does, not how fast
    auto reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(
                                       QStringLiteral("/books/book.epub"),
                                       QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}}),
                                   configuration, folder.path());
    auto page = EPUBPageView::make(EngineWebView::factory(QSize(300, 200)));
    blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(),
                                          [page, resource, reader] { return page->setup(resource, 1, reader); }));
    ASSERT_EQ(page->status.value(), EPUBPageView::Status::loaded);
    auto* engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
    ASSERT_NE(engine, nullptr);
    const QVariant shown = blockingWait(engine->evaluate(QStringLiteral("document.getElementById('t').textContent")));
    EXPECT_EQ(shown.toString().toStdString(), text.toStdString());
}
