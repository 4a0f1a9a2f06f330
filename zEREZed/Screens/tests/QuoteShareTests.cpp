/*
 * Checks the screen that turns a passage into a picture card for sharing: its text clean-up,
 * layout, choice of backgrounds, photo picking and shared content. The fixture opens the screen
 * inside a navigation controller and moves time with a test clock, so dissolves and presentations
 * advance only as far as a test lets them. Sharing goes to a recorder that the tests read. In the
 * strip of backgrounds item 0 is the camera cell, so item n belongs to the background at index n -
 * 1.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/QuoteCardText.h>
#include <zEREZed/Screens/QuoteShare.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIWindowScene.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

using namespace zEREZed;
using namespace std::chrono_literals;
using Platform::IndexPath;

namespace {

// Keeps what is shared instead of showing the share dialog.
struct RecordingSharing final : Platform::Sharing {
    // Leaves the completion uncalled; a test sees what was handed over, not the end of a share.
    void share(Platform::UIViewController&, Platform::ShareItems items, Completion) override {
        shared.push_back(std::move(items));
    }
    std::vector<Platform::ShareItems> shared;
};

// Holds the presenter, the navigation controller and the screen as members, so they live on after
// `open()` returns. The device idiom and the current sharing object are shared by the whole
// process, so they are swapped for a test and put back afterwards.
class QuoteSharing : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        // The setter returns the idiom in force before, which `TearDown()` needs; `setCurrent` on
        // the next line works the same way.
        idiom = Platform::UIDevice::setUserInterfaceIdiom(Platform::UIUserInterfaceIdiom::pad);
        formerSharing = Platform::Sharing::setCurrent(sharing);
        book->metadata.titles = {QStringLiteral("The Long Road")};
        book->metadata.creators = {{QStringLiteral("Ann Author"), {}, {}}};
        configuration->tintColor = QColor(0, 122, 255);
        // The logo's height of 40 enters the expected card layout, and its solid black makes a
        // later recolouring visible in a single pixel.
        QImage logo(64, 40, QImage::Format_ARGB32_Premultiplied);
        logo.fill(Qt::black);
        configuration->quoteCustomLogoImage = Platform::Image(logo);
        configuration->localizedShareWebLink = QUrl(QStringLiteral("https://example.org/app"));
    }
    // Restores the idiom found at the start, also when a test has switched to the phone in
    // between.
    void TearDown() override {
        Platform::Sharing::setCurrent(formerSharing);
        Platform::UIDevice::setUserInterfaceIdiom(idiom);
    }

    // The screen in its navigation controller, presented.
    std::shared_ptr<QuoteShare> open(const QString& text = QStringLiteral("A passage worth\nsharing.")) {
        screen = std::make_shared<QuoteShare>(text, configuration, reader, book);
        navigation = Platform::UINavigationController::withRoot(screen);
        presenter = std::make_shared<Platform::UIViewController>();
        presenter->present(navigation, false);
        // The view is loaded some turns after presenting. The limit of 10 ends the wait, and the
        // expectation after it reports a screen that never loaded.
        for (int turn = 0; turn < 10 && !screen->isViewLoaded(); ++turn) {
            settle();
        }
        EXPECT_TRUE(screen->isViewLoaded());
        // The size of the form sheet it is shown in.
        navigation->view()->resize(400, 640);
        // Lets the screen lay itself out at the new size before a test reads any frame.
        settle();
        return screen;
    }

    // Moves the clock first and then handles the events that this has queued. A longer step
    // carries a dissolve part of the way.
    void settle(std::chrono::milliseconds step = 1ms) {
        clock.advance(step);
        QCoreApplication::processEvents();
    }

    // The border of a strip item, scrolled into view first.
    Platform::CALayer& border(int item) {
        // The strip has cells only for items in view, so the layout is forced after scrolling and
        // before the cell is asked for. The strip stays scrolled to this item afterwards.
        Platform::UICollectionView* strip = screen->collectionView();
        strip->scrollToItem({0, item}, Platform::UICollectionViewScrollPosition::left, false);
        strip->layoutSubviews();
        Platform::UICollectionViewCell* cell = strip->cellForItem({0, item});
        if (!cell) {
            // Thrown because the method returns a reference and has no cell to take it from; the
            // exception fails the test with the item named.
            throw std::runtime_error("no cell for item " + std::to_string(item));
        }
        return Platform::layer(cell->contentView());
    }

    // The items of the strip that carry the selected border.
    std::vector<int> selectedItems() {
        // Visits the items one by one through `border()`, so it also scrolls the strip. An item
        // counts as selected when its border is 3 wide and in the tint colour.
        std::vector<int> items;
        for (int item = 0; item < screen->collectionView()->numberOfItems(0); ++item) {
            if (border(item).borderWidth() == 3 && border(item).borderColor() == configuration->tintColor) {
                items.push_back(item);
            }
        }
        return items;
    }

    // Clicks the first button with this title and returns at once, without touching the rest of
    // the list after the click. A title that is not found is recorded as a failure.
    static void press(Platform::UIViewController& alert, const QString& title) {
        for (QPushButton* button : alert.view()->findChildren<QPushButton*>()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    Platform::Testing::TestClock clock;
    Platform::UIUserInterfaceIdiom idiom{};
    std::shared_ptr<RecordingSharing> sharing = std::make_shared<RecordingSharing>();
    std::shared_ptr<Platform::Sharing> formerSharing;
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    std::shared_ptr<Platform::UIViewController> presenter = std::make_shared<Platform::UIViewController>();
    std::shared_ptr<QuoteShare> screen;
    std::shared_ptr<Platform::UINavigationController> navigation;
};

} // namespace

// A line break is dropped with nothing put in its place, so "bold" and "line" join into
// "boldline". A "<" that opens no tag stays, as in "x < y".
TEST(QuoteShareText, LineBreaksAndMarkupAreRemoved) {
    const std::pair<const char*, const char*> cases[] = {
        {"A <em>bold</em>\nline", "A boldline"},
        {"one\n\ntwo<br/>three", "onetwothree"},
        {"x < y", "x < y"},
        {"<p class=\"a\">Plain</p>", "Plain"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(QuoteShare::cleanedQuote(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;
    }
}

// The label is 200 wide and limited to one line, so a longer text can only be fitted by a smaller
// scale.
TEST(QuoteShareText, TextShrinksToFitDownToItsMinimumScale) {
    QuoteCardText label;
    label.resize(200, 40);
    label.setNumberOfLines(1);
    label.setMinimumScaleFactor(0.5);
    label.setText(QStringLiteral("Short"), namedFont(QStringLiteral("Lato-Bold"), 15));
    EXPECT_EQ(label.fittedScale(), 1);
    label.setText(QString(40, u'W'), namedFont(QStringLiteral("Lato-Bold"), 15));
    const double scale = label.fittedScale();
    // A range is asked for because the exact scale depends on the widths of the font's letters.
    EXPECT_GE(scale, 0.5);
    EXPECT_LT(scale, 1);
    label.setText(QString(400, u'W'), namedFont(QStringLiteral("Lato-Bold"), 15));
    // At half size 400 letters are still far wider than 200, so the scale stops at the minimum
    // although the text does not fit.
    EXPECT_EQ(label.fittedScale(), 0.5);

    const QFont italic = namedFont(QStringLiteral("Lato-Italic"), 15);
    EXPECT_TRUE(italic.italic());
    // The size given to `namedFont` is in pixels, not points.
    EXPECT_EQ(italic.pixelSize(), 15);
    EXPECT_TRUE(namedFont(QStringLiteral("Lato-Bold"), 15).bold());
}

// On the pad the card is a square of 400, the width the navigation view was given. The strip
// starts 15 below it and is 90 high.
TEST_F(QuoteSharing, ThePadCardLayout) {
    auto screen = open();
    EXPECT_EQ(screen->quoteText, QStringLiteral("A passage worthsharing."));
    EXPECT_EQ(screen->preferredContentSize(), QSize(400, 600));
    EXPECT_EQ(Platform::frame(screen->filterImage()), QRectF(0, 0, 400, 400));
    EXPECT_EQ(Platform::frame(screen->collectionView()), QRectF(0, 415, 400, 90));

    // From the bottom: 18, the 40-point logo, 25, author, title, 20, and the quote from 40.
    const QRectF logo = Platform::frame(screen->logoImageView());
    // Worked up from the card's foot: 400 - 18 - 40 = 342 for the top, and 400 - 2 × 15 = 370 for
    // the width. The author line then ends at 342 - 25 = 317.
    EXPECT_EQ(logo, QRectF(15, 342, 370, 40));
    const QRectF author = Platform::frame(screen->authorLabel());
    EXPECT_EQ(author.bottom(), 317);
    const QRectF title = Platform::frame(screen->titleLabel());
    EXPECT_EQ(title.bottom(), author.top());
    const QRectF quote = Platform::frame(screen->quoteLabel());
    EXPECT_EQ(quote.top(), 40);
    EXPECT_EQ(quote.bottom(), title.top() - 20);
    EXPECT_EQ(quote.left(), 15);
    EXPECT_EQ(quote.width(), 370);

    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("The Long Road"));
    EXPECT_EQ(screen->authorLabel()->text(), QStringLiteral("by Ann Author"));
    // The label mixes fonts within one line: it begins in italics and ends upright.
    EXPECT_TRUE(screen->authorLabel()->runs().first().font.italic());
    EXPECT_FALSE(screen->authorLabel()->runs().last().font.italic());

    const QImage image = ScreensTest::ReaderFixture::snapshot(*navigation->view(), QStringLiteral("QuoteShare"));
    // The card shows the first background's coral.
    EXPECT_EQ(image.pixelColor(QPoint(5, 60) * image.devicePixelRatio()), QColor(0xFA, 0x7B, 0x67));

    // Eight built-in backgrounds and the camera cell; the first background is on the card.
    EXPECT_EQ(screen->dataSource().size(), 8);
    EXPECT_EQ(screen->collectionView()->numberOfItems(0), 9);
    // Item 1 carries the border because item 0 is the camera cell; it shows the background at
    // index 0.
    EXPECT_EQ(selectedItems(), std::vector<int>{1});
    EXPECT_EQ(Platform::backgroundColor(screen->filterImage()), QColor(Qt::white));
    EXPECT_EQ(screen->quoteLabel()->textColor(), QColor(Qt::white));
    EXPECT_EQ(screen->preferredStatusBarStyle(), Platform::UIStatusBarStyle::default_);
    EXPECT_EQ(Platform::backgroundColor(screen->view()), QColor(Qt::white));
    EXPECT_EQ(navigation->standardAppearance().backgroundColor, configuration->daysModeNavBackground);
    EXPECT_EQ(navigation->standardAppearance().titleColor, QColor(Qt::black));

    // The close button takes the screen away.
    screen->navigationItem().leftBarButtonItem()->trigger();
    for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
        settle();
    }
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

}

TEST_F(QuoteSharing, SelectingABackgroundRecoloursTheCardAndMovesTheBorder) {
    // Yellow at half alpha over black, with dark blue text: these values differ from those of the
    // built-in backgrounds, so each change below can be told apart.
    QuoteImage custom = quoteImageWithColor(QColor(Qt::yellow), 0.5, QColor(Qt::darkBlue), QColor(Qt::black));
    configuration->quoteCustomBackgrounds = {custom};
    auto screen = open();
    // The custom background joins the eight built-in ones and comes first, which moves each of
    // those up by one index.
    EXPECT_EQ(screen->dataSource().size(), 9);

    // Reads the card as drawn. The point (4, 60) lies left of the text, which starts at 15, and is
    // multiplied by the pixel ratio because the grabbed image is in device pixels.
    auto cardColour = [&] {
        const QImage card = screen->filterImage()->grab().toImage();
        return card.pixelColor(QPoint(4, 60) * card.devicePixelRatio());
    };
    screen->didSelectItem(*screen->collectionView(), {0, 6}); // the fifth built-in: "#959D92"
    EXPECT_EQ(screen->selectedIndex(), 5);
    // From yellow at half over black (no blue) to the grey-green (blue 0x92).
    settle(200ms);
    // Halfway through the 0.4 s dissolve the blue should be near 73, half of 146. The wide bounds
    // leave room for the curve of the animation.
    const QColor halfway = cardColour();
    EXPECT_GT(halfway.blue(), 30);
    EXPECT_LT(halfway.blue(), 120);
    settle(200ms);
    // The two steps of 200 ms just reach the end of the dissolve; this one goes past it, so the
    // final colour is on screen.
    settle();
    EXPECT_EQ(cardColour(), QColor(0x95, 0x9D, 0x92));
    EXPECT_EQ(screen->quoteLabel()->textColor(), QColor(0x4D, 0x5B, 0x49));
    EXPECT_EQ(screen->authorLabel()->textColor(), QColor(0x4D, 0x5B, 0x49));
    EXPECT_EQ(selectedItems(), std::vector<int>{6});
    EXPECT_EQ(border(0).borderWidth(), 1) << "the camera cell";
    EXPECT_EQ(border(2).borderColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f));

    screen->didSelectItem(*screen->collectionView(), {0, 1});
    // The properties take their new values at once, while the drawn colour still dissolves. They
    // are therefore checked before the clock moves on.
    EXPECT_EQ(Platform::backgroundColor(screen->filterImage()), QColor(Qt::black));
    EXPECT_EQ(Platform::alpha(screen->imageView()), 0.5);
    // The logo takes the text colour.
    EXPECT_EQ(screen->logoImageView()->image().image().pixelColor(0, 0), QColor(Qt::darkBlue));
    EXPECT_EQ(selectedItems(), std::vector<int>{1});

    // Out of range: nothing changes.
    screen->selectBackground(9);
    screen->selectBackground(-1);
    // Nine backgrounds have the indices 0 to 8, so 9 is the first one past the end. Index 0 is the
    // choice made just before.
    EXPECT_EQ(screen->selectedIndex(), 0);

    // Each change dissolves over 0.4 s.
    settle(400ms);
    settle();
    const QColor done = cardColour();
    // Yellow's 255 at half alpha over black gives 127.5, hence 128; blue stays at 0.
    EXPECT_NEAR(done.red(), 128, 3);
    EXPECT_NEAR(done.green(), 128, 3);
    EXPECT_EQ(done.blue(), 0);
}

TEST_F(QuoteSharing, APickedPhotoBecomesTheFirstBackground) {
    // Thirty sentences of 24 characters make 720, enough to force the quote to a smaller scale at
    // the end of this test.
    QString passage;
    for (int sentence = 0; sentence < 30; ++sentence) {
        passage += QStringLiteral("A long passage goes on. ");
    }
    auto screen = open(passage);
    // Item 0, the camera cell, opens a sheet of choices and selects no background.
    screen->didSelectItem(*screen->collectionView(), {0, 0});
    settle();
    const auto sheet = std::dynamic_pointer_cast<Platform::UIAlertController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->actions().size(), 3u);
    EXPECT_EQ(sheet->actions()[0].title(), QStringLiteral("Take Photo"));
    EXPECT_FALSE(sheet->actions()[0].isEnabled()) << "no camera here";
    EXPECT_EQ(sheet->actions()[2].style(), Platform::UIAlertAction::Style::cancel);
    press(*sheet, QStringLiteral("Choose existing"));
    // The sheet has to go before the picker can take its place, so the wait is for the picker
    // itself and not just for something being presented.
    for (int turn = 0; turn < 10 && screen->presentedViewController() != screen->imagePicker(); ++turn) {
        settle();
    }
    ASSERT_EQ(screen->presentedViewController(), screen->imagePicker());

    // A file that is no image adds nothing, and the picker goes.
    const QString notAnImage = dir.filePath(QStringLiteral("note.png"));
    // Creates an empty file. Its name ends in ".png", so it has to be turned down for its content.
    QFile(notAnImage).open(QIODevice::WriteOnly);
    screen->imagePicker()->pick(notAnImage);
    for (int turn = 0; turn < 10 && screen->presentedViewController(); ++turn) {
        settle();
    }
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->dataSource().size(), 8);

    // A photo: dimmed over black under white text, the first background and the selected one.
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(QColor(0, 0, 250));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(path));
    // Presents the picker directly this time; the way through the sheet was covered above.
    screen->present(screen->imagePicker(), false);
    settle();
    screen->imagePicker()->pick(path);
    for (int turn = 0; turn < 10 && (screen->presentedViewController() || screen->selectedIndex() != 0); ++turn) {
        settle();
    }
    // Lets the dissolve to the photo finish, since the card's pixels are read below.
    settle(400ms);
    // The count shows that the photo came in. Index 0 alone would not, as the first background was
    // selected before the pick as well.
    ASSERT_EQ(screen->dataSource().size(), 9);
    EXPECT_EQ(screen->dataSource()[0].alpha, 0.6);
    EXPECT_EQ(screen->dataSource()[0].backgroundColor, QColor(Qt::black));
    EXPECT_EQ(screen->selectedIndex(), 0);
    EXPECT_EQ(screen->collectionView()->numberOfItems(0), 10);
    EXPECT_EQ(selectedItems(), std::vector<int>{1});
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    const QImage card = screen->filterImage()->grab().toImage();
    const QColor dimmed = card.pixelColor(QPoint(4, 60) * card.devicePixelRatio());
    EXPECT_EQ(dimmed.red(), 0);
    // The photo's blue of 250 at an alpha of 0.6 over black gives 150.
    EXPECT_NEAR(dimmed.blue(), 150, 2);
    // The long passage is drawn smaller, down to at most a third of its size.
    EXPECT_LT(screen->quoteLabel()->fittedScale(), 1);
    EXPECT_GE(screen->quoteLabel()->fittedScale(), 0.3);
    // `selectedItems()` has left the strip scrolled to its end; the picture that is kept should
    // show its start, with the camera cell.
    screen->collectionView()->scrollToItem({0, 0}, Platform::UICollectionViewScrollPosition::left, false);
    screen->collectionView()->layoutSubviews();
    ScreensTest::keep(navigation->view()->grab().toImage(), QStringLiteral("QuoteSharePhoto"));
}

// Triggers the button and reads what the recorder got, then asks the screen for its content
// directly to see the subject and the HTML as well.
TEST_F(QuoteSharing, ShareGivesTheCardAndItsText) {
    auto screen = open();
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems()[0]->title(), QStringLiteral("Share"));
    screen->navigationItem().rightBarButtonItems()[0]->trigger();
    ASSERT_EQ(sharing->shared.size(), 1u);
    const Platform::ShareItems& items = sharing->shared[0];
    ASSERT_EQ(items.texts.size(), 1);
    EXPECT_EQ(items.texts[0], QStringLiteral("The Long Road \nby Ann Author\nhttps://example.org/app"));
    ASSERT_EQ(items.images.size(), 1);
    // The shared image is the square card alone, without the bar above it or the strip below.
    EXPECT_EQ(items.images[0].size(), QSizeF(400, 400));
    EXPECT_EQ(items.images[0].image().pixelColor(2, 2), QColor(0xFA, 0x7B, 0x67));

    const auto content = screen->shareContent();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->provider.subject, QStringLiteral("Notes from \u201CThe Long Road\u201D"));
    // Without HTML an activity such as mail falls back to the plain text.
    EXPECT_EQ(content->provider.html, std::nullopt);

    // Without title, author or link.
    book->metadata = {};
    configuration->localizedShareWebLink.reset();
    // Opens a second screen after the metadata and the link are gone, so nothing of the first one
    // carries over.
    const auto bare = open()->shareContent();
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->provider.subject, QStringLiteral("Notes from"));
    // An empty title and author leave their separators behind: a space, the line break and "by ".
    // Without a link there is no third line. The subject drops the quotation marks together with
    // the title.
    EXPECT_EQ(bare->provider.text, QStringLiteral(" \nby "));
}

// Switches idiom, night mode, logo and backgrounds before `open()`, so the screen is built with
// them from the start.
TEST_F(QuoteSharing, NightPhoneScreen) {
    Platform::UIDevice::setUserInterfaceIdiom(Platform::UIUserInterfaceIdiom::phone);
    reader->setNightMode(true);
    configuration->quoteCustomLogoImage.reset();
    configuration->quotePreserveDefaultBackgrounds = false;
    auto screen = open();
    // On the phone the card is a square as wide as the screen, not as wide as the 400 that
    // `open()` gives the navigation view.
    const double side = Platform::UIScreen::main().bounds().width();
    EXPECT_EQ(Platform::frame(screen->filterImage()), QRectF(0, 0, side, side));
    // Without a logo its view shrinks to no height but keeps its place 18 above the card's foot,
    // so the lines above still have something to be placed against.
    EXPECT_EQ(Platform::frame(screen->logoImageView()).height(), 0);
    EXPECT_EQ(Platform::frame(screen->logoImageView()).bottom(), side - 18);
    EXPECT_EQ(screen->preferredStatusBarStyle(), Platform::UIStatusBarStyle::lightContent);
    EXPECT_EQ(Platform::backgroundColor(screen->view()), configuration->nightModeBackground);
    EXPECT_EQ(navigation->standardAppearance().backgroundColor, configuration->nightModeNavBackground);
    EXPECT_EQ(navigation->standardAppearance().titleColor, QColor(Qt::white));
    EXPECT_EQ(screen->supportedInterfaceOrientations(), Platform::UIInterfaceOrientationMask::portrait);
    EXPECT_FALSE(screen->shouldAutorotate());

    // No backgrounds: the card keeps its first colour; only the camera cell is in the strip.
    EXPECT_TRUE(screen->dataSource().isEmpty());
    EXPECT_EQ(screen->collectionView()->numberOfItems(0), 1);
    EXPECT_EQ(Platform::backgroundColor(screen->filterImage()), configuration->menuSeparatorColor);

    // The strip follows the width of the screen.
    screen->view()->resize(int(side) - 100, screen->view()->height());
    EXPECT_EQ(Platform::frame(screen->collectionView()).width(), side - 100);
}
