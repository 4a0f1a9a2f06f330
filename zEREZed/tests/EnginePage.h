// A book's page of its own in the real web engine, as the reader shows it, for the tests that
// look at what the engine makes of one page.
#pragma once

#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EngineWebView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UserDefaults.h>

#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace zEREZed::testbooks {

/// A page of its own in the real engine, with the bundle's style sheet and script.
struct EnginePage {
    QTemporaryDir folder;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<EPUBPageView> page;
    EngineWebView* engine = nullptr;

    EnginePage(const QByteArray& document, QSize size) {
        Platform::UserDefaults::setStandardStorageFile(folder.filePath(QStringLiteral("defaults.dat")));
        const QString path = folder.path() + QStringLiteral("/one.xhtml");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(document);
        }
        file.close();
        auto resource = std::make_shared<ePUB::Resource>();
        resource->href = QStringLiteral("one.xhtml");
        resource->fullHref = path;
        resource->bookFolder = folder.path();
        auto configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
        testbooks::useBundlePageFiles(*configuration);
        configuration->onLoadFadeInAnimationDuration = 0;
        // The engine's first start takes its time on a busy machine; the reader's own half
        // second is no test of it.
        configuration->asyncRenderingTimeoutInterval = 60;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(
                                      QStringLiteral("/books/book.epub"),
                                      QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}}),
                                  configuration, folder.path());
        page = EPUBPageView::make(EngineWebView::factory(size));
        Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [this, resource] {
            return page->setup(resource, 1, reader);
        }));
        engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
    }
};

} // namespace zEREZed::testbooks
