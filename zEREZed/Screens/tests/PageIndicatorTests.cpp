/*
 * Checks the strip that tells how many pages and minutes of a chapter remain, first as text and
 * then as a view. pageIndicatorTexts() turns the totals, the current page and the reading
 * direction into two strings, which the view shows side by side. The view test sets the totals
 * before updating the page, then uses the test clock to follow its timed changes, including the
 * shadow's fade into night mode.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/PageIndicatorView.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QLabel>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

class PageIndicator : public ScreensTest::ReaderFixture {};

} // namespace

TEST_F(PageIndicator, TextsForThePagesAndMinutesLeft) {
    struct Case {
        std::optional<int> totalPages, totalMinutes;
        int page;
        bool rightToLeft;
        const char* minutes;
        const char* pages;
    };
    // Pages left are the total less the page, and the minutes are shared out in proportion with
    // the fraction dropped: page 4 of 10 leaves 6 pages and 25 * 6 / 10 = 15 minutes, page 9
    // leaves 2.5, shown as 2. From right to left the pages before the current one are left, so
    // page 4 leaves 3. The case with a million pages and minutes needs a product beyond 32 bits.
    // Without a page total both texts are empty.
    const Case cases[] = {
        {10, 25, 4, false, "15 minutes \u00B7", " 6 pages left"},
        {10, 25, 9, false, "2 minutes \u00B7", " 1 page left"},
        {10, 25, 10, false, "Less than a minute \u00B7", " 0 pages left"},
        {10, 5, 8, false, "1 minute \u00B7", " 2 pages left"},
        {10, 25, 4, true, "7 minutes \u00B7", " 3 pages left"},
        {10, 0, 1, false, "Less than a minute \u00B7", " 9 pages left"},
        // No reading time from the page, a page past the end, an empty chapter.
        {10, std::nullopt, 1, false, "Less than a minute \u00B7", " 9 pages left"},
        {10, 25, 12, false, "Less than a minute \u00B7", " -2 pages left"},
        {0, 25, 1, false, "Less than a minute \u00B7", " -1 pages left"},
        {1000000, 1000000, 1, false, "999999 minutes \u00B7", " 999999 pages left"},
        {std::nullopt, 25, 1, false, "", ""},
    };
    for (const Case& c : cases) {
        const PageIndicatorTexts texts = pageIndicatorTexts(*configuration, c.totalPages, c.totalMinutes, c.page,
                                                            c.rightToLeft);
        EXPECT_EQ(texts.minutes, QString::fromUtf8(c.minutes)) << c.page << " rtl " << c.rightToLeft;
        EXPECT_EQ(texts.pages, QString::fromUtf8(c.pages)) << c.page << " rtl " << c.rightToLeft;
    }
}

TEST_F(PageIndicator, CentresTheTextsAndFollowsTheNightMode) {
    Platform::Testing::TestClock clock;
    PageIndicatorView view(QRectF(0, 0, 320, 20), configuration, reader);
    view.totalPages = 10;
    view.totalMinutes = 25;
    view.currentPage = 4;
    view.updatePages(4);
    view.reloadView(true);
    // Lets the timed changes finish before labels and colours are read.
    clock.advance(700ms);
    EXPECT_EQ(view.minutesLabel()->text(), QString::fromUtf8("15 minutes \u00B7"));
    EXPECT_EQ(view.pagesLabel()->x(), view.minutesLabel()->x() + view.minutesLabel()->width());
    const int together = view.minutesLabel()->width() + view.pagesLabel()->width();
    // The two labels are centred as one pair around 160, half the width of 320. Whole-pixel
    // halving can be off by one, hence the tolerance.
    EXPECT_NEAR(view.minutesLabel()->x(), 160 - together / 2, 1);
    EXPECT_EQ(Platform::layer(&view).shadowColor(), QColor(Qt::white));
    EXPECT_EQ(Platform::layer(&view).shadowOffset(), QSizeF(0, -6));
    const QImage day = ScreensTest::ReaderFixture::snapshot(view, QStringLiteral("PageIndicatorDay"));
    // The sampled point is near the left edge, clear of the centred text, so it shows the
    // background alone.
    EXPECT_EQ(day.pixelColor(2, 10), QColor(Qt::white));

    reader->setNightMode(true);
    view.reloadColors();
    // The strip changes at once; its shadow fades over 0.6 seconds and then stays.
    EXPECT_EQ(Platform::backgroundColor(&view), configuration->nightModeBackground);
    EXPECT_NE(Platform::layer(&view).shadowColor(), configuration->nightModeBackground);
    // Halfway through the fade the shadow must not have its final colour yet. The next step brings
    // the total to 700 ms, past the 600 ms the fade takes.
    clock.advance(300ms);
    EXPECT_NE(Platform::layer(&view).shadowColor(), configuration->nightModeBackground);
    clock.advance(400ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(Platform::layer(&view).shadowColor(), configuration->nightModeBackground);
    // At night the two labels differ in strength: the pages are drawn at 0.6 opacity and the
    // minutes at 0.3.
    EXPECT_NEAR(view.pagesLabel()->palette().color(QPalette::WindowText).alphaF(), 0.6, 0.01);
    EXPECT_NEAR(view.minutesLabel()->palette().color(QPalette::WindowText).alphaF(), 0.3, 0.01);
    const QImage night = ScreensTest::ReaderFixture::snapshot(view, QStringLiteral("PageIndicatorNight"));
    EXPECT_EQ(night.pixelColor(2, 10), configuration->nightModeBackground);
}
