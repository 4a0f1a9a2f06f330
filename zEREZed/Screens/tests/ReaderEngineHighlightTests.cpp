// The reader on the real web engine as a person uses it with the mouse: a word picked on a
// page and marked with a note through the page's menu, and a tap on a page.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/Screens/AddHighlightNote.h>
#include <zEREZed/Screens/EnginePageViews.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UINavigationController.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <chrono>
#include <memory>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::waitUntil;

namespace {

// The engine's real work takes as long as it takes on a loaded machine: the waits here only
// bound a failure.
template <class Condition>
bool eventually(Condition condition) {
    for (int round = 0; round < 3; ++round) {
        if (waitUntil(condition)) {
            return true;
        }
    }
    return false;
}

// What the page's own delegate hears of taps.
struct TapJournal final : EPUBReaderPageViewDelegate {
    void pageTap(EPUBPageView& page) override { tapped.push_back(&page); }
    std::vector<EPUBPageView*> tapped;
};

class ReaderWithTheMouse : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        configuration = ReadingSurface::engineConfiguration(QStringLiteral("mouse"));
        // A tap that hid the bars would resize the page and load it again under the mouse.
        configuration->shouldHideNavigationOnTap = false;
        configuration->daysModeNavBackground = QColor(30, 140, 90);
        configuration->tintColor = QColor(200, 40, 120);
        testbooks::BookFiles files;
        files.metadata += QStringLiteral("<meta name=\"original-resolution\" content=\"1536x2048\"/>");
        files.manifest = QStringLiteral(
            "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
        files.spine = QStringLiteral("<itemref idref=\"c1\"/>");
        files.extra.insert(QStringLiteral("OEBPS/Text/c1.xhtml"),
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>"
                           "<p>The <span id=\"word\">lighthouse</span> keeper slept.</p></body></html>");
        files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                           testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol><li>"
                                                                 "<a href=\"Text/c1.xhtml\">One</a></li></ol></nav>")));
        reader = EPUBReader::make(
            std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Mouse.epub"), files.files()),
            configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(400, 560));
        ASSERT_TRUE(eventually([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(eventually([&] {
            const auto cell = center->currentPageCell();
            return cell && cell->page()->status.value() == EPUBPageView::Status::loaded;
        }));
        engine = std::dynamic_pointer_cast<EngineWebView>(center->currentPageCell()->page()->pageWebView());
        ASSERT_NE(engine, nullptr);
        // The engine has drawn the page, so that it takes input.
        ReadingSurface::run([view = QPointer<Platform::Web::WebView>(engine->webView())]() -> Platform::Async<void> {
            if (view) {
                co_await view->frameDrawn();
            }
        });
    }

    void TearDown() override {
        engine.reset();
        window.reset();
    }

    // The widget of the page that takes the mouse, and the middle of the word on it.
    QWidget* surface() const { return ReadingSurface::pageWidget(*engine); }
    QPointF wordCentre() const {
        const QVariant rect = Platform::blockingWait(engine->evaluate(QStringLiteral(
            "(function () { var r = document.getElementById('word').getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")));
        const QVariantList centre = rect.toList();
        return centre.size() == 2 ? QPointF(centre[0].toDouble(), centre[1].toDouble()) : QPointF();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) const {
        QWidget* target = surface();
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) const {
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    /// The word picked with a double click (the second press comes as widgets get it, as the
    /// double click), then the menu a right click opens on it: its action titled `title`.
    QAction* pickWordAndChoose(QPointF word, const QString& title) const {
        click(word);
        mouse(QEvent::MouseButtonDblClick, word, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(
            eventually([&] { return pageScript(QStringLiteral("getSelectedText()")) == QLatin1String("lighthouse"); }));
        click(word, Qt::RightButton);
        QAction* chosen = nullptr;
        EXPECT_TRUE(eventually([&] {
            if (QMenu* menu = engine->editMenu(); menu && menu->isVisible()) {
                for (QAction* action : menu->actions()) {
                    if (action->text() == title) {
                        chosen = action;
                    }
                }
            }
            return chosen != nullptr;
        }));
        return chosen;
    }
    QString pageScript(const QString& script) const {
        return Platform::blockingWait(engine->evaluate(script)).toString();
    }

    // The product's waits run on it and end only when a test moves it (these need none); the
    // engine's work goes on in real time.
    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<ReaderConfiguration> configuration;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ContentViewController> center;
    std::shared_ptr<EngineWebView> engine;
};

} // namespace

// A word picked with a double click, "Add Note" chosen from the menu that a right click
// opens: the note editor comes up on the passage with its bar in the reader's colours, and
// a typed note saved keeps the mark on the page.
TEST_F(ReaderWithTheMouse, AWordMarkedWithANoteOpensTheStyledNoteEditor) {
    const QPointF word = wordCentre();
    ASSERT_FALSE(word.isNull());
    QAction* addNote = pickWordAndChoose(word, QStringLiteral("Add Note"));
    ASSERT_NE(addNote, nullptr);
    addNote->trigger();

    std::shared_ptr<Platform::UINavigationController> navigation;
    std::shared_ptr<AddHighlightNote> editor;
    ASSERT_TRUE(eventually([&] {
        navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
        editor = navigation ? std::dynamic_pointer_cast<AddHighlightNote>(navigation->topViewController()) : nullptr;
        return editor && editor->view()->isVisible();
    }));
    EXPECT_EQ(editor->highlightLabel()->text(), QStringLiteral("lighthouse"));
    EXPECT_EQ(pageScript(QStringLiteral("document.querySelector('highlight').textContent")), QStringLiteral("lighthouse"));

    // The bar: shown, in the day colour with a black title in the reader's bar font, tinted,
    // Save on its right in the tint.
    QWidget* bar = navigation->navigationBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage barPicture = bar->grab().toImage();
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-note-editor"));
    EXPECT_EQ(barPicture.pixelColor(2, 2), configuration->daysModeNavBackground);
    const auto& appearance = navigation->standardAppearance();
    EXPECT_EQ(appearance.titleColor, QColor(Qt::black));
    EXPECT_EQ(appearance.tintColor, configuration->tintColor);
    ASSERT_TRUE(appearance.titleFont);
    EXPECT_EQ(appearance.titleFont->family(), namedFont(QStringLiteral("Avenir-Light"), 17).family());
    ASSERT_EQ(editor->navigationItem().rightBarButtonItems().size(), 1u);
    const auto save = editor->navigationItem().rightBarButtonItems()[0];
    EXPECT_EQ(save->title(), QStringLiteral("Save"));
    ASSERT_NE(save->view(), nullptr);
    EXPECT_TRUE(save->view()->isVisible());
    EXPECT_EQ(Platform::tintColor(save->view()), configuration->tintColor);

    // A note typed and saved: the editor goes, the mark stays.
    for (const QChar character : QStringLiteral("Lit")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor->textView(), &press);
    }
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Lit"));
    save->trigger();
    ASSERT_TRUE(eventually([&] { return center->presentedViewController() == nullptr; }));
    EXPECT_TRUE(editor->highlightSaved());
    EXPECT_EQ(pageScript(QStringLiteral("String(document.querySelectorAll('highlight').length)")), QStringLiteral("1"));
}

// With the bars hidden by taps: a click on a marked word brings up its menu and no bars; once
// the menu has gone, the first tap shows no bars either (on a touch screen it is the one that
// closes the menu), and the next brings the bars back.
TEST_F(ReaderWithTheMouse, TapsBringTheBarsBackOnceAMarksMenuHasGone) {
    const QPointF word = wordCentre();
    ASSERT_FALSE(word.isNull());
    configuration->shouldHideNavigationOnTap = true;
    center->updateBarsStatus(true, false);
    clock.advance(1s); // the bars' slide
    ASSERT_TRUE(center->isNavigationBarHidden());
    // A tap's wait ends: the bars are hidden or not.
    const auto tapAt = [&](QPointF at) {
        clock.mark();
        click(at);
        ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap));
        clock.advanceTo(ReadingSurface::waits::tap);
    };

    // The word marked from its menu (which closes, as a chosen menu does); the mark's own menu
    // comes up, and is closed.
    QAction* mark = pickWordAndChoose(word, QStringLiteral("Highlight"));
    ASSERT_NE(mark, nullptr);
    const QPointer<QMenu> chooser = engine->editMenu();
    mark->trigger();
    chooser->close();
    ASSERT_TRUE(eventually([&] {
        return pageScript(QStringLiteral("String(document.querySelectorAll('highlight').length)")) == "1" &&
               engine->editMenu() != chooser.data() && engine->isMenuVisible();
    }));
    engine->editMenu()->close();
    clock.advance(1s);

    // The mark clicked: its menu comes up, the bars stay hidden (whether the click found the
    // word still picked or not).
    const QPointF marked = wordCentre();
    click(marked);
    ASSERT_TRUE(eventually([&] { return engine->isMenuVisible(); }));
    clock.advance(1s);
    EXPECT_TRUE(center->isNavigationBarHidden());
    ASSERT_TRUE(eventually([&] { return pageScript(QStringLiteral("getSelectedText()")).isEmpty(); }));
    // The menu closed (by a choice, or a click beside it): the first tap shows no bars, the
    // second does.
    engine->editMenu()->close();
    // (Two places: two clicks in one place would be the engine's double click, picking a word.)
    tapAt(QPointF(marked.x(), marked.y() + 200));
    EXPECT_TRUE(center->isNavigationBarHidden());
    tapAt(QPointF(marked.x(), marked.y() + 300));
    EXPECT_FALSE(center->isNavigationBarHidden());
}

// A click on a page is a tap the page's delegate hears, with the page view tapped.
TEST_F(ReaderWithTheMouse, ATapOnAPageReachesThePageDelegate) {
    const auto journal = std::make_shared<TapJournal>();
    center->setPageDelegate(journal);
    click(QPointF(200, 300));
    ASSERT_TRUE(eventually([&] { return !journal->tapped.empty(); }));
    EXPECT_EQ(journal->tapped.size(), 1u);
    EXPECT_EQ(journal->tapped.front(), center->currentPageCell()->page().get());
}

// A page's mode refreshed from its cell is the page view's own refresh: by day it hides the
// night backdrop.
TEST_F(ReaderWithTheMouse, RefreshingAPagesModeRunsThePageViewsRefresh) {
    QWidget* backdrop = engine->colorView();
    ASSERT_NE(backdrop, nullptr);
    engine->setColorViewFrame(QRectF(0, 0, 40, 40));
    ASSERT_FALSE(backdrop->isHidden());
    center->currentPageCell()->refreshPageMode();
    EXPECT_TRUE(eventually([&] { return backdrop->isHidden(); }));
}

// A page view knows the resolution its book was made for once it has a reader.
TEST_F(ReaderWithTheMouse, APageViewTellsItsBooksOriginalResolution) {
    EXPECT_EQ(center->currentPageCell()->page()->originalResolution(), QSizeF(1536, 2048));
    const auto unused = EPUBPageView::make(EngineWebView::factory(QSize(100, 100)));
    EXPECT_EQ(unused->originalResolution(), std::nullopt);
}
