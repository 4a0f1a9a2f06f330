/*
 * Checks the slider that appears while a page is scrolled: when it shows and hides, how it follows
 * the page and how it moves the page in turn. The scrubber reads offset and length from a fake
 * page and the screen's height from a fake center, so tests change those and then report a scroll.
 * Scrolling far enough from a remembered start shows the slider; a timer hides it again and the
 * start is taken anew. Fades and timers run on a test clock, so their steps are checked to the
 * millisecond.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/ScrollScrubber.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

#include <QPainter>

#include <cmath>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

using Center = ScreensTest::FakeCenter<testbooks::ScrollingCell>;
using Container = ScreensTest::FakeContainer<Center>;

// Puts a scrubber between the base fixture's reader and a fake container with one scrolling page.
// With a screen of 800 and a page of 3000 the scrollable height is 3000 - (800 - 44) = 2244, the
// number behind the positions used below.
class ScrollScrubberTest : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        // Comes first because it makes the reader and the configuration that the next lines and
        // `make` hand on.
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
        center()->height = 800;
        web()->size = QSizeF(600, 3000);
    }
    // Gives a new scrubber on the same page and configuration, so a test can start over with a
    // second one that has no scroll start or timers yet.
    std::shared_ptr<ScrollScrubber> make() {
        auto scrubber = std::make_shared<ScrollScrubber>(QRectF(610, 74, 40, 700), configuration, reader);
        scrubber->setDelegate(container->center);
        return scrubber;
    }
    Center* center() const { return container->center.get(); }
    testbooks::ScrollingWebView* web() const { return container->center->cell->page->web.get(); }
    /// The page scrolled to `y`, as the page's scroll view reports it.
    void scrollTo(ScrollScrubber& scrubber, double y) {
        // The fake's offset is set before the report, since the scrubber also reads the position
        // from the page itself.
        web()->offset = QPointF(0, y);
        scrubber.scrollViewDidScroll(web()->offset);
    }

    Platform::Testing::TestClock clock;
    std::shared_ptr<Container> container = std::make_shared<Container>();
};

} // namespace

TEST(ScrollScrubberDirection, RawValues) {
    // The raw values 0 to 4 survive the trip there and back; the neighbours on both sides, -1 and
    // 5, give no direction.
    for (qint64 raw = 0; raw <= 4; ++raw) {
        ASSERT_TRUE(ScrollScrubber::scrollDirectionFromRawValue(raw));
        EXPECT_EQ(qint64(*ScrollScrubber::scrollDirectionFromRawValue(raw)), raw);
    }
    EXPECT_EQ(ScrollScrubber::scrollDirectionFromRawValue(5), std::nullopt);
    EXPECT_EQ(ScrollScrubber::scrollDirectionFromRawValue(-1), std::nullopt);
}

TEST_F(ScrollScrubberTest, PositionHeightAndValueFollowThePage) {
    struct Case {
        ScrollDirection direction;
        QPointF offset;
        double contentHeight, pageHeight;
        double position, scrollable;
        float value;
    };
    // The value is position over scrollable height: 1122 / 2244 = 0.5 and 561 / 2244 = 0.25.
    // Horizontal reading takes x for the position but still divides by the height. When nothing
    // can scroll, 756 - 756 = 0, the value is 0 even at offset 10 instead of a division by zero.
    const Case cases[] = {
        {ScrollDirection::defaultVertical, {5, 1122}, 3000, 800, 1122, 2244, 0.5f},
        {ScrollDirection::vertical, {0, 0}, 3000, 800, 0, 2244, 0},
        {ScrollDirection::horizontalWithVerticalContent, {7, 561}, 3000, 800, 561, 2244, 0.25f},
        {ScrollDirection::horizontal, {300, 1122}, 3000, 800, 300, 2244, float(300.0 / 2244)},
        // A page exactly as tall as the screen less 44 scrolls nowhere: the slider stays at the top.
        {ScrollDirection::defaultVertical, {0, 0}, 756, 800, 0, 0, 0},
        {ScrollDirection::defaultVertical, {0, 10}, 756, 800, 10, 0, 0},
    };
    // One scrubber serves all the rows, which works because it reads direction, offset and heights
    // anew on each call.
    auto scrubber = make();
    for (const Case& c : cases) {
        configuration->scrollDirection = c.direction;
        web()->offset = c.offset;
        web()->size = QSizeF(600, c.contentHeight);
        center()->height = c.pageHeight;
        EXPECT_EQ(scrubber->scrollPosition(), c.position);
        EXPECT_EQ(scrubber->scrollableHeight(), c.scrollable);
        EXPECT_FLOAT_EQ(scrubber->sliderValue(), c.value);
    }
}

TEST_F(ScrollScrubberTest, WithoutAPageEverythingIsZeroAndNothingBreaks) {
    auto scrubber = make();
    // Takes the web view away while center, cell and page remain; the second half of the test goes
    // on to remove the delegate and the container as well.
    container->center->cell->page->web.reset();
    EXPECT_EQ(scrubber->scrollPosition(), 0);
    EXPECT_EQ(scrubber->scrollableHeight(), 0);
    EXPECT_EQ(scrubber->sliderValue(), 0);
    scrubber->slider()->setValue(0.5);
    scrubber->sliderChange();
    scrubber->show();
    scrubber->scrollViewDidScroll(QPointF(0, 400));
    scrubber->resetScrollDelta();
    EXPECT_EQ(scrubber->scrollStart(), 0);

    scrubber->setDelegate(nullptr);
    reader->setReaderContainer(nullptr);
    EXPECT_EQ(scrubber->scrollableHeight(), 0);
    scrubber->scrollViewDidScroll(QPointF(0, 400));
    // The slider was put at 0.5 above, so this 0 shows that following an absent page brings it
    // back to the top.
    EXPECT_EQ(scrubber->slider()->value(), 0);
}

TEST_F(ScrollScrubberTest, AFifthOfAScreenOfScrollingShowsTheSlider) {
    auto scrubber = make();
    // Sets the start of the measure. The limit is 800 / 5 = 160, so a distance of 150 leaves the
    // slider hidden and 161 shows it.
    scrubber->scrollViewWillBeginDragging(QPointF(0, 0));
    EXPECT_EQ(scrubber->scrollStart(), 0);
    scrollTo(*scrubber, 150);
    EXPECT_FALSE(scrubber->visible());
    EXPECT_EQ(scrubber->scrollDelta(), 150);
    scrollTo(*scrubber, 161);
    EXPECT_TRUE(scrubber->visible());
    EXPECT_EQ(scrubber->sliderAlpha(), 1);
    EXPECT_EQ(scrubber->scrollStart(), 161) << "the measure restarts where the page is";
    EXPECT_EQ(scrubber->scrollDelta(), 0);

    // Upwards counts the same.
    auto up = make();
    web()->offset = QPointF(0, 1000);
    // Takes the present offset, 1000, as the start: 850 is 150 away and 839 is 161, the same
    // distances as on the way down.
    up->resetScrollDelta();
    scrollTo(*up, 850);
    EXPECT_FALSE(up->visible());
    scrollTo(*up, 839);
    EXPECT_TRUE(up->visible());
}

TEST_F(ScrollScrubberTest, HorizontalReadingNeverShowsIt) {
    configuration->scrollDirection = ScrollDirection::horizontal;
    auto scrubber = make();
    scrubber->scrollViewWillBeginDragging(QPointF(0, 0));
    for (double y : {500.0, 2000.0, 0.0}) {
        scrollTo(*scrubber, y);
    }
    EXPECT_FALSE(scrubber->visible());
    EXPECT_EQ(scrubber->sliderAlpha(), 0);
    // No distance is measured at all in this direction, hence an empty value and not 0.
    EXPECT_EQ(scrubber->scrollDelta(), std::nullopt);
}

TEST_F(ScrollScrubberTest, AfterAProgrammaticScrollOnlyScrollingBackShowsIt) {
    auto scrubber = make();
    web()->offset = QPointF(0, 1000);
    scrubber->resetScrollDelta();
    // The end of the animation leaves a reset pending. Until it runs, the start stays at 1000: 200
    // down does not show the slider, 200 up does.
    scrubber->scrollViewDidEndScrollingAnimation();
    scrollTo(*scrubber, 1200);
    EXPECT_FALSE(scrubber->visible()) << "down while the reset is pending";
    scrollTo(*scrubber, 800);
    EXPECT_TRUE(scrubber->visible()) << "up by as much";

    // The pending reset measures from where the page is when it runs; a later animation end
    // restarts it.
    auto second = make();
    web()->offset = QPointF(0, 0);
    second->resetScrollDelta();
    second->scrollViewDidEndScrollingAnimation();
    clock.advance(300ms);
    // Restarts the 500 ms at 300. At 600 only 300 of them have passed, so the reset is still
    // pending; at 800 it runs and takes the page's offset of that moment, 400.
    second->scrollViewDidEndScrollingAnimation();
    web()->offset = QPointF(0, 400);
    clock.advance(300ms);
    EXPECT_TRUE(second->scrollDeltaTimerPending());
    EXPECT_EQ(second->scrollStart(), 0);
    clock.advance(200ms);
    EXPECT_FALSE(second->scrollDeltaTimerPending());
    EXPECT_EQ(second->scrollStart(), 400);

    // A drag that begins drops the pending reset.
    second->scrollViewDidEndScrollingAnimation();
    second->scrollViewWillBeginDragging(web()->offset);
    EXPECT_FALSE(second->scrollDeltaTimerPending());
}

TEST_F(ScrollScrubberTest, FadesInThenOutAfterTheHideDelay) {
    auto scrubber = make();
    ScrubberSlider* slider = scrubber->slider();
    EXPECT_EQ(Platform::alpha(slider), 0);
    scrubber->show();
    EXPECT_TRUE(scrubber->visible());
    // The fade-in takes 600 ms: halfway the opacity lies between 0 and 1, and after the second 300
    // it is 1.
    clock.advance(300ms);
    EXPECT_GT(Platform::alpha(slider), 0);
    EXPECT_LT(Platform::alpha(slider), 1);
    EXPECT_FALSE(scrubber->hideTimerPending()) << "the hide timer starts once the fade-in ends";
    clock.advance(300ms);
    EXPECT_EQ(Platform::alpha(slider), 1);
    EXPECT_TRUE(scrubber->hideTimerPending());

    // Scrolling while shown moves the hide time and the slider follows the page.
    clock.advance(900ms);
    // This scroll starts the hide delay of one second again. 900 ms later the slider is still
    // there, though 1800 have passed since the fade-in; another 100 hide it.
    scrollTo(*scrubber, 1122);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    clock.advance(900ms);
    EXPECT_TRUE(scrubber->visible());
    clock.advance(100ms);
    // `visible` turns false as the fade-out begins, while the slider itself takes another 600 ms
    // to disappear.
    EXPECT_FALSE(scrubber->visible());
    EXPECT_EQ(scrubber->scrollStart(), 1122) << "hiding resets the measure";
    clock.advance(300ms);
    EXPECT_GT(Platform::alpha(slider), 0);
    clock.advance(300ms);
    EXPECT_EQ(Platform::alpha(slider), 0);

    // Shown again in the middle of a fade-out: the fade-out is dropped and it fades in anew.
    scrubber->show();
    clock.advance(1600ms);
    scrubber->hide();
    clock.advance(300ms);
    EXPECT_GT(Platform::alpha(slider), 0);
    scrubber->show();
    // The opacity goes back to 0 at once instead of rising from where the fade-out stood, so the
    // full 600 ms run again.
    EXPECT_EQ(Platform::alpha(slider), 0);
    clock.advance(300ms);
    EXPECT_GT(Platform::alpha(slider), 0);
    clock.advance(300ms);
    EXPECT_EQ(Platform::alpha(slider), 1);
    EXPECT_TRUE(scrubber->visible());
}

TEST_F(ScrollScrubberTest, AFingerOnTheSliderKeepsItShown) {
    auto scrubber = make();
    scrubber->sliderTouchDown();
    EXPECT_TRUE(scrubber->usingSlider());
    clock.advance(300ms);
    scrubber->show(); // a scroll during the fade-in
    // Had the second `show` started the fade again, the opacity would not reach 1 in the 300 ms
    // that follow.
    EXPECT_LT(Platform::alpha(scrubber->slider()), 1) << "the fade-in goes on";
    clock.advance(300ms);
    EXPECT_EQ(Platform::alpha(scrubber->slider()), 1);
    clock.advance(5s);
    EXPECT_TRUE(scrubber->visible());
    // With the finger down no hide timer is started, so even five seconds change nothing. The
    // one-second delay begins at touch-up and ends exactly at 999 + 1 ms.
    EXPECT_FALSE(scrubber->hideTimerPending());

    scrubber->slider()->setValue(0.5);
    scrubber->sliderChange();
    EXPECT_EQ(web()->offset, QPointF(0, 1122)) << "half the scrollable height";
    scrollTo(*scrubber, 1500);
    EXPECT_FLOAT_EQ(scrubber->slider()->value(), 0.5f) << "the page does not move the slider under the finger";

    scrubber->sliderTouchUp();
    EXPECT_FALSE(scrubber->usingSlider());
    clock.advance(999ms);
    EXPECT_TRUE(scrubber->visible());
    clock.advance(1ms);
    EXPECT_FALSE(scrubber->visible());

    configuration->scrollDirection = ScrollDirection::horizontal;
    scrubber->slider()->setValue(0.25);
    scrubber->sliderChange();
    // The same scrollable height serves sideways: 0.25 × 2244 = 561, now written to x, with y at
    // 0.
    EXPECT_EQ(web()->offset, QPointF(561, 0));
}

TEST_F(ScrollScrubberTest, RunsDownTheRightEdgeInTheReadersColours) {
    configuration->tintColor = QColor(Qt::red);
    configuration->menuSeparatorColor = QColor(Qt::blue);
    configuration->nightModeSeparatorColor = QColor(Qt::green);
    QWidget screen;
    screen.resize(650, 850);
    Platform::setBackgroundColor(&screen, QColor(Qt::white));
    auto scrubber = make();
    // Setting a parent hides a Qt widget, which is why `show` is called on the slider before the
    // picture is taken.
    scrubber->slider()->setParent(&screen);
    scrubber->setFrame(QRectF(610, 74, 40, 700));
    EXPECT_EQ(scrubber->slider()->quarterTurns(), 1);
    // The quarter turn swings the slider to the left of its corner, so it covers x from 610 - 40 =
    // 570 to 610. The pixels are read at 590, the middle of that strip.
    EXPECT_EQ(Platform::frame(scrubber->slider()), QRectF(570, 74, 40, 700)) << "turned about its top-left corner";
    // Set directly, since the slider starts fully transparent and no fade runs in this test.
    Platform::setAlpha(scrubber->slider(), 1);
    scrubber->slider()->setValue(0.25);
    scrubber->slider()->show();

    const QImage day = ScreensTest::ReaderFixture::snapshot(screen, QStringLiteral("scroll-scrubber-day"));
    EXPECT_EQ(day.pixelColor(590, 120), QColor(Qt::red)) << "above the thumb";
    EXPECT_EQ(day.pixelColor(590, 600), QColor(Qt::blue)) << "below the thumb";

    reader->setNightMode(true);
    // The colours are asked for again after the change to night mode; the track below the thumb
    // then takes the night separator's green instead of blue.
    scrubber->reloadColors();
    const QImage night = ScreensTest::ReaderFixture::snapshot(screen, QStringLiteral("scroll-scrubber-night"));
    EXPECT_EQ(night.pixelColor(590, 600), QColor(Qt::green));
    // A Qt parent deletes its children, so the slider, which belongs with the scrubber, is taken
    // off `screen` before the locals go.
    scrubber->slider()->setParent(nullptr);
}
