/*
 * Checks the audio player's menu: its layout, the rate row, the style and chapter buttons, and how
 * it closes. Small doubles stand in for the page, the center and the player, and record the calls
 * that reach them in counters and lists. The fixture wires them to one reader, so an action on the
 * menu is judged by what the reader, the page, the center or the player holds afterwards. Some
 * tests only load the menu's view, others take it through appearing or present it, because rate
 * changes count only after it has appeared.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/PlayerMenu.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

struct MenuPage final : ReaderPageView {
    std::shared_ptr<ReaderWebView> webView() const override { return nullptr; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
    // Keeps the class names in the order of the calls, so a test sees both which style reached the
    // page and how often.
    Platform::Async<void> setMediaOverlayStyle(QString className) override {
        styles.append(className);
        co_return;
    }
    QStringList styles;
};

// Hands out the same page at each call, so the styles the menu sets can be read later through
// `page`.
struct MenuCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    std::shared_ptr<MenuPage> page = std::make_shared<MenuPage>();
};

// Records the two calls by which closing the menu can bring the bars back. Each entry of
// `barUpdates` is the pair (hidden, indicator) in argument order.
struct MenuCenter final : ScreensTest::FakeCenter<MenuCell> {
    void configureNavBar() override { ++navBarStylings; }
    void updateBarsStatus(bool hidden, bool indicator) override { barUpdates.append({hidden, indicator}); }
    int navBarStylings = 0;
    QList<std::pair<bool, bool>> barUpdates;
};

using MenuContainer = ScreensTest::FakeContainer<MenuCenter>;

// Counts the commands without acting on them: `pause()` and `play()` leave `isPlaying` as it is,
// so `playing()` reports what the test has set.
struct MenuPlayer final : ReaderAudioPlayer {
    void stop(bool) override {}
    bool playing() const override { return isPlaying; }
    void setRate(qint64 index) override { rates.push_back(index); }
    void pause() override { ++pauses; }
    void play() override { ++plays; }
    void playPrevChapter() override { ++previous; }
    void playNextChapter() override { ++next; }
    bool isPlaying = true;
    std::vector<qint64> rates;
    int pauses = 0, plays = 0, previous = 0, next = 0;
};

// The menu with a root view of a chosen size.
struct SizedPlayerMenu final : PlayerMenu {
    SizedPlayerMenu(std::shared_ptr<ReaderConfiguration> configuration, std::shared_ptr<EPUBReader> reader, int width)
        : PlayerMenu(std::move(configuration), std::move(reader)), width(width) {}
    // The fixed height of 600 is what the expected panel position is worked out from; only the
    // width varies between tests.
    std::unique_ptr<QWidget> loadView() override {
        auto root = std::make_unique<QWidget>();
        root->resize(width, 600);
        return root;
    }
    int width;
};

// Connects the doubles to the reader from the base fixture. `clock` is declared before the
// container and the player, so it is destroyed after these two members.
class PlayerMenuTest : public ScreensTest::ReaderFixture {
protected:
    // The base set-up runs first because the lines after it use the reader. The registered
    // defaults supply the rate that the first test finds selected without having stored one.
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
        reader->registerDefaults(ReaderUserDefaults::standardDefaults());
        reader->setReaderAudioPlayer(player);
    }

    // Asks for the view only to have it loaded, so the buttons and the rate row can be used. The
    // menu is not presented and has not appeared yet.
    std::shared_ptr<SizedPlayerMenu> make(int width = 400) {
        auto menu = std::make_shared<SizedPlayerMenu>(configuration, reader, width);
        menu->view();
        return menu;
    }

    // Runs both halves of an appearance without animation, for a menu that no presenter shows.
    static void appear(PlayerMenu& menu) {
        menu.beginAppearanceTransition(true, false);
        menu.endAppearanceTransition();
    }

    void settle() { clock.advance(1ms); }

    Platform::Testing::TestClock clock;
    std::shared_ptr<MenuContainer> container = std::make_shared<MenuContainer>();
    std::shared_ptr<MenuPlayer> player = std::make_shared<MenuPlayer>();
};

} // namespace

// The style is stored before the menu is made, since the menu takes its first selection from the
// reader: `textColor` selects the button at index 2.
TEST_F(PlayerMenuTest, ThePanelFromThePreferencesAndThePlayerState) {
    reader->setCurrentMediaOverlayStyle(MediaOverlayStyle::textColor);
    auto menu = make();
    // The panel's top is at 600 - 165 = 435. Its frame is 600 high and so reaches below the root
    // view's foot.
    EXPECT_EQ(Platform::frame(menu->menuView()), QRectF(0, 600 - 165, 400, 600));
    EXPECT_TRUE(menu->playButton()->isSelected()) << "the player plays";
    EXPECT_EQ(menu->rateSegments()->indexOfSelectedSegment(), 1) << "the registered default";
    EXPECT_EQ(Platform::frame(menu->rateSegments()), QRectF(15, 56, 370, 55));
    EXPECT_TRUE(player->rates.empty()) << "opening writes no rate";
    ASSERT_EQ(menu->styleOptionBtns().size(), 3u);
    EXPECT_FALSE(menu->styleOptionBtns()[0]->isSelected());
    EXPECT_TRUE(menu->styleOptionBtns()[2]->isSelected());
    EXPECT_EQ(menu->styleOptionBtns()[1]->title(), "Style");

    // The positions fit (width - 229) / 2 cut toward zero: 400 gives 85.5 and so 85, 401 gives 86,
    // 402 gives 86.5 and so 86. At 200 the result is -14.5, cut to -14, so the row starts left of
    // the root view. The buttons follow one another at steps of 87.
    for (const auto& [width, x] : {std::pair{400, 85}, std::pair{401, 86}, std::pair{402, 86}, std::pair{200, -14}}) {
        auto sized = make(width);
        EXPECT_EQ(sized->prevButton()->x(), x) << width;
        EXPECT_EQ(sized->playButton()->x(), x + 87) << width;
        EXPECT_EQ(sized->nextButton()->x(), x + 174) << width;
    }

    QWidget* root = menu->view();
    root->show();
    const QImage image = ScreensTest::ReaderFixture::snapshot(*root, QStringLiteral("PlayerMenu"));
    // The point lies below the panel's top at 435 and left of the controls, which start at x 15,
    // so it shows the bare panel colour.
    EXPECT_EQ(image.pixelColor(5, 500).rgb(), configuration->daysModeNavBackground.rgb());
}

TEST_F(PlayerMenuTest, RatesAfterAppearingChaptersAndStyles) {
    auto menu = make();
    SMSegmentView& rates = *menu->rateSegments();
    rates.selectSegment(rates.segments()[3]);
    EXPECT_TRUE(player->rates.empty()) << "not yet on screen";
    appear(*menu);
    rates.selectSegment(rates.segments()[2]);
    // Holds index 2 alone: the choice of index 3 made before the menu appeared was not sent later
    // either.
    EXPECT_EQ(player->rates, std::vector<qint64>{2});
    EXPECT_EQ(reader->currentAudioRate(), 2);

    menu->prevChapter();
    menu->nextChapter();
    menu->nextChapter();
    EXPECT_EQ(player->previous, 1);
    EXPECT_EQ(player->next, 2);

    menu->changeStyle(*menu->styleOptionBtns()[1]);
    settle();
    EXPECT_EQ(reader->currentMediaOverlayStyle(), MediaOverlayStyle::underline);
    // The button at index 1 stands for `underline` and gives the page the class ending in 1. The
    // list has one entry, so the page was told once.
    EXPECT_EQ(container->center->cell->page->styles, QStringList{QStringLiteral("mediaOverlayStyle1")});
    const std::vector<bool> selected{menu->styleOptionBtns()[0]->isSelected(), menu->styleOptionBtns()[1]->isSelected(),
                                     menu->styleOptionBtns()[2]->isSelected()};
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));

    // Without a player the rate row changes nothing.
    reader->setReaderAudioPlayer(nullptr);
    rates.selectSegment(rates.segments()[0]);
    EXPECT_EQ(reader->currentAudioRate(), 2);
}

TEST_F(PlayerMenuTest, PlayPauseClosesTheMenuAndRestoresTheBarsWhenTheyStay) {
    // With this off, closing the menu has to style the navigation bar and report the bars as not
    // hidden, which the center records below.
    configuration->shouldHideNavigationOnTap = false;
    auto presenter = std::make_shared<Platform::UIViewController>();
    auto menu = std::make_shared<SizedPlayerMenu>(configuration, reader, 400);
    presenter->present(menu, false);
    settle();
    ASSERT_EQ(presenter->presentedViewController(), menu);

    // A tap on the panel does not close it.
    menu->tapGesture(menu->menuView());
    settle();
    EXPECT_EQ(presenter->presentedViewController(), menu);

    // The player reports that it plays, so the toggle pauses it and clears the button's selection.
    menu->togglePlay(*menu->playButton());
    EXPECT_FALSE(menu->playButton()->isSelected());
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(container->center->navBarStylings, 1);
    EXPECT_EQ(container->center->barUpdates, (QList<std::pair<bool, bool>>{{false, false}}));
    // Closing takes some turns of the clock and of the event loop. The limit of 10 lets the
    // expectation after the loop fail instead of the test hanging.
    for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
        settle();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // A tap beside the panel closes it; bars that hide on a tap stay hidden.
    configuration->shouldHideNavigationOnTap = true;
    // Set before the second menu is made, so its play button starts unselected.
    player->isPlaying = false;
    auto again = std::make_shared<SizedPlayerMenu>(configuration, reader, 400);
    presenter->present(again, false);
    settle();
    EXPECT_FALSE(again->playButton()->isSelected());
    again->tapGesture(again->view());
    for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
        settle();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The one styling comes from the first menu; closing the second added none.
    EXPECT_EQ(container->center->navBarStylings, 1);
}
