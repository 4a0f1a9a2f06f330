/*
 * Checks how the reading screen shows other screens over itself and removes them: contents
 * switcher, quote card, note editor, action sheet. Sharing, page moves, the bars and a timed
 * colour change are checked too. Each test opens a book on the fake page view, acts on the centre
 * controller and looks at what it presents. Time is virtual: animations move only when a test
 * advances the fixture's clock, while page loads need only the event loop and main actor to turn.
 * Where screens follow one another, the former must be gone first, since the lookup reads whatever
 * is presented at that moment.
 */
#include "ReadingSurfaceSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/Highlight.h>
#include <zEREZed/Screens/AddHighlightNote.h>
#include <zEREZed/Screens/ChapterListCell.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/HighlightListViewController.h>
#include <zEREZed/Screens/PageViewController.h>
#include <zEREZed/Screens/QuoteShare.h>

#include <Platform/UI/Sharing.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIView.h>

#include <QPushButton>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::ReadingSurfaceTest;
using ReadingSurface::run;
using ReadingSurface::waitUntil;

namespace {

// Keeps the items of each call in order instead of handing them on. The completion is not called,
// so a test can't wait for one.
struct RecordingSharing final : Platform::Sharing {
    void share(Platform::UIViewController&, Platform::ShareItems items, Completion) override { shared.append(items); }
    QList<Platform::ShareItems> shared;
};

// The device kind for one test; the former one comes back at its end.
struct Idiom {
    // Relies on the setter returning the kind it replaces. Objects in nested scopes therefore
    // unwind in the right order, the inner one restoring the outer one's kind.
    explicit Idiom(Platform::UIUserInterfaceIdiom idiom) : former(Platform::UIDevice::setUserInterfaceIdiom(idiom)) {}
    ~Idiom() { Platform::UIDevice::setUserInterfaceIdiom(former); }
    Platform::UIUserInterfaceIdiom former;
};

class Presenting : public ReadingSurfaceTest {
protected:
    // The titles are set before the reader is made from the configuration. The page check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value; after a failed
    // load the caller still gets the controller.
    std::shared_ptr<ContentViewController> open(int chapters = 4) {
        configuration->localizedContentsTitle = QStringLiteral("Contents");
        configuration->localizedHighlightsTitle = QStringLiteral("Highlights");
        reader = makeReader(ReadingSurface::chaptersBook(chapters));
        container = show(reader);
        const auto center = container->contentViewController();
        EXPECT_TRUE(onPage(center, 1));
        return center;
    }

    // The presented screen's navigation controller and its root, as `Root`.
    template <class Root>
    std::shared_ptr<Root> presentedRoot(const std::shared_ptr<ContentViewController>& center) {
        // Kept in the fixture so that a test can also read the presentation style, which belongs
        // to the navigation controller and not to its root. Each call replaces it, and it becomes
        // null if something else, or nothing, is presented.
        presented = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
        if (!presented || presented->viewControllers().empty()) {
            return nullptr;
        }
        // Null also when the root is of another type, so a caller's null check tests the kind of
        // screen as well.
        return std::dynamic_pointer_cast<Root>(presented->viewControllers().front());
    }

    // Runs the clock and the event loop until nothing is presented any more.
    bool dismissed(const std::shared_ptr<ContentViewController>& center) {
        // At most 50 turns of 50 ms, which is 2.5 s of virtual time. The clock has to be moved
        // here because an animated dismissal would not progress by itself; draining then runs the
        // main actor's work that became due.
        for (int turn = 0; turn < 50 && center->presentedViewController(); ++turn) {
            clock.advance(50ms);
            QCoreApplication::processEvents();
            Platform::MainExecutor::shared().drain();
        }
        return center->presentedViewController() == nullptr;
    }

    // What the window shows, kept for a person to look at.
    void snapshot(const QString& name) {
        // One virtual second lets a running presentation move on before the window is grabbed.
        // Every snapshot therefore also shifts the clock for the rest of its test.
        clock.advance(1s);
        QCoreApplication::processEvents();
        ScreensTest::keep(window->grab().toImage(), name);
    }

    // Members of this class are destroyed before those of the base, so the container is released
    // while the window and the clock still exist.
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<Platform::UINavigationController> presented;
};

TEST_F(Presenting, TheContentsButtonOpensTheSwitcherAndAChosenChapterMovesThePage) {
    const auto center = open();
    center->navigationController()->setNavigationBarHidden(false, false);
    const auto& left = center->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u); // close, then contents
    for (const auto& items : {left, center->navigationItem().rightBarButtonItems()}) {
        for (const auto& item : items) {
            EXPECT_FALSE(item->image().isNull()); // every bar button has its icon
        }
    }
    snapshot(QStringLiteral("reader-bar"));
    // Read after the snapshot and just before the button is triggered, so the later comparison
    // covers only what opening the switcher does.
    const bool barsHidden = center->barsHidden().value();
    left[1]->trigger();

    const auto switcher = presentedRoot<PageViewController>(center);
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->segmentedControlItems, QStringList({QStringLiteral("Contents"), QStringLiteral("Highlights")}));
    const auto list = std::dynamic_pointer_cast<ChapterListViewController>(switcher->viewControllerOne);
    ASSERT_NE(list, nullptr);
    // The cast takes the controller's address as a delegate, which may differ from the address of
    // the whole object when a class has several bases.
    EXPECT_EQ(list->delegate().get(), static_cast<EPUBReaderChapterListDelegate*>(center.get()));
    EXPECT_NE(std::dynamic_pointer_cast<HighlightListViewController>(switcher->viewControllerTwo), nullptr);
    // An optional without a value is unequal to any bool, so this also fails if the state is no
    // longer known.
    EXPECT_EQ(center->barsHidden(), barsHidden); // the bars stay as they were
    snapshot(QStringLiteral("reader-contents-switcher"));

    // Asked for only for its effect, before the entries and the table are used.
    list->view();
    ASSERT_EQ(list->tocItems().size(), 4);
    // Rows count from 0 and pages from 1: row 2 is the third chapter, so page 3 and Text/c3.xhtml
    // are expected below.
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(2, 0));
    EXPECT_TRUE(dismissed(center));
    EXPECT_TRUE(onPage(center, 3));
    EXPECT_TRUE(ReadingSurface::fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c3.xhtml")));
}

// The contents of a book whose files, links and ids are Japanese (escaped or not): every entry
// of its NCX (its elements prefixed) is a row with its label, and each row leads to its chapter
// and, where it names one, to its heading; with an NCX that lists nothing, every entry of its
// navigation document.
TEST_F(Presenting, EveryContentsEntryOfABookWithJapaneseFileNamesShowsAndLeadsToItsChapter) {
    configuration->localizedContentsTitle = QStringLiteral("Contents");
    // Both books are made under the same file name, so a position kept for the first could
    // otherwise be applied to the second.
    configuration->loadSavedPositionForCurrentBook = false; // each book opens at its start
    for (const auto ncx : {testbooks::JapaneseNcx::chaptersAndHeadings, testbooks::JapaneseNcx::nothing}) {
        SCOPED_TRACE(ncx == testbooks::JapaneseNcx::nothing ? "empty NCX" : "NCX");
        reader = makeReader(testbooks::japaneseNamesBook(ncx));
        container = show(reader);
        const auto center = container->contentViewController();
        ASSERT_TRUE(onPage(center, 1));
        center->navigationController()->setNavigationBarHidden(false, false);
        const QList<testbooks::JapaneseNamesEntry> entries = testbooks::japaneseNamesContents(ncx);
        for (qsizetype row = 0; row < entries.size(); ++row) {
            const testbooks::JapaneseNamesEntry& expected = entries[row];
            SCOPED_TRACE((expected.label + u' ' + expected.file + u'#' + expected.fragment).toStdString());
            // Choosing a row dismisses the switcher, so it is opened anew for each entry. Index 1
            // is the contents button, after the close button.
            center->navigationItem().leftBarButtonItems().at(1)->trigger();
            const auto switcher = presentedRoot<PageViewController>(center);
            ASSERT_NE(switcher, nullptr);
            const auto list = std::dynamic_pointer_cast<ChapterListViewController>(switcher->viewControllerOne);
            ASSERT_NE(list, nullptr);
            list->view();
            ASSERT_EQ(list->numberOfItems(*list->tableView(), 0), int(entries.size()));
            const auto path = Platform::IndexPath::forRow(int(row), 0);
            const auto* cell = static_cast<ChapterListCell*>(list->cellForItem(*list->tableView(), path));
            EXPECT_EQ(cell->indexLabel()->text(), expected.label);
            list->didSelectItem(*list->tableView(), path);
            // Must hold before the next row: the lookup would otherwise find the old switcher
            // still presented.
            ASSERT_TRUE(dismissed(center));
            ASSERT_TRUE(onPage(center, expected.page));
            EXPECT_TRUE(ReadingSurface::fakeOf(center->currentPageCell())->resourcePath.endsWith(expected.file));
            if (!expected.fragment.isEmpty()) {
                // The prefix ends with the closing quote, so the whole fragment has to match while
                // later arguments stay free: for "a" it accepts "showAnchor('a', ..." but not
                // "showAnchor('ab'...".
                const QString anchor = QStringLiteral("showAnchor('%1'").arg(expected.fragment);
                EXPECT_TRUE(ReadingSurface::waitUntil([&] {
                    // Looked up again at each check, because the current cell may change during
                    // the wait.
                    const auto* page = ReadingSurface::fakeOf(center->currentPageCell());
                    return page && std::any_of(page->scripts.begin(), page->scripts.end(),
                                               [&](const QString& script) { return script.startsWith(anchor); });
                }));
            }
        }
        // The container goes first, while its view's window still exists. Otherwise the next
        // show() would replace the window with the old container still held, and a Qt parent
        // deletes its child widgets.
        container.reset();
        window.reset();
        reader.reset();
    }
}

// On a pad both screens are form sheets, each the root of a navigation controller of its own.
TEST_F(Presenting, TheQuoteCardAndTheNoteEditorComeInTheirOwnNavigationController) {
    const Idiom pad(Platform::UIUserInterfaceIdiom::pad);
    const auto center = open(2);
    center->presentQuoteShare(QStringLiteral("A line\nworth <b>keeping</b>"));
    const auto quote = presentedRoot<QuoteShare>(center);
    ASSERT_NE(quote, nullptr);
    // The tags are dropped and their text stays; the line break goes without a space in its place,
    // which joins "line" and "worth".
    EXPECT_EQ(quote->quoteText, QStringLiteral("A lineworth keeping"));
    EXPECT_EQ(presented->modalPresentationStyle(), Platform::UIModalPresentationStyle::formSheet);
    snapshot(QStringLiteral("reader-quote-card"));
    center->dismiss(false);
    ASSERT_TRUE(dismissed(center));

    auto highlight = std::make_shared<Highlight>(QStringLiteral("Story"), QStringLiteral("A kept passage"), QString(),
                                                 QString(), QDateTime(), QStringLiteral("h1"), 1, 0, -1, -1,
                                                 std::nullopt);
    center->presentHighlightNote(highlight, false);
    const auto editor = presentedRoot<AddHighlightNote>(center);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEditHighlight);
    EXPECT_EQ(presented->modalPresentationStyle(), Platform::UIModalPresentationStyle::formSheet);
    EXPECT_EQ(editor->highlightLabel()->text(), QStringLiteral("A kept passage"));
    snapshot(QStringLiteral("reader-note-editor"));
}

// Makes the same call as the pad test, so the device kind alone accounts for the other style.
TEST_F(Presenting, OnAPhoneTheQuoteCardIsNoFormSheet) {
    const Idiom phone(Platform::UIUserInterfaceIdiom::phone);
    const auto center = open(1);
    center->presentQuoteShare(QStringLiteral("Quote"));
    // Also fills `presented`, which the next line dereferences.
    ASSERT_NE(presentedRoot<QuoteShare>(center), nullptr);
    EXPECT_NE(presented->modalPresentationStyle(), Platform::UIModalPresentationStyle::formSheet);
}

// Follows a sheet from its description to the alert built from it, then clicks a real button to
// see which handler runs.
TEST_F(Presenting, AnActionSheetRunsTheChosenActionAndPointsAtThePassageOnAPad) {
    const Idiom pad(Platform::UIUserInterfaceIdiom::pad);
    const auto center = open(2);
    QStringList chosen;
    ReaderActionSheet sheet;
    sheet.sourceRect = QRectF(10, 20, 30, 40);
    sheet.actions = {
        {QStringLiteral("Image"), ReaderSheetAction::Style::normal, [&] { chosen << QStringLiteral("image"); }},
        {QStringLiteral("Text"), ReaderSheetAction::Style::normal, [&] { chosen << QStringLiteral("text"); }},
        {QStringLiteral("Cancel"), ReaderSheetAction::Style::cancel, nullptr},
    };
    center->presentActionSheet(sheet);
    const auto alert = std::dynamic_pointer_cast<Platform::UIAlertController>(center->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), Platform::UIAlertController::Style::actionSheet);
    EXPECT_TRUE(alert->title().isEmpty());
    EXPECT_TRUE(alert->message().isEmpty());
    ASSERT_EQ(alert->actions().size(), 3u);
    EXPECT_EQ(alert->actions()[2].style(), Platform::UIAlertAction::Style::cancel);
    const auto popover = alert->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // The rectangle is passed on unchanged, so it has to be in the coordinates of this view, the
    // current page's.
    EXPECT_EQ(popover->sourceView(), center->currentPageCell()->view());
    EXPECT_EQ(popover->sourceRect(), QRectF(10, 20, 30, 40));
    snapshot(QStringLiteral("reader-action-sheet"));

    for (QPushButton* button : alert->view()->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Text")) {
            button->click();
        }
    }
    EXPECT_TRUE(dismissed(center));
    // The handler may run only after the sheet has gone, so its result is waited for. Comparing
    // the whole list then shows that "image" did not run and "text" ran once.
    EXPECT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("text")});
}

TEST_F(Presenting, APassageIsSharedAsItsQuoteAndTheBarsAreReported) {
    const auto sharing = std::make_shared<RecordingSharing>();
    const auto former = Platform::Sharing::setCurrent(sharing);
    configuration->localizedShareHighlightSubject = QStringLiteral("Notes from");
    const auto center = open(2);
    center->shareHighlight(QStringLiteral("Kept words"), QRectF(1, 2, 3, 4));
    // Checked without a wait: the share has to be handed over before shareHighlight returns.
    ASSERT_EQ(sharing->shared.size(), 1);
    // The curly quotes are not in the passage given above, so they must be added on the way.
    // Joining the texts leaves open which of them holds the quote.
    EXPECT_TRUE(sharing->shared.front().texts.join(u'\n').contains(QStringLiteral("“Kept words”")));
    Platform::Sharing::setCurrent(former);

    const auto navigation = center->navigationController();
    ASSERT_NE(navigation, nullptr);
    // Not animated, so the state can be read at once without moving the clock.
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(center->barsHidden(), std::optional<bool>(true));
    navigation->setNavigationBarHidden(false, false);
    EXPECT_EQ(center->barsHidden(), std::optional<bool>(false));
}

TEST_F(Presenting, AFragmentMoveLandsOnItsPageAndTheNightChangeAnimatesToItsEnd) {
    const auto center = open(3);
    // Blocks until the move has ended. "top" is the id that chaptersBook gives the paragraph of
    // each chapter.
    run([center] { return center->changePageWithFragment(2, QStringLiteral("top"), false); });
    EXPECT_TRUE(onPage(center, 2));

    // The night-mode colours move over the animation's time and the caller resumes after it.
    QWidget* view = center->view();
    // A known start: red goes from 255 to 19, so a value above 19 means the change is not
    // complete.
    Platform::setBackgroundColor(view, QColor(Qt::white));
    bool resumed = false;
    Platform::Task<void>::on(Platform::MainActor::shared(), [&]() -> Platform::Async<void> {
        co_await center->animate(0.6, [view] { Platform::setBackgroundColor(view, QColor(19, 19, 19)); });
        resumed = true;
    });
    // Starts the queued task, so the animation begins before the clock moves and the 300 ms count
    // from its start.
    Platform::MainExecutor::shared().drain();
    // Half of the 600 ms: the caller must still be suspended and the colour still on its way,
    // whatever the animation's curve.
    clock.advance(300ms);
    QCoreApplication::processEvents();
    Platform::MainExecutor::shared().drain();
    EXPECT_FALSE(resumed);
    EXPECT_GT(Platform::backgroundColor(view)->red(), 19);
    // Brings the total to 700 ms, past the end at 600 ms. The caller's resumption is main-actor
    // work, hence the wait that follows.
    clock.advance(400ms);
    EXPECT_TRUE(waitUntil([&] { return resumed; }));
    EXPECT_EQ(Platform::backgroundColor(view), QColor(19, 19, 19));
}

} // namespace
