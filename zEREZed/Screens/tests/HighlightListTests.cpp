/*
 * Drives the highlight list through a fake reader container: a test fills the list with Highlight
 * objects, acts on it, then reads back the table's cells, the highlights array and what the fakes
 * recorded. Page turns land in the centre's turns and removed marks in the page's
 * removedHighlights, so both can be checked without a real book page. Effects may arrive later
 * than the call that causes them, so settle() moves the test clock and runs the event loop between
 * an action and its check. make() shows the list's view on its own for tests of rows and cells,
 * while presented() puts it over a presenter so that its closing can be watched.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/HighlightListViewController.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTextBlock>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

// Stores the arguments of a page turn instead of performing one. The coroutine awaits nothing, so
// code waiting for the turn is not held up by an animation.
struct TurningCenter final : ScreensTest::FakeCenter<testbooks::ScrollingCell> {
    Platform::Async<void> changePageWithFragment(int page, QString fragment, bool animated) override {
        turns.push_back({page, fragment, animated});
        co_return;
    }
    struct Turn {
        int page;
        QString fragment;
        bool animated;
    };
    std::vector<Turn> turns;
};
using Container = ScreensTest::FakeContainer<TurningCenter>;

class HighlightList : public ScreensTest::ReaderFixture {
protected:
    // The link is made in both directions: the container holds the reader and the reader is told
    // of the container. A test for a reader without a container undoes only the second half, with
    // setReaderContainer(nullptr).
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
    }
    // The given rows replace whatever the list holds after construction, so reloadData() has to
    // follow the assignment. Settling before the return lets the layout run, because the tests
    // look up cells at once. The width of 360 is part of the expected figures: 320 for a label is
    // 360 less a margin of 20 on each side.
    std::shared_ptr<HighlightListViewController> make(QList<std::shared_ptr<Highlight>> rows = {}) {
        auto list = std::make_shared<HighlightListViewController>(reader, configuration);
        list->view()->resize(360, 640);
        list->view()->show();
        list->highlights = std::move(rows);
        list->tableView()->reloadData();
        settle();
        return list;
    }
    // Unlike make(), this settles before the rows are assigned, so the presentation is through
    // before they are put in place. It does not settle after reloadData(); callers select by index
    // path and need no cells.
    std::shared_ptr<HighlightListViewController> presented(QList<std::shared_ptr<Highlight>> rows) {
        auto list = std::make_shared<HighlightListViewController>(reader, configuration);
        presenter->present(list, false);
        settle();
        list->highlights = std::move(rows);
        list->tableView()->reloadData();
        return list;
    }
    // The clock moves first, so that events posted by timers falling due are delivered by the
    // processEvents() of the same call.
    void settle() {
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }
    // Closing may need several turns of the event loop. The limit of ten makes a list that never
    // closes fail the expectation instead of hanging the test.
    void closed() {
        for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
            settle();
        }
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
    // The identifier is "h" followed by the type, so type 1 gives the "h1" that later appears as a
    // turn's fragment or a removed mark. Two rows of the same type share an identifier; use
    // different types where a test must tell them apart. The fixed date is the one the date label
    // is checked against.
    static std::shared_ptr<Highlight> highlight(QString content, int type, int page = 1,
                                                std::optional<QString> note = std::nullopt) {
        return std::make_shared<Highlight>(QStringLiteral("Story"), std::move(content), QString(), QString(),
                                           QDateTime(QDate(2024, 12, 30), QTime(9, 5)),
                                           QStringLiteral("h%1").arg(type), page, type, 0, 5, std::move(note));
    }
    // The passage is read from the QTextDocument that is a child of its label, which gives access
    // to character formats as well as text. The document belongs to the label, so don't keep the
    // pointer across a reload or a scroll. The result is null when the row has no cell, as happens
    // outside the visible part.
    static const QTextDocument* passage(HighlightListViewController& list, int row) {
        auto* cell = list.tableView()->cellForItem(Platform::IndexPath::forRow(row, 0));
        QWidget* label = cell ? HighlightListViewController::labelWithTag(*cell, HighlightListViewController::passageTag)
                              : nullptr;
        return label ? label->findChild<QTextDocument*>() : nullptr;
    }
    // Null can mean that the row has no cell or that its cell has no such label. Before expecting
    // null for a missing label, make sure the row has a cell, for instance by reading its passage
    // first.
    static QWidget* label(HighlightListViewController& list, int row, int tag) {
        auto* cell = list.tableView()->cellForItem(Platform::IndexPath::forRow(row, 0));
        return cell ? HighlightListViewController::labelWithTag(*cell, tag) : nullptr;
    }
    // Goes through the fixture's own container, so the recorded turns stay readable after the
    // reader has been given a null container.
    TurningCenter& center() const { return *container->center; }
    testbooks::ScrollingPage& page() const { return *container->center->cell->page; }

    // Members are destroyed in reverse order, so the clock outlives the container and the
    // presenter declared below it.
    Platform::Testing::TestClock clock;
    std::shared_ptr<Container> container = std::make_shared<Container>();
    std::shared_ptr<Platform::UIViewController> presenter = std::make_shared<Platform::UIViewController>();
};

} // namespace

TEST_F(HighlightList, OpensEmptyForTheBooksId) {
    auto list = make();
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0) << "the store keeps no highlights";
    struct Case {
        std::optional<QString> name;
        QString id;
    };
    // Only the last suffix is cut: "My.Story.epub" becomes "My.Story", and a name without a dot is
    // kept whole. A book without a name gives an empty id.
    const Case cases[] = {{QStringLiteral("Story.epub"), QStringLiteral("Story")},
                          {QStringLiteral("My.Story.epub"), QStringLiteral("My.Story")},
                          {QStringLiteral("Plain"), QStringLiteral("Plain")},
                          {std::nullopt, QString()}};
    for (const Case& c : cases) {
        // The name changes under a list that already exists, so bookId() has to work from the
        // current name and not from one remembered at construction.
        reader->book()->name = c.name;
        EXPECT_EQ(list->bookId(), c.id);
    }
    reader->book()->name = QStringLiteral("Alone.epub");
    reader->setReaderContainer(nullptr);
    EXPECT_EQ(list->bookId(), "Alone") << "without a container, the reader's own book";
}

TEST_F(HighlightList, RowsShowDatePassageAndNote) {
    const QString fiveLines = QStringLiteral("one\ntwo\nthree\nfour\nfive");
    // The tags are dropped and the line break is removed without a space in its place, so
    // "plain\ntext" is expected as "plaintext". The note has five lines, two more than its label
    // shows.
    auto list = make({highlight(QStringLiteral("<b>Bold</b> and plain\ntext"), 1, 1, fiveLines),
                      highlight(QString(300, QLatin1Char('a')), int(HighlightStyle::underline)),
                      highlight(QStringLiteral("odd style"), 9)});
    ASSERT_EQ(list->tableView()->numberOfRows(0), 3);

    auto* date = qobject_cast<QLabel*>(label(*list, 0, HighlightListViewController::dateTag));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), "DEC 30, 2024 | 09:05");
    EXPECT_EQ(Platform::frame(date), QRectF(20, 20, 320, 16));

    const QTextDocument* first = passage(*list, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toPlainText(), "Bold and plaintext");
    // The format of the first fragment in the first block stands for the passage's styling; the
    // null check above must come before this chain of calls.
    const QTextCharFormat green = first->begin().begin().fragment().charFormat();
    EXPECT_EQ(green.background().color(), HighlightStyles::colorForStyle(1, false));
    EXPECT_EQ(green.foreground().color(), QColor(Qt::black));

    const QTextDocument* underlined = passage(*list, 1);
    ASSERT_TRUE(underlined);
    // The passage was made with 300 characters; the row keeps the first 250.
    EXPECT_EQ(underlined->toPlainText().size(), 250);
    const QTextCharFormat line = underlined->begin().begin().fragment().charFormat();
    EXPECT_EQ(line.underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(line.underlineColor(), QColor(240, 40, 20));
    EXPECT_EQ(line.background().style(), Qt::NoBrush);
    EXPECT_EQ(passage(*list, 2)->begin().begin().fragment().charFormat().background().color(),
              HighlightStyles::colorForStyle(0, false))
        << "an unknown style is yellow";

    // The note shows three lines; the row makes room for all five.
    auto* note = label(*list, 0, HighlightListViewController::noteTag);
    ASSERT_TRUE(note);
    const QRectF noteFrame = Platform::frame(note);
    const QRectF passageFrame = Platform::frame(label(*list, 0, HighlightListViewController::passageTag));
    // The 46 is the date's top of 20, its height of 16 and a gap of 10. The passage follows, then
    // another gap of 10 before the note.
    EXPECT_EQ(noteFrame.top(), 46 + passageFrame.height() + 10);
    const double lineHeight = QFontMetrics(note->font()).lineSpacing();
    EXPECT_EQ(noteFrame.height(), 3 * lineHeight);
    const double rowHeight = list->rowHeight(*list->highlights[0], 360);
    // The 66 is the 46 above the passage, the gap of 10 before the note and 10 more below it. The
    // row is measured with all five lines although the label's frame holds three.
    EXPECT_GE(rowHeight, passageFrame.height() + 66 + 5 * lineHeight);
    // The table's layout must use the same height that rowHeight() gives for this width, or cells
    // and their contents would disagree.
    EXPECT_EQ(list->tableView()->collectionViewLayout().frameForItem({0, 0})->height(), rowHeight);
    EXPECT_EQ(label(*list, 1, HighlightListViewController::noteTag), nullptr);
    ScreensTest::ReaderFixture::snapshot(*list->view(), QStringLiteral("highlight-list"));

    // Night mode is switched on before the second list is made, so its rows are built with the
    // night colours from the start. The underline then takes its colour from the styles, not the
    // fixed red checked above.
    reader->setNightMode(true);
    auto night = make({highlight(QStringLiteral("underlined"), int(HighlightStyle::underline))});
    EXPECT_EQ(passage(*night, 0)->begin().begin().fragment().charFormat().underlineColor(),
              HighlightStyles::colorForStyle(4, true));
    EXPECT_EQ(passage(*night, 0)->begin().begin().fragment().charFormat().foreground().color(),
              configuration->menuTextColor);
    EXPECT_EQ(Platform::backgroundColor(night->tableView()), configuration->nightModeMenuBackground);
    ScreensTest::ReaderFixture::snapshot(*night->view(), QStringLiteral("highlight-list-night"));
}

TEST_F(HighlightList, ACellReusedForARowWithoutANoteDropsTheNote) {
    QList<std::shared_ptr<Highlight>> rows;
    for (int i = 0; i < 30; ++i) {
        // Odd rows have a note and even rows have none, so a cell taken over by another row may
        // have to gain or lose its note label.
        rows.append(highlight(QStringLiteral("passage %1").arg(i), i % 5, 1,
                              i % 2 ? std::optional<QString>(QStringLiteral("note")) : std::nullopt));
    }
    auto list = make(rows);
    // Scrolling far down and back sends the first rows' cells out of view and asks for them again,
    // which gives the table the chance to reuse them.
    list->tableView()->setContentOffset(QPointF(0, 2500));
    settle();
    list->tableView()->setContentOffset(QPointF(0, 0));
    settle();
    for (const auto& path : list->tableView()->indexPathsForVisibleItems()) {
        const bool hasNote = list->highlights[path.row()]->noteForHighlight.has_value();
        QWidget* note = label(*list, path.row(), HighlightListViewController::noteTag);
        // A label left in the cell but hidden counts as no note. Visibility is asked relative to
        // the parent, so the state of the windows further up does not matter.
        EXPECT_EQ(note != nullptr && note->isVisibleTo(note->parentWidget()), hasNote) << path.row();
    }

    // A new width rebuilds the rows at that width.
    list->view()->resize(500, 640);
    settle();
    // 500 less the two margins of 20 leaves 460.
    EXPECT_EQ(Platform::frame(label(*list, 0, HighlightListViewController::dateTag)).width(), 460);
    EXPECT_EQ(Platform::frame(label(*list, 0, HighlightListViewController::passageTag)).width(), 460);
}

TEST_F(HighlightList, ChoosingARowTurnsToTheHighlightAndCloses) {
    auto list = presented({highlight(QStringLiteral("a"), 0, 3), highlight(QStringLiteral("b"), 1, 7)});
    // Row 1 is the second highlight, on page 7 with type 1, hence the expected turn to page 7 and
    // fragment "h1".
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(1, 0));
    settle();
    ASSERT_EQ(center().turns.size(), 1u);
    EXPECT_EQ(center().turns[0].page, 7);
    EXPECT_EQ(center().turns[0].fragment, "h1");
    EXPECT_FALSE(center().turns[0].animated);
    closed();

    // Without a reader centre it only closes; a row outside the list does nothing.
    reader->setReaderContainer(nullptr);
    auto alone = presented({highlight(QStringLiteral("a"), 0, 3)});
    // The list has a single row, so row 4 lies past its end and must neither turn a page nor close
    // the list.
    alone->didSelectItem(*alone->tableView(), Platform::IndexPath::forRow(4, 0));
    settle();
    EXPECT_EQ(presenter->presentedViewController(), alone);
    alone->didSelectItem(*alone->tableView(), Platform::IndexPath::forRow(0, 0));
    closed();
    // The one turn is still that of the first list; the second selection added none.
    EXPECT_EQ(center().turns.size(), 1u);
}

TEST_F(HighlightList, DeletingTakesTheRowAndThePagesMarkAway) {
    // Page 2 is the page of the first highlight, so only that one counts as being on screen.
    center().pageNumber = 2;
    auto list = make({highlight(QStringLiteral("on screen"), 0, 2), highlight(QStringLiteral("elsewhere"), 1, 5)});
    using Style = HighlightListViewController::EditingStyle;
    // None of these three may change the list: an insert is not a deletion, and rows 9 and -1 lie
    // past either end.
    list->commit(Style::insert, {0, 0});
    list->commit(Style::delete_, {0, 9});
    list->commit(Style::delete_, {0, -1});
    EXPECT_EQ(list->highlights.size(), 2);

    list->commit(Style::delete_, {0, 1});
    settle();
    EXPECT_TRUE(page().removedHighlights.isEmpty()) << "its page is not on screen";
    EXPECT_EQ(list->tableView()->numberOfRows(0), 1);

    // An empty result makes the fake page report that the removal failed. Output is captured from
    // before the commit until after settle(), because the message may be written only once the
    // page has answered.
    page().removed = std::nullopt;
    testing::internal::CaptureStdout();
    list->commit(Style::delete_, {0, 0});
    EXPECT_TRUE(list->highlights.isEmpty()) << "the row goes without waiting for the page";
    settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error removing Highlight from page\n");
    EXPECT_EQ(page().removedHighlights, QStringList{QStringLiteral("h0")});
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
}

TEST_F(HighlightList, SwipingARowLeftDeletesIt) {
    // The highlights are on page 1, so with page 9 showing, a deletion concerns the list alone.
    center().pageNumber = 9;
    auto list = make({highlight(QStringLiteral("first"), 0), highlight(QStringLiteral("second"), 1)});
    Platform::UITableView* table = list->tableView();
    // Sends the table a press, four evenly spaced moves and a release. From x 300 to 120 the moves
    // fall at 255, 210, 165 and 120, so the gesture is seen in progress and not as one jump.
    const auto drag = [&](QPointF from, QPointF to) {
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, table->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
        }
        // A release event lists the buttons still held, which after letting go of the left one is
        // none.
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        settle();
        clock.advance(1s); // the list springs back from a drag past its end
    };
    // The layout's coordinates can be used as positions in the table because the list has not been
    // scrolled.
    const double secondRow = list->tableView()->collectionViewLayout().frameForItem({0, 1})->center().y();
    drag(QPointF(300, secondRow), QPointF(250, secondRow));
    EXPECT_EQ(list->highlights.size(), 2) << "too short";
    // This goes 200 to the left and 200 down; a drag that moves as far down as sideways is not a
    // swipe.
    drag(QPointF(300, secondRow), QPointF(100, secondRow + 200));
    EXPECT_EQ(list->highlights.size(), 2) << "mostly downwards";
    drag(QPointF(100, secondRow), QPointF(300, secondRow));
    EXPECT_EQ(list->highlights.size(), 2) << "to the right";
    // 180 to the left with a drift of 10 is a swipe: it is long enough and clearly sideways.
    drag(QPointF(300, secondRow), QPointF(120, secondRow + 10));
    ASSERT_EQ(list->highlights.size(), 1);
    EXPECT_EQ(list->highlights[0]->content, "first");
    EXPECT_EQ(center().turns.size(), 0u) << "a swipe is no choice";
}
