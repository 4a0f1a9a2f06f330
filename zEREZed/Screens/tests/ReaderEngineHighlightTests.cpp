// The reader on the real web engine as a person uses it with the mouse: a word picked on a
// page and marked with a note through the page's menu, and a tap on a page.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/Screens/AddHighlightNote.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/HighlightListViewController.h>
#include <zEREZed/Screens/PageViewController.h>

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
        files.metadata += QStringLiteral("<meta name=\"original-resolution\" content=\"1536x2048\"/>");
        files.manifest = QStringLiteral(
            "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
        files.spine = QStringLiteral("<itemref idref=\"c1\"/>");
        files.extra.insert(QStringLiteral("OEBPS/Text/c1.xhtml"),
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>"
                           "<p>The <span id=\"word\">lighthouse</span> <span id=\"keeper\">keeper</span> slept.</p>"
                           "</body></html>");
        files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                           testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol><li>"
                                                                 "<a href=\"Text/c1.xhtml\">One</a></li></ol></nav>")));
        open();
    }

    /// The book opened in a reader shown in a window, its page loaded and drawn.
    void open() {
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

    /// Ctrl+W, as a person closes the reader; then the reader and its window are gone.
    void closeWithCtrlW() {
        const auto listener = std::make_shared<ReadingSurface::CloseListener>();
        reader->setDelegate(listener);
        ReadingSurface::pressKey(surface(), *center, clock, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(eventually([&] { return listener->closed; }));
        engine.reset();
        center.reset();
        window.reset();
        container.reset();
        reader.reset();
    }

    void TearDown() override {
        engine.reset();
        window.reset();
    }

    // The widget of the page that takes the mouse, and the middle of the word on it.
    QWidget* surface() const { return ReadingSurface::pageWidget(*engine); }
    QPointF wordCentre(const QString& id = QStringLiteral("word")) const {
        const QVariant rect = Platform::blockingWait(engine->evaluate(QStringLiteral(
            "(function () { var r = document.getElementById('%1').getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()").arg(id)));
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
    QAction* pickWordAndChoose(QPointF word, const QString& title,
                               const QString& picked = QStringLiteral("lighthouse")) const {
        click(word);
        mouse(QEvent::MouseButtonDblClick, word, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(eventually([&] { return pageScript(QStringLiteral("getSelectedText()")) == picked; }));
        click(word, Qt::RightButton);
        return menuAction(title);
    }
    /// The action titled `title` of the page's menu once it shows (other than `shown`, a menu
    /// that showed before).
    QAction* menuAction(const QString& title, const QMenu* shown = nullptr) const {
        QAction* chosen = nullptr;
        EXPECT_TRUE(eventually([&] {
            if (QMenu* menu = engine->editMenu(); menu && menu != shown && menu->isVisible()) {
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
    /// The menu's action chosen as a person's click on it does: the menu closes, the action runs.
    static void choose(QAction* action) {
        if (auto* menu = qobject_cast<QMenu*>(action->parent())) {
            menu->close();
        }
        action->trigger();
    }
    QString pageScript(const QString& script) const {
        return Platform::blockingWait(engine->evaluate(script)).toString();
    }
    /// The marks on the page: "text|class" each, joined by ",".
    QString marks() const {
        return pageScript(QStringLiteral(
            "Array.prototype.map.call(document.querySelectorAll('highlight'),"
            " function (h) { return h.textContent + '|' + h.className; }).join(',')"));
    }
    /// The note editor once it shows over the reader.
    std::shared_ptr<AddHighlightNote> shownEditor() const {
        std::shared_ptr<AddHighlightNote> editor;
        EXPECT_TRUE(eventually([&] {
            const auto navigation =
                std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
            editor = navigation ? std::dynamic_pointer_cast<AddHighlightNote>(navigation->topViewController()) : nullptr;
            return editor && editor->view()->isVisible();
        }));
        return editor;
    }
    /// Typed as a person types once the editor shows: each key goes to the widget of the
    /// window that has the focus, which is the editor's text view.
    void type(const AddHighlightNote& editor, const QString& text) const {
        ASSERT_TRUE(eventually([&] { return window->focusWidget() == editor.textView(); }));
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(window->focusWidget(), &press);
        }
    }
    /// A bar button of the editor pressed (Save on the right, close on the left); then the
    /// editor has gone.
    void press(const std::shared_ptr<Platform::UIBarButtonItem>& item) const {
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(eventually([&] { return center->presentedViewController() == nullptr; }));
    }
    static std::shared_ptr<Platform::UIBarButtonItem> saveButton(AddHighlightNote& editor) {
        const auto& items = editor.navigationItem().rightBarButtonItems();
        return items.empty() ? nullptr : items.front();
    }
    /// The highlights kept for the book.
    QList<std::shared_ptr<Highlight>> kept() const {
        return Highlight::allByBookId(*configuration, QStringLiteral("Mouse"), std::nullopt);
    }
    /// The highlight list, opened with the bar's contents button.
    std::shared_ptr<HighlightListViewController> highlightList() const {
        center->navigationController()->setNavigationBarHidden(false, false);
        const auto& left = center->navigationItem().leftBarButtonItems();
        EXPECT_EQ(left.size(), 2u); // close, then contents
        if (left.size() != 2) {
            return nullptr;
        }
        left[1]->trigger();
        const auto navigation =
            std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
        const auto switcher = navigation && !navigation->viewControllers().empty()
                                  ? std::dynamic_pointer_cast<PageViewController>(navigation->viewControllers().front())
                                  : nullptr;
        const auto list = switcher ? std::dynamic_pointer_cast<HighlightListViewController>(switcher->viewControllerTwo)
                                   : nullptr;
        if (list) {
            list->view();
        }
        return list;
    }

    // The product's waits run on it and end only when a test moves it (these need none); the
    // engine's work goes on in real time.
    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    testbooks::BookFiles files;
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

// A word marked with a note through the right-click menu, the note typed as a person types
// and saved, the reader closed with Ctrl+W: opened again, the page shows the mark, the
// mark's menu opens its note, and the highlight list lists it with its note.
TEST_F(ReaderWithTheMouse, AMarkAndItsNoteAreBackWhenTheBookIsOpenedAgain) {
    QAction* addNote = pickWordAndChoose(wordCentre(), QStringLiteral("Add Note"));
    ASSERT_NE(addNote, nullptr);
    choose(addNote);
    auto editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    type(*editor, QStringLiteral("Lit"));
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Lit"));
    press(saveButton(*editor));
    closeWithCtrlW();

    open();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(eventually([&] { return marks() == QLatin1String("lighthouse|highlight-yellow"); })) << marks().toStdString();
    click(wordCentre());
    QAction* editNote = menuAction(QStringLiteral("Edit Note"));
    ASSERT_NE(editNote, nullptr);
    choose(editNote);
    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Lit"));
    EXPECT_EQ(editor->highlightLabel()->text(), QStringLiteral("lighthouse"));
    press(editor->navigationItem().leftBarButtonItem());
    EXPECT_EQ(marks(), QStringLiteral("lighthouse|highlight-yellow"));

    const auto list = highlightList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->highlights.size(), 1);
    EXPECT_EQ(list->highlights.front()->content, QStringLiteral("lighthouse"));
    EXPECT_EQ(list->highlights.front()->noteForHighlight, QStringLiteral("Lit"));
}

// "Add Note" and "Edit Note" from each menu that offers them open the editor: on the mark
// meant from the menu that comes up at a word just marked and from a click on the mark, each
// showing the note saved before and keeping the one saved now; on a word picked and marked
// anew from the right-click menu.
TEST_F(ReaderWithTheMouse, AddNoteAndEditNoteOpenTheNoteEditorFromEveryMenu) {
    QAction* mark = pickWordAndChoose(wordCentre(), QStringLiteral("Highlight"));
    ASSERT_NE(mark, nullptr);
    const QPointer<QMenu> chooser = engine->editMenu();
    choose(mark);
    ASSERT_TRUE(eventually([&] { return kept().size() == 1; }));
    EXPECT_FALSE(kept().front()->noteForHighlight);

    struct Step {
        bool afterMarking; // else the mark clicked
        const char* title;
    };
    const Step steps[] = {{true, "Add Note"}, {false, "Edit Note"}, {false, "Add Note"}};
    QString note;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        if (!step.afterMarking) {
            click(wordCentre());
        }
        QAction* action = menuAction(QString::fromLatin1(step.title), chooser.data());
        ASSERT_NE(action, nullptr);
        choose(action);
        const auto editor = shownEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isEditHighlight);
        EXPECT_EQ(editor->textView()->toPlainText(), note);
        type(*editor, QStringLiteral("+"));
        note += QLatin1Char('+');
        press(saveButton(*editor));
        ASSERT_EQ(kept().size(), 1);
        EXPECT_EQ(kept().front()->noteForHighlight, note);
        EXPECT_EQ(marks(), QStringLiteral("lighthouse|highlight-yellow"));
    }

    QAction* editNote = pickWordAndChoose(wordCentre(QStringLiteral("keeper")), QStringLiteral("Edit Note"),
                                          QStringLiteral("keeper"));
    ASSERT_NE(editNote, nullptr);
    choose(editNote);
    const auto editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEditHighlight);
    EXPECT_EQ(editor->highlightLabel()->text(), QStringLiteral("keeper"));
    type(*editor, QStringLiteral("k"));
    press(saveButton(*editor));
    EXPECT_EQ(marks(), QStringLiteral("lighthouse|highlight-yellow,keeper|highlight-yellow"));
    ASSERT_EQ(kept().size(), 2);
    EXPECT_EQ(kept().back()->noteForHighlight, QStringLiteral("k"));
}

// A highlight deleted from the highlight list leaves the page and the kept highlights: the
// book opened again shows no mark.
TEST_F(ReaderWithTheMouse, AHighlightDeletedFromTheListIsGoneForGood) {
    QAction* mark = pickWordAndChoose(wordCentre(), QStringLiteral("Highlight"));
    ASSERT_NE(mark, nullptr);
    choose(mark);
    ASSERT_TRUE(eventually([&] { return kept().size() == 1; }));
    ASSERT_TRUE(eventually([&] { return !marks().isEmpty(); }));
    if (QMenu* menu = engine->editMenu()) {
        menu->close();
    }

    const auto list = highlightList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->highlights.size(), 1);
    list->commit(HighlightListViewController::EditingStyle::delete_, Platform::IndexPath::forRow(0, 0));
    EXPECT_TRUE(list->highlights.isEmpty());
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_TRUE(eventually([&] { return marks().isEmpty(); }));
    center->dismiss(false);
    ASSERT_TRUE(eventually([&] { return center->presentedViewController() == nullptr; }));

    closeWithCtrlW();
    open();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(marks(), QString());
}
