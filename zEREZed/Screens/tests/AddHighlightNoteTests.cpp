/*
 * Checks the editor that attaches a note to a highlight: what it saves, when it takes the
 * highlight off the page again, and how it looks by day and at night. The fixture ties a fake
 * container to the reader and presents the editor from a plain view controller. Time and events
 * move only when a test calls settle() or closed(), so each check must follow one of these once
 * the editor has been asked to save or close.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/ReaderFonts.h>
#include <zEREZed/Screens/AddHighlightNote.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIKeyboard.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

// Stands in for the page on screen. Removing the highlight just raises a counter, which tells a
// test whether the editor asked for it.
struct NoteCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return nullptr; }
    Platform::Async<void> removeThisHighlight() override {
        ++removals;
        co_return;
    }
    int removals = 0;
};

using NoteCenter = ScreensTest::FakeCenter<NoteCell>;

using NoteContainer = ScreensTest::FakeContainer<NoteCenter>;

class NoteEditor : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        // The editor is handed the reader and not the container, so this link has to exist before
        // an editor can reach the counting cell.
        reader->setReaderContainer(container);
    }

    // Presents an editor for `highlight` and returns it on screen.
    std::shared_ptr<AddHighlightNote> open(bool editing = false) {
        auto editor = std::make_shared<AddHighlightNote>(highlight, reader, configuration);
        editor->isEditHighlight = editing;
        presenter->present(editor, false);
        settle();
        return editor;
    }

    void closed() {
        // A dismissal may need several turns of clock and event loop. The limit of ten makes an
        // editor that stays open fail the expectation below instead of hanging the test.
        for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
            settle();
        }
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        // One more turn for work that the end of the dismissal has queued.
        settle();
    }

    void settle() {
        // The clock goes first, so that events posted by timers falling due are delivered in the
        // same turn.
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }

    int removals() const { return container->center->cell->removals; }

    Platform::Testing::TestClock clock;
    std::shared_ptr<NoteContainer> container = std::make_shared<NoteContainer>();
    std::shared_ptr<Platform::UIViewController> presenter = std::make_shared<Platform::UIViewController>();
    // The content has markup, a line break and 400 further characters, so this one highlight
    // exercises both the clean-up and the shortening of the label.
    std::shared_ptr<Highlight> highlight = std::make_shared<Highlight>(
        QStringLiteral("book"), QStringLiteral("<b>A</b> passage\n") + QString(400, QLatin1Char('x')), QString(),
        QString(), QDateTime(), QStringLiteral("h1"), 1, 0, -1, -1, std::nullopt);
};

} // namespace

TEST_F(NoteEditor, SavingATextKeepsItAndTheHighlight) {
    auto editor = open();
    // The tags and the line break are gone and 240 of the 400 x are left: 249 characters shown, or
    // 250 counting the dropped line break.
    EXPECT_EQ(editor->highlightLabel()->text(), QStringLiteral("A passage") + QString(240, QLatin1Char('x')));
    editor->textView()->setPlainText(QStringLiteral("My note"));
    ASSERT_EQ(editor->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_EQ(editor->navigationItem().rightBarButtonItems()[0]->title(), "Save");
    editor->navigationItem().rightBarButtonItems()[0]->trigger();
    closed();
    EXPECT_EQ(highlight->noteForHighlight, QStringLiteral("My note"));
    EXPECT_TRUE(editor->highlightSaved());
    EXPECT_EQ(removals(), 0);
}

// A saved note is kept with its highlight for the next reading; an edited note emptied and
// saved is taken away, the highlight kept.
TEST_F(NoteEditor, ASavedNoteIsKeptWithItsHighlight) {
    // Looks the highlights up again at each call, so the checks see what was stored and not just
    // the object the editor holds.
    const auto kept = [&] { return Highlight::allByBookId(*configuration, QStringLiteral("book"), std::nullopt); };
    auto editor = open();
    editor->textView()->setPlainText(QStringLiteral("My note"));
    editor->saveNote();
    closed();
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(kept().front()->noteForHighlight, QStringLiteral("My note"));

    editor = open(true);
    editor->textView()->clear();
    editor->saveNote();
    closed();
    // An emptied note ends as no value at all, not as an empty string; the same is expected of the
    // stored copy.
    EXPECT_FALSE(highlight->noteForHighlight);
    ASSERT_EQ(kept().size(), 1);
    EXPECT_FALSE(kept().front()->noteForHighlight);
    EXPECT_EQ(removals(), 0);
}

TEST_F(NoteEditor, LeavingWithoutANoteTakesANewHighlightOffThePage) {
    struct Case {
        bool editing;
        bool save; // with an empty text, else the close button
        int removals;
    };
    // A new highlight goes whether the empty note is saved or the editor closed. The last case
    // opens an existing highlight and closes it, which must leave it on the page.
    const Case cases[] = {{false, true, 1}, {false, false, 1}, {true, false, 0}};
    for (const Case& c : cases) {
        // The cases share one cell, so the count has to start from zero for each.
        container->center->cell->removals = 0;
        auto editor = open(c.editing);
        if (c.save) {
            editor->saveNote();
        } else {
            editor->navigationItem().leftBarButtonItem()->trigger();
        }
        closed();
        EXPECT_EQ(removals(), c.removals) << c.editing << c.save;
        EXPECT_FALSE(highlight->noteForHighlight);
    }

    // Without a page on screen nothing is removed.
    container->center->cell.reset();
    // The cell is gone now, and removals() would dereference it, so no count is read here. The
    // test is that saving still completes and the editor closes.
    auto editor = open();
    editor->saveNote();
    closed();
}

TEST_F(NoteEditor, EditingShowsTheNoteAndTheKeyboardMovesTheContent) {
    highlight->noteForHighlight = QStringLiteral("Earlier note");
    auto editor = open(true);
    EXPECT_EQ(editor->textView()->toPlainText(), "Earlier note");
    const QImage image = ScreensTest::ReaderFixture::snapshot(*editor->view(), QStringLiteral("NoteEditor"));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));

    // The keyboard's frame is 260 high, and that height is expected as the bottom inset. The hide
    // notice below carries no frame and must bring all insets back to zero.
    Platform::UIKeyboard::post(Platform::UIKeyboard::willShowNotification,
                               Platform::UIKeyboard::userInfo(QRectF(0, 300, 400, 260), 0.25, 7));
    EXPECT_EQ(editor->scrollView()->contentInset().bottom, 260);
    Platform::UIKeyboard::post(Platform::UIKeyboard::willHideNotification, {});
    EXPECT_EQ(editor->scrollView()->contentInset(), Platform::UIEdgeInsets{});
}

// The bar in the reader's colours by day and at night, tinted, with the bars' title font.
TEST_F(NoteEditor, TheBarTakesTheReadersDayOrNightColours) {
    configuration->daysModeNavBackground = QColor(240, 230, 200);
    configuration->nightModeNavBackground = QColor(20, 30, 60);
    configuration->tintColor = QColor(200, 40, 120);
    for (const bool night : {false, true}) {
        // The mode is set before the editor is made, and each round makes its own editor, so the
        // colours are those chosen on opening.
        reader->setNightMode(night);
        auto editor = std::make_shared<AddHighlightNote>(highlight, reader, configuration);
        const auto navigation = Platform::UINavigationController::withRoot(editor);
        // Starting from a hidden bar makes the visibility check below prove something.
        navigation->setNavigationBarHidden(true, false); // the editor shows it
        presenter->present(navigation, false);
        settle();
        QWidget* bar = navigation->navigationBar();
        ASSERT_TRUE(bar->isVisible()) << night;
        const QImage picture = bar->grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, 2), night ? configuration->nightModeNavBackground : configuration->daysModeNavBackground)
            << night;
        EXPECT_EQ(navigation->standardAppearance().titleColor, QColor(night ? Qt::white : Qt::black)) << night;
        EXPECT_EQ(navigation->standardAppearance().tintColor, configuration->tintColor);
        EXPECT_EQ(navigation->standardAppearance().titleFont, namedFont(QStringLiteral("Avenir-Light"), 17));
        const auto save = editor->navigationItem().rightBarButtonItems().at(0);
        ASSERT_NE(save->view(), nullptr);
        EXPECT_EQ(Platform::tintColor(save->view()), configuration->tintColor);
        // Both rounds use the same presenter, so this controller must be gone before the next one
        // is presented.
        presenter->dismiss(false);
        closed();
    }
}
