/*
 * Checks the fonts menu in three respects: which rows it lays out for a configuration, which
 * choices it preselects from the reader's preferences, and how its controls write those
 * preferences back. Every menu comes from `make()`, which builds a new one from the current
 * configuration and reader, so tests set these up beforehand. A fake container, center, cell and
 * page stand behind the reader, and removing the cell represents a reader with no page shown.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/FontsMenu.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

// A page without a web view whose setters finish without doing anything, so the tests judge a
// control by the reader's preferences and not by a change on the page.
struct FontsPage final : ReaderPageView {
    std::shared_ptr<ReaderWebView> webView() const override { return nullptr; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
};

struct FontsCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    std::shared_ptr<FontsPage> page = std::make_shared<FontsPage>();
};

using FontsCenter = ScreensTest::FakeCenter<FontsCell>;

using FontsContainer = ScreensTest::FakeContainer<FontsCenter>;

// Gives the menu a root of fixed size, so positions can be expected as constants: a panel of 222
// starts at 600 - 222 = 378.
struct SizedFontsMenu final : FontsMenu {
    SizedFontsMenu(std::shared_ptr<ReaderConfiguration> configuration, std::shared_ptr<EPUBReader> reader)
        : FontsMenu(std::move(configuration), std::move(reader)) {}
    std::unique_ptr<QWidget> loadView() override {
        auto root = std::make_unique<QWidget>();
        root->resize(400, 600);
        return root;
    }
};

class FontsMenuTest : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
        reader->registerDefaults(ReaderUserDefaults::standardDefaults());
    }
    std::shared_ptr<SizedFontsMenu> make() {
        auto menu = std::make_shared<SizedFontsMenu>(configuration, reader);
        // Asking for the view makes the menu load it, so that the segment views and the slider
        // exist before a test reaches for them.
        menu->view();
        return menu;
    }

    Platform::Testing::TestClock clock;
    std::shared_ptr<FontsContainer> container = std::make_shared<FontsContainer>();
};

} // namespace

TEST(FontNames, PageClassNamesBothWays) {
    EXPECT_EQ(readerFontFromName(QStringLiteral("lora")), ReaderFont::lora);
    // Names match exactly, including case, and an unknown name gives no value instead of a
    // default.
    EXPECT_EQ(readerFontFromName(QStringLiteral("Lora")), std::nullopt);
    EXPECT_EQ(readerFontSizeFromName(QStringLiteral("textSizeFive")), ReaderFontSize::xl);
    EXPECT_EQ(readerFontSizeFromName(QStringLiteral("textSizeSix")), std::nullopt);
}

TEST_F(FontsMenuTest, RowsByWhatTheConfigurationAllows) {
    struct Case {
        bool scroll, fontStyle;
        double panel, sliderY;
        bool layoutRow;
    };
    // The numbers add up by row. Allowing scroll changes adds 52 to the panel (170 to 222, 115 to
    // 167); allowing font styles adds 55 to it (167 to 222) and pushes the slider down by the same
    // 55 (58 to 113).
    const Case cases[] = {{true, true, 222, 113, true}, {false, true, 170, 113, false},
                          {true, false, 167, 58, true}, {false, false, 115, 58, false}};
    for (const Case& c : cases) {
        configuration->canChangeScrollDirection = c.scroll;
        configuration->canChangeFontStyle = c.fontStyle;
        auto menu = make();
        EXPECT_EQ(menu->panelHeight(), c.panel);
        EXPECT_EQ(Platform::frame(menu->menuView()).y(), 600 - c.panel);
        EXPECT_EQ(Platform::frame(menu->sizeSlider()).y(), c.sliderY);
        // The two optional rows vanish differently: the font row still exists with height 0, while
        // the layout row is absent and its lookup gives null.
        EXPECT_EQ(menu->segmentView(FontsMenu::fontTag)->frame().height(), c.fontStyle ? 55 : 0);
        EXPECT_EQ(menu->segmentView(FontsMenu::layoutTag) != nullptr, c.layoutRow);
    }
}

TEST_F(FontsMenuTest, PreselectsFromThePreferences) {
    reader->setCurrentFont(ReaderFont::lora);
    reader->setCurrentFontSize(ReaderFontSize::l);
    reader->setNightMode(true);
    configuration->scrollDirection = ScrollDirection::horizontal;
    auto menu = make();
    EXPECT_EQ(menu->segmentView(FontsMenu::dayNightTag)->indexOfSelectedSegment(), 1);
    EXPECT_EQ(menu->segmentView(FontsMenu::fontTag)->indexOfSelectedSegment(), 2);
    EXPECT_EQ(menu->sizeSlider()->value(), 3);
    EXPECT_EQ(menu->segmentView(FontsMenu::layoutTag)->indexOfSelectedSegment(), 1) << "the configuration's";

    // A stored direction that matches no segment selects the first one; it does not fall back to
    // the configuration, which is still horizontal and would give 1.
    reader->setCurrentScrollDirection(7);
    EXPECT_EQ(make()->segmentView(FontsMenu::layoutTag)->indexOfSelectedSegment(), 0);

    reader->setNightMode(false);
    reader->setCurrentScrollDirection(0);
    const auto shown = make();
    QWidget* root = shown->view();
    root->show();
    const QImage image = ScreensTest::ReaderFixture::snapshot(*root, QStringLiteral("FontsMenu"));
    // The panel starts at 378 and its first row is 55 high, which puts the separator at 433. The
    // second probe, at (5, 383), is just inside the panel's corner.
    EXPECT_NE(image.pixelColor(200, 600 - 222 + 55), QColor(Qt::white)) << "the first separator";
    EXPECT_EQ(image.pixelColor(5, 600 - 222 + 5), QColor(Qt::white)) << "the day panel";
}

TEST_F(FontsMenuTest, ControlsWriteThePreferencesOnlyWithAPageShown) {
    auto menu = make();
    SMSegmentView& fonts = *menu->segmentView(FontsMenu::fontTag);
    fonts.selectSegment(fonts.segments()[3]);
    EXPECT_EQ(reader->currentFont(), ReaderFont::raleway);

    HADiscreteSlider& slider = *menu->sizeSlider();
    // Ending a touch at the track's right edge picks the last tick, the largest size.
    slider.endTouch(slider.trackRectangle().right());
    EXPECT_EQ(reader->currentFontSize(), ReaderFontSize::xl);

    SMSegmentView& dayNight = *menu->segmentView(FontsMenu::dayNightTag);
    dayNight.selectSegment(dayNight.segments()[1]);
    EXPECT_TRUE(reader->nightMode());

    SMSegmentView& layout = *menu->segmentView(FontsMenu::layoutTag);
    layout.selectSegment(layout.segments()[1]);
    EXPECT_EQ(reader->currentScrollDirection(), 1);

    // With the cell gone, both controls are moved to their opposite ends, yet the reader must keep
    // raleway and xl from the steps above.
    container->center->cell.reset();
    fonts.selectSegment(fonts.segments()[0]);
    slider.endTouch(slider.trackRectangle().left());
    EXPECT_EQ(reader->currentFont(), ReaderFont::raleway);
    EXPECT_EQ(reader->currentFontSize(), ReaderFontSize::xl);
}
