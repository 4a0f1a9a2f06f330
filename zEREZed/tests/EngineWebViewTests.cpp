#include "TestBooks.h"

#include <zEREZed/DesktopDictionary.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/EPUBPageView.h>

#include <Platform/Testing/TestPaths.h>
#include <Platform/UserDefaults.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using Platform::blockingWait;
using Platform::Testing::eventually;
using namespace std::chrono_literals;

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
    testbooks::useBundlePageFiles(*configuration);
    configuration->onLoadFadeInAnimationDuration = 0;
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

// A one-page book on disk with the module's page script and style sheet, read by a reader.
struct OnePageBook {
    explicit OnePageBook(const QByteArray& body) {
        Platform::UserDefaults::setStandardStorageFile(folder.filePath(QStringLiteral("defaults.dat")));
        const QString path = folder.path() + QStringLiteral("/one.xhtml");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" + body +
                   "</body></html>");
        file.close();
        resource->href = QStringLiteral("one.xhtml");
        resource->fullHref = path;
        resource->bookFolder = folder.path();
        testbooks::useBundlePageFiles(*configuration);
        configuration->asyncRenderingTimeoutInterval = 60; // what the engine does, not how fast
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(
                                      QStringLiteral("/books/book.epub"),
                                      QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}}),
                                  configuration, folder.path());
    }
    Platform::Task<void> setup(const std::shared_ptr<EPUBPageView>& page) {
        return Platform::Task<void>::on(Platform::MainActor::shared(),
                                        [page, resource = resource, reader = reader] { return page->setup(resource, 1, reader); });
    }
    QTemporaryDir folder;
    ePUB::ResourcePtr resource = std::make_shared<ePUB::Resource>();
    std::shared_ptr<ReaderConfiguration> configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
    std::shared_ptr<EPUBReader> reader;
};

// Waits for `condition` while the engine's events are handled.
template <class Condition>
bool engineEventually(Condition condition) {
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

struct LoadJournal final : EPUBReaderPageViewDelegate {
    void pageDidLoad(EPUBPageView&) override { ++loads; }
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override {
        return dictionary;
    }
    int loads = 0;
    std::shared_ptr<DesktopDictionary> dictionary;
};

// The page fades in on the runtime's clock, and a highlight made in the page opens the
// reader's edit menu at the marked words.
TEST(EngineWebView, aPageFadesInAndAHighlightOpensTheEditMenu) {
    Platform::Testing::TestClock clock; // no time-out fires; the fade moves only when advanced
    OnePageBook book("<p>Some <span id=\"w\">word</span> here.</p>");
    book.configuration->onLoadFadeInAnimationDuration = 0.2;
    auto page = EPUBPageView::make(EngineWebView::factory(QSize(300, 200)));
    const auto journal = std::make_shared<LoadJournal>();
    page->setDelegate(journal);
    auto setup = book.setup(page);
    ASSERT_TRUE(engineEventually([&] { return journal->loads == 1; }));
    auto* engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(page->status.value(), EPUBPageView::Status::loading);
    EXPECT_EQ(engine->alpha(), 0);
    EXPECT_NE(engine->view().graphicsEffect(), nullptr);
    clock.advance(100ms);
    EXPECT_NEAR(engine->alpha(), 0.5, 0.1);
    EXPECT_EQ(page->status.value(), EPUBPageView::Status::loading);
    clock.advance(100ms);
    blockingWait(setup);
    EXPECT_EQ(page->status.value(), EPUBPageView::Status::loaded);
    EXPECT_EQ(engine->alpha(), 1);
    EXPECT_EQ(engine->view().graphicsEffect(), nullptr);

    blockingWait(engine->evaluate(QStringLiteral(
        "var r = document.createRange(); r.selectNodeContents(document.getElementById('w'));"
        "getSelection().removeAllRanges(); getSelection().addRange(r);")));
    auto titles = [engine] {
        QStringList shown;
        for (QAction* action : engine->editMenu()->actions()) {
            shown << action->text();
        }
        return shown;
    };
    // Without a dictionary nothing is looked up; with one, a one-word selection may be.
    engine->setMenuVisible(true, true, QRectF(10, 10, 20, 20));
    ASSERT_TRUE(engineEventually([&] { return engine->isMenuVisible(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Look Up")));
    journal->dictionary = std::make_shared<DesktopDictionary>([](QString term) -> Platform::Async<std::optional<QString>> {
        co_return term + QStringLiteral(": a unit of language");
    });
    engine->setMenuVisible(true, true, QRectF(10, 10, 20, 20));
    ASSERT_TRUE(engineEventually([&] { return titles().contains(QStringLiteral("Look Up")); }));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Highlight"), QStringLiteral("Add Note"), QStringLiteral("Edit Note"),
                                     QStringLiteral("Look Up"), QStringLiteral("Share…"), QStringLiteral("Copy")}));
    EXPECT_EQ(engine->menuFrame(), QRectF(10, 10, 20, 20));
    engine->editMenu()->actions()[3]->trigger();
    ASSERT_TRUE(engineEventually([&] {
        return journal->dictionary->window() &&
               journal->dictionary->window()->toPlainText() == QStringLiteral("word: a unit of language");
    }));
    EXPECT_EQ(journal->dictionary->window()->windowTitle(), QStringLiteral("word"));
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        journal->dictionary->window()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/dictionary.png"));
    }
    EXPECT_FALSE(engine->isMenuVisible());
    journal->dictionary.reset();
    blockingWait(engine->evaluate(QStringLiteral("getSelection().addRange(r);")));

    // The highlight replaces the selection with a mark and shows the menu at the mark.
    engine->setMenuVisible(false, true, QRectF());
    EXPECT_FALSE(engine->isMenuVisible());
    blockingWait(engine->highlight());
    ASSERT_TRUE(engineEventually([&] { return engine->isMenuVisible(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Look Up")));
    EXPECT_GT(engine->menuFrame().width(), 0);
    EXPECT_NE(engine->menuFrame(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(blockingWait(engine->evaluate(QStringLiteral("document.querySelectorAll('highlight').length"))).toInt(), 1);
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        // The page with its mark and the menu over it, for a person to look at.
        QImage picture = blockingWait(page->takeSnapshot(QRectF(0, 0, 300, 200), std::nullopt)).image();
        QPainter painter(&picture);
        painter.drawPixmap(engine->menuFrame().bottomLeft().toPoint(), engine->editMenu()->grab());
        painter.end();
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/engine-edit-menu.png"));
    }
    engine->setMenuVisible(false, true, QRectF());
    EXPECT_FALSE(engine->isMenuVisible());

    // A layout pass loads the page again, as its book has it, and the load is handled again.
    page->layoutSubviews();
    ASSERT_TRUE(engineEventually([&] { return journal->loads == 2; }));
    EXPECT_EQ(blockingWait(engine->evaluate(QStringLiteral("document.querySelectorAll('highlight').length"))).toInt(), 0);
    EXPECT_EQ(page->status.value(), EPUBPageView::Status::loaded);
    clock.advance(200ms); // its fade ends within the test
}

// What is no word is never handed to the dictionary program, where it could read as an option.
TEST(DesktopDictionary, asksOnlyAboutWords) {
    for (const char* term : {"word", "don't", "self-aware", "Übermaß", "42"}) {
        EXPECT_TRUE(DesktopDictionary::isLookupTerm(QString::fromUtf8(term))) << term;
    }
    for (const char* term : {"", "-over", "--help", "two words", "a;b", "x\ny", "$(id)"}) {
        EXPECT_FALSE(DesktopDictionary::isLookupTerm(QString::fromUtf8(term))) << term;
        EXPECT_FALSE(blockingWait(DesktopDictionary::wordNetLookup()(QString::fromUtf8(term)))) << term;
    }
}

} // namespace
