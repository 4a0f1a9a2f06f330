/*
 * Checks the table of contents list: the text and colour of its rows, the scroll to the chapter
 * being read, row heights, cell reuse and the choice of a row. The fixture builds a book of three
 * spine items and a fake center whose pageNumber says which of them is being read. Tests fill
 * flatTableOfContents and set the page before making a list, then step the clock so that queued
 * scrolls and dismissals can run.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/ChapterListCell.h>
#include <zEREZed/Screens/ChapterListViewController.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

using Center = ScreensTest::FakeCenter<testbooks::ScrollingCell>;
using Container = ScreensTest::FakeContainer<Center>;

// Records what the list reports: the chosen rows with their references in order, and how often the
// end of a dismissal was told.
struct ListDelegate final : EPUBReaderChapterListDelegate {
    void chapterList(ChapterListViewController&, const Platform::IndexPath& path,
                     const ePUB::TOCReferencePtr& reference) override {
        chosen.push_back({path.row(), reference});
    }
    void chapterListWithDidDismissedChapterList(ChapterListViewController&) override { ++dismissed; }
    std::vector<std::pair<int, ePUB::TOCReferencePtr>> chosen;
    int dismissed = 0;
};

// The href follows from the id, so "one" gives "one.xhtml". The overlay is the id of a media
// overlay, which duration() entries refer to.
ePUB::ResourcePtr resource(const QString& id, std::optional<QString> overlay = std::nullopt) {
    auto made = std::make_shared<ePUB::Resource>();
    made->id = id;
    made->href = id + QStringLiteral(".xhtml");
    made->mediaOverlay = std::move(overlay);
    return made;
}

// A duration belongs to an overlay when refines is "#" followed by the overlay's id: "#s1" fits a
// resource whose mediaOverlay is "s1". Either argument may be absent, to build incomplete
// metadata.
ePUB::Metadata::Meta duration(std::optional<QString> refines, std::optional<QString> value) {
    ePUB::Metadata::Meta meta;
    meta.property = QStringLiteral("media:duration");
    meta.refines = std::move(refines);
    meta.value = std::move(value);
    return meta;
}

class ChapterList : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
        // This order defines the page numbers used below: page 1 is the item one, page 2 is two
        // and page 3 is three.
        for (const auto& item : {one, two, three}) {
            book->spine.spineReferences.append({true, item});
        }
    }
    std::shared_ptr<ChapterListViewController> make() {
        auto list = std::make_shared<ChapterListViewController>(reader, configuration, book, delegate);
        // The list is not presented here, so it gets a fixed size; the row widths and the wrapping
        // of long titles depend on the 320.
        list->view()->resize(320, 480);
        settle();
        return list;
    }
    Center* center() const { return container->center.get(); }
    void settle() {
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }
    static ePUB::TOCReferencePtr entry(QString title, ePUB::ResourcePtr resource,
                                       QList<ePUB::TOCReferencePtr> children = {}) {
        return std::make_shared<ePUB::TOCReference>(std::move(title), std::move(resource), std::nullopt,
                                                    std::move(children));
    }

    Platform::Testing::TestClock clock;
    std::shared_ptr<Container> container = std::make_shared<Container>();
    std::shared_ptr<ListDelegate> delegate = std::make_shared<ListDelegate>();
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    ePUB::ResourcePtr one = resource(QStringLiteral("one"), QStringLiteral("s1"));
    ePUB::ResourcePtr two = resource(QStringLiteral("two"));
    ePUB::ResourcePtr three = resource(QStringLiteral("three"), QStringLiteral("s3"));
};

} // namespace

TEST_F(ChapterList, RowTextsWithMediaOverlayDurations) {
    struct Case {
        std::optional<QString> title;
        std::optional<QString> overlay;
        QList<ePUB::Metadata::Meta> metas;
        QString text;
    };
    // Durations come out as minutes and seconds, with hours turned into minutes: 2h gives 120:00,
    // and 59.9 loses its fraction to give 00:59. In E the reference lacks its "#", and in F the
    // resource has no overlay, so "#" alone must not match; both keep the bare title.
    const Case cases[] = {
        {QStringLiteral("  Intro \n"), std::nullopt, {}, QStringLiteral("Intro")},
        {std::nullopt, std::nullopt, {}, QString()},
        {QStringLiteral("A"), QStringLiteral("s1"), {duration(QStringLiteral("#s1"), QStringLiteral("0:01:05"))},
         QStringLiteral("A - 01:05")},
        {QStringLiteral("B"), QStringLiteral("s1"), {duration(QStringLiteral("#s1"), QStringLiteral("2h"))},
         QStringLiteral("B - 120:00")},
        {QStringLiteral("C"), QStringLiteral("s1"), {duration(QStringLiteral("#s1"), QStringLiteral("59.9"))},
         QStringLiteral("C - 00:59")},
        // The first matching meta counts; one without a value leaves the bare title.
        {QStringLiteral("D"), QStringLiteral("s1"),
         {duration(QStringLiteral("#s2"), QStringLiteral("9s")), duration(QStringLiteral("#s1"), std::nullopt),
          duration(QStringLiteral("#s1"), QStringLiteral("10"))},
         QStringLiteral("D")},
        {QStringLiteral("E"), QStringLiteral("s1"), {duration(QStringLiteral("s1"), QStringLiteral("10"))},
         QStringLiteral("E")},
        {QStringLiteral("F"), std::nullopt, {duration(QStringLiteral("#"), QStringLiteral("10"))}, QStringLiteral("F")},
    };
    auto list = make();
    for (const Case& c : cases) {
        // The list shares this book and reads the metadata when rowText() is called, so a single
        // list serves all the cases.
        book->metadata.metaAttributes = c.metas;
        const ePUB::TOCReference reference(c.title, resource(QStringLiteral("x"), c.overlay), std::nullopt);
        EXPECT_EQ(list->rowText(reference), c.text);
    }
    // Without a resource there is no overlay to look up, yet the title is still trimmed.
    const ePUB::TOCReference bare(QStringLiteral(" G "), nullptr, std::nullopt);
    EXPECT_EQ(list->rowText(bare), "G");
}

TEST_F(ChapterList, MarksAndScrollsToTheChapterBeingRead) {
    QList<ePUB::TOCReferencePtr> entries;
    for (int i = 0; i < 40; ++i) {
        // Rows 0 to 29 lead to the first spine item and 30 to 39 to the second. The third item's
        // entries therefore begin at row 40, far enough down that the list has to scroll.
        entries.append(entry(QStringLiteral("Part %1").arg(i), i < 30 ? one : two));
    }
    entries.append(entry(QStringLiteral("Chapter 3"), three));
    entries.append(entry(QStringLiteral("Chapter 3 again"), three));
    entries.append(entry(QStringLiteral("No resource"), nullptr));
    book->flatTableOfContents = entries;
    center()->pageNumber = 3;
    auto list = make();
    // 40 parts, two entries for the third item and one without a resource.
    ASSERT_EQ(list->tocItems().size(), 43);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 43);
    EXPECT_EQ(list->rowTextColor(*entries[40]), configuration->menuTextColorSelected);
    EXPECT_EQ(list->rowTextColor(*entries[41]), configuration->menuTextColorSelected);
    EXPECT_EQ(list->rowTextColor(*entries[0]), configuration->menuTextColor);
    // An entry without a resource gets no colour, unlike row 0, which has one and is merely not
    // being read.
    EXPECT_EQ(list->rowTextColor(*entries[42]), std::nullopt);
    // This turn lets the queued scroll start; the second that follows carries its animation to the
    // end.
    settle();
    clock.advance(1s); // the animated scroll
    const auto visible = list->tableView()->indexPathsForVisibleItems();
    EXPECT_NE(std::find(visible.begin(), visible.end(), Platform::IndexPath::forRow(40, 0)), visible.end())
        << "scrolled to the first entry of the chapter";
    EXPECT_GT(list->tableView()->contentOffset().y(), 0);
    auto* cell = static_cast<ChapterListCell*>(list->tableView()->cellForItem(Platform::IndexPath::forRow(40, 0)));
    ASSERT_TRUE(cell);
    // The label on screen must carry the same colour that rowTextColor() reports for its entry.
    EXPECT_EQ(cell->indexLabel()->palette().color(QPalette::WindowText), configuration->menuTextColorSelected);
    ScreensTest::ReaderFixture::snapshot(*list->view(), QStringLiteral("chapter-list"));

    // Page 1 marks the entries of the first spine item; the list opens at its top.
    center()->pageNumber = 1;
    auto first = make();
    settle();
    clock.advance(1s);
    EXPECT_EQ(first->rowTextColor(*entries[0]), configuration->menuTextColorSelected);
    // Thirty entries match page 1, and the first of them is row 0, so the offset stays at the top.
    EXPECT_NEAR(first->tableView()->contentOffset().y(), 0, 0.01);
}

TEST_F(ChapterList, WithoutAChapterBeingReadNothingIsMarkedOrScrolled) {
    book->flatTableOfContents = {entry(QStringLiteral("A"), one), entry(QStringLiteral("B"), two)};
    // The spine has three items: 0 and -7 fall before the first page and 4 after the last. In
    // these cases even entries with a resource get no colour.
    for (int page : {0, 4, -7}) {
        center()->pageNumber = page;
        auto list = make();
        settle();
        EXPECT_EQ(list->rowTextColor(*book->flatTableOfContents[0]), std::nullopt) << page;
        EXPECT_EQ(list->tableView()->contentOffset().y(), 0);
    }
    // With no container there is no center to ask for a page, which must count as no chapter being
    // read.
    reader->setReaderContainer(nullptr);
    auto list = make();
    settle();
    EXPECT_EQ(list->rowTextColor(*book->flatTableOfContents[0]), std::nullopt);

    // An empty table of contents: an empty table, no scroll, no failure.
    book->flatTableOfContents.clear();
    auto empty = make();
    settle();
    EXPECT_EQ(empty->tableView()->numberOfRows(0), 0);
}

TEST_F(ChapterList, RowsAreAsTallAsTheirTextAndShadeEntriesWithChildren) {
    const auto child = entry(QStringLiteral("Child"), two);
    // The child is in the flat list as a row of its own as well as under its parent. The shade
    // goes by having children, so the child's own row stays plain.
    book->flatTableOfContents = {entry(QStringLiteral("Parent"), one, {child}), child,
                                 entry(QStringLiteral("A title long enough to need more than one line in a narrow list"), three)};
    auto list = make();
    Platform::UITableView* table = list->tableView();
    // Asks the layout for the frame, not a cell. A row it does not know yields an empty rectangle,
    // whose width of 0 fails the width check.
    const auto frame = [&](int row) {
        return table->collectionViewLayout().frameForItem(Platform::IndexPath::forRow(row, 0)).value_or(QRectF());
    };
    EXPECT_EQ(frame(0).width(), 320);
    EXPECT_EQ(frame(0).height(), frame(1).height());
    EXPECT_GT(frame(2).height(), frame(1).height()) << "a long title wraps";
    auto* parent = table->cellForItem(Platform::IndexPath::forRow(0, 0));
    auto* plain = table->cellForItem(Platform::IndexPath::forRow(1, 0));
    ASSERT_TRUE(parent && plain);
    EXPECT_EQ(Platform::backgroundColor(parent->contentView()), QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.1f));
    // No background of its own, so that the table's colour shows through.
    EXPECT_EQ(Platform::backgroundColor(plain->contentView()), std::nullopt);
    EXPECT_EQ(Platform::backgroundColor(table), configuration->menuBackgroundColor);

    reader->setNightMode(true);
    // The night colour is checked on a list made after the switch; this says nothing about a list
    // that is already open.
    auto night = make();
    EXPECT_EQ(Platform::backgroundColor(night->tableView()), configuration->nightModeMenuBackground);
}

TEST_F(ChapterList, AReusedCellHoldsItsLabelOnce) {
    ChapterListCell cell;
    cell.resize(300, 60);
    cell.show();
    // Three rounds show that nothing piles up: constraints left behind by a reuse would make eight
    // in the second round instead of four.
    for (int round = 0; round < 3; ++round) {
        cell.setup(*configuration);
        EXPECT_EQ(cell.indexLabel()->parentWidget(), cell.contentView());
        EXPECT_EQ(Platform::constraints(cell.indexLabel()).size(), 4u);
        cell.prepareForReuse();
        EXPECT_EQ(cell.indexLabel()->parentWidget(), nullptr);
        EXPECT_TRUE(Platform::constraints(cell.indexLabel()).empty());
    }
    // Two setups with no reuse between them must also leave just one set of constraints.
    cell.setup(*configuration);
    cell.setup(*configuration);
    EXPECT_EQ(Platform::constraints(cell.indexLabel()).size(), 4u);
    // In a cell of 300 by 60, margins of 15 at the sides leave 270 of width, and 16 above and
    // below leave 28 of height.
    EXPECT_EQ(Platform::frame(cell.indexLabel()), QRectF(15, 16, 270, 28));
}

TEST_F(ChapterList, ChoosingARowTellsTheDelegateAndClosesTheList) {
    book->flatTableOfContents = {entry(QStringLiteral("A"), one), entry(QStringLiteral("B"), two)};
    auto presenter = std::make_shared<Platform::UIViewController>();
    // Built by hand and not with make(), because the list has to be presented for its dismissal to
    // be seen.
    auto list = std::make_shared<ChapterListViewController>(reader, configuration, book, delegate);
    presenter->present(list, false);
    settle();
    // Called directly, as the table would on a tap, so no touch events are needed.
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(1, 0));
    ASSERT_EQ(delegate->chosen.size(), 1u);
    EXPECT_EQ(delegate->chosen[0].first, 1);
    EXPECT_EQ(delegate->chosen[0].second, book->flatTableOfContents[1]);
    // The row is deselected at once, before the list has closed.
    EXPECT_TRUE(list->tableView()->indexPathsForSelectedRows().empty());
    EXPECT_EQ(delegate->dismissed, 0) << "told once the dismissal has ended";
    // Turns the clock and events until the list is gone, at most ten times, so a list that fails
    // to close cannot hang the test.
    for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
        settle();
    }
    settle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(delegate->dismissed, 1);

    // A row index outside the list, or a delegate that has gone, is harmless.
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(5, 0));
    EXPECT_EQ(delegate->chosen.size(), 1u);
    // From here on the test has no delegate to look at; the call below just has to return without
    // one.
    delegate.reset();
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(0, 0));
    settle();
}
