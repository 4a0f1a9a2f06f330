/*
 * Shows the audio player's controls in a panel at the bottom of the screen: previous, play and
 * next, then the reading rates, then three highlight styles. viewDidLoad builds all of it once
 * from the root's size and the reader's stored state. Taps act on the reader's audio player and
 * store the new rate or style in the reader; a new style also goes to the current page. A tap on
 * play or outside the panel closes the menu through closeAndRestoreBars. The player may be
 * missing, so it is fetched and checked at each use.
 */
#include <zEREZed/Screens/PlayerMenu.h>
#include <zEREZed/Screens/HADiscreteSlider.h>
#include <zEREZed/Screens/MenuPanel.h>

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/ImageTinting.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>

#include <QLabel>

namespace zEREZed {

namespace {

// A missing image gives no value, and the button state that uses it is then left without an icon.
std::optional<Platform::Image> icon(const QString& name, const QColor& colour) {
    const QImage image = bundleImage(name);
    if (image.isNull()) {
        return std::nullopt;
    }
    return tinted(Platform::Image(image), colour);
}

} // namespace

PlayerMenu::PlayerMenu(std::shared_ptr<ReaderConfiguration> readerConfig, std::shared_ptr<EPUBReader> reader)
    : m_config(std::move(readerConfig)), m_reader(std::move(reader)) {}

PlayerMenu::~PlayerMenu() = default;

// For callbacks that may run after the menu is gone. It needs a menu owned by a shared_ptr, so it
// cannot be used in the constructor.
std::weak_ptr<PlayerMenu> PlayerMenu::weakSelf() {
    return std::static_pointer_cast<PlayerMenu>(shared_from_this());
}

QColor PlayerMenu::grey() const {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f);
}

bool PlayerMenu::prefersStatusBarHidden() const {
    return m_config->shouldHideNavigationOnTap;
}

// Places everything in fixed coordinates within the panel: transport from 0 to 55, a line, rates
// from 56 to 111, a line, and styles from 112. The frames come from the root's size at this moment
// and are not worked out again here when that size changes.
void PlayerMenu::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    QWidget* root = view();
    const double width = root->width(), height = root->height();
    const QColor tint = m_config->tintColor;
    const QColor separator = m_config->nightModeSeparatorColor;
    const bool night = m_reader->nightMode();

    Platform::setBackgroundColor(root, QColor(Qt::transparent));
    addMenuTap(root, [weak = weakSelf()](QWidget* touched) {
        if (const auto self = weak.lock()) {
            self->tapGesture(touched);
        }
    });

    // The panel is as tall as the root but starts 165 points above its bottom, so the rest of it
    // hangs below the edge.
    auto* panel = addMenuPanel(root, QRectF(0, height - 165, width, height),
                               night ? m_config->nightModeNavBackground : m_config->daysModeNavBackground);
    m_menuView = panel;

    // Transport row: 229 points wide, centred.
    const int prevX = (int(width) - 293) / 2 + 32;
    // The width 293 is the row of 229 plus a gap of 32 on both sides, and adding 32 skips the left
    // gap. On a root 375 wide, prevX is 82 / 2 + 32 = 73; the buttons start at 73, 160 and 247 and
    // end at 302, which leaves 73 on the right. The step of 87 is one button of 55 plus a gap of
    // 32.
    m_prevButton = new MenuButton(QRectF(prevX, 0, 55, 55), panel);
    m_prevButton->normalImage = icon(QStringLiteral("prev-icon"), grey());
    m_prevButton->selectedImage = icon(QStringLiteral("prev-icon"), tint);
    m_prevButton->setSelectedState(false);
    m_prevButton->onTap([this](MenuButton&) { prevChapter(); });

    m_playButton = new MenuButton(QRectF(prevX + 87, 0, 55, 55), panel);
    // For this button, selected means playing, which is why the selected image is the pause icon.
    m_playButton->normalTitleColour = m_playButton->selectedTitleColour = tint;
    m_playButton->normalImage = icon(QStringLiteral("play-icon"), tint);
    m_playButton->selectedImage = icon(QStringLiteral("pause-icon"), tint);
    m_playButton->setFont(namedFont(QStringLiteral("Avenir"), 22));
    const auto player = m_reader->readerAudioPlayer();
    // With no player the button starts in its play state.
    m_playButton->setSelectedState(player && player->playing());
    m_playButton->onTap([this](MenuButton& sender) { togglePlay(sender); });

    m_nextButton = new MenuButton(QRectF(prevX + 87 + 87, 0, 55, 55), panel);
    m_nextButton->normalImage = icon(QStringLiteral("next-icon"), grey());
    m_nextButton->selectedImage = icon(QStringLiteral("next-icon"), tint);
    m_nextButton->setSelectedState(false);
    m_nextButton->onTap([this](MenuButton&) { nextChapter(); });

    auto line = [&](QRectF frame) {
        auto* view = new QWidget(panel);
        Platform::setFrame(view, frame);
        Platform::setBackgroundColor(view, separator);
    };
    line(QRectF(0, 55, width, 1));

    const QVariantMap properties{
        {QStringLiteral("OnSelectionBackgroundColour"), QColor(Qt::transparent)},
        {QStringLiteral("OffSelectionBackgroundColour"), QColor(Qt::transparent)},
        {QStringLiteral("OnSelectionTextColour"), tint},
        {QStringLiteral("OffSelectionTextColour"), grey()},
        {QStringLiteral("VerticalMargin"), 17},
    };
    m_rateSegments = new SMSegmentView(QRectF(15, 56, width - 30, 55), QColor(Qt::transparent), 0, properties, panel);
    // The delegate callback compares this tag before it touches the rate.
    m_rateSegments->setProperty("tag", rateSegmentTag);
    // This pointer shares ownership with the menu's own shared_ptr but points at its delegate
    // base. A new shared_ptr made from the raw pointer would count separately and delete the menu
    // a second time.
    m_rateSegments->setDelegate(std::shared_ptr<SMSegmentViewDelegate>(shared_from_this(), static_cast<SMSegmentViewDelegate*>(this)));
    // Segments are added in table order, so a segment's index is also the index of its rate, and
    // that number is what gets stored.
    for (const ReadingRate& rate : readingRates) {
        m_rateSegments->addSegment(QString::fromUtf8(rate.title), {}, {});
    }
    m_rateSegments->setSegmentTitleFont(namedFont(QStringLiteral("Avenir-Light"), 17));
    const qint64 rateIndex = m_reader->currentAudioRate();
    // A stored index outside the table selects nothing.
    if (rateIndex >= 0 && rateIndex < qint64(m_rateSegments->segments().size())) {
        // Selecting from code can reach the delegate just as a tap does; m_viewDidAppear is still
        // false here and makes the delegate ignore it.
        m_rateSegments->selectSegment(m_rateSegments->segments()[size_t(rateIndex)]);
    }

    line(QRectF(0, 111, width, 1));

    // The stored style is compared with the button tags 0 to 2 as a plain number, so the enum's
    // values and the tags must stay in step.
    const int style = static_cast<int>(m_reader->currentMediaOverlayStyle());
    for (int tag = 0; tag < 3; ++tag) {
        // The width is a double, so the thirds are not cut to whole numbers. With 375 the columns
        // start at 0, 125 and 250.
        auto* button = new MenuButton(QRectF(tag * width / 3, 112, width / 3, 55), panel);
        button->setProperty("tag", tag);
        button->setTitle(m_config->localizedPlayerMenuStyle);
        button->setFont(namedFont(QStringLiteral("Avenir-Light"), 17));
        switch (tag) {
        case 0: {
            button->normalTitleColour = button->selectedTitleColour =
                night ? m_config->nightModeMenuBackground : QColor(Qt::white);
            // The highlight pill behind the title.
            auto* pill = new QWidget(button);
            // The pill is the size of the title plus 4 points on the left and right. In a column
            // of 125, a title of 45 by 20 gives x = 40 - 4 = 36 and a width of 53, which leaves 36
            // on the other side.
            const QSizeF text = QFontMetricsF(button->font()).size(0, button->title());
            Platform::setFrame(pill, QRectF((width / 3 - text.width()) / 2 - 4, (55 - text.height()) / 2,
                                            text.width() + 8, text.height()));
            Platform::layer(pill).setCornerRadius(3);
            // Pill and label lie over the button, so both must let the mouse through or they would
            // swallow its taps.
            pill->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Children paint over their parent: the title is shown again above the pill.
            auto* title = new QLabel(button->title(), button);
            title->setFont(button->font());
            title->setAlignment(Qt::AlignCenter);
            title->setAttribute(Qt::WA_TransparentForMouseEvents);
            Platform::setFrame(title, QRectF(0, 0, width / 3, 55));
            QPalette palette = title->palette();
            // The label takes its colour once. That is enough because this button has the same
            // title colour in both states, and the pill alone shows which one is on.
            palette.setColor(QPalette::WindowText, button->normalTitleColour);
            title->setPalette(palette);
            button->styleForState = [pill, tint, this](MenuButton&, bool selected) {
                Platform::setBackgroundColor(pill, selected ? tint : grey());
            };
            break;
        }
        case 1:
            button->normalTitleColour = grey();
            button->selectedTitleColour = night ? QColor(Qt::white) : QColor(Qt::black);
            // The underline marks this style itself, not its selection, so the state is ignored.
            button->styleForState = [](MenuButton& self, bool) {
                QFont underlined = self.font();
                underlined.setUnderline(true);
                self.setFont(underlined);
            };
            break;
        default:
            button->normalTitleColour = grey();
            button->selectedTitleColour = tint;
            break;
        }
        button->setSelectedState(tag == style);
        button->onTap([this](MenuButton& sender) { changeStyle(sender); });
        m_styleOptionBtns.push_back(button);
    }
    auto vertical = [&](double x) {
        auto* view = new QWidget(panel);
        Platform::setFrame(view, QRectF(x, 112, 1, 55));
        Platform::setBackgroundColor(view, separator);
    };
    vertical(width / 3);
    // Dividing by 1.5 gives two thirds of the width, the border between the second and third
    // column.
    vertical(width / 1.5);
}

void PlayerMenu::viewDidAppear(bool animated) {
    Platform::UIViewController::viewDidAppear(animated);
    m_viewDidAppear = true;
}

void PlayerMenu::viewDidDisappear(bool animated) {
    Platform::UIViewController::viewDidDisappear(animated);
    m_viewDidAppear = false;
}

// Applies a rate chosen by the user to the player and then stores it. Without a player nothing is
// stored either.
void PlayerMenu::segmentViewDidSelectSegmentAt(SMSegmentView& segmentView, int index) {
    // The selection made while loading the view is the stored one: not written back.
    if (!m_viewDidAppear) {
        return;
    }
    const auto player = m_reader->readerAudioPlayer();
    if (!player || segmentView.property("tag").toInt() != rateSegmentTag) {
        return;
    }
    player->setRate(index);
    m_reader->setCurrentAudioRate(index);
}

void PlayerMenu::prevChapter() {
    if (const auto player = m_reader->readerAudioPlayer()) {
        player->playPrevChapter();
    }
}

void PlayerMenu::nextChapter() {
    if (const auto player = m_reader->readerAudioPlayer()) {
        player->playNextChapter();
    }
}

// The button flips first, and the player's own state then decides between pause and play. The menu
// closes in either case, even when there is no player.
void PlayerMenu::togglePlay(MenuButton& sender) {
    sender.setSelectedState(!sender.isSelected());
    if (const auto player = m_reader->readerAudioPlayer()) {
        if (player->playing()) {
            player->pause();
        } else {
            player->play();
        }
    }
    closeAndRestoreBars();
}

// When the navigation is not set to hide on tap, the reader's bars are set up and shown again
// after the menu goes. Otherwise they are left as they are.
void PlayerMenu::closeAndRestoreBars() {
    zEREZed::dismiss(*this);
    if (!m_config->shouldHideNavigationOnTap) {
        if (const auto center = m_reader->readerCenter()) {
            center->configureNavBar();
            center->updateBarsStatus(false, false);
        }
    }
}

// Runs as a task on the main actor because the page is changed asynchronously. The tag is read
// beforehand, so the task does not depend on the button. If the menu is gone when the task starts,
// nothing is stored or changed.
void PlayerMenu::changeStyle(MenuButton& sender) {
    const int tag = sender.property("tag").toInt();
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weakSelf(), tag]() -> Platform::Async<void> {
        const auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // A tag that names no style falls back to the default one.
        const auto style = mediaOverlayStyle(tag).value_or(MediaOverlayStyle::default_);
        self->m_reader->setCurrentMediaOverlayStyle(style);
        // The buttons know nothing of one another, so all of them are set here to leave just the
        // tapped one selected.
        for (MenuButton* button : self->m_styleOptionBtns) {
            button->setSelectedState(button->property("tag").toInt() == tag);
        }
        // There may be no center, no current page or no page view. The style is stored by then,
        // and just the live update is skipped.
        const auto center = self->m_reader->readerCenter();
        const auto cell = center ? center->currentPage() : nullptr;
        if (const auto page = cell ? cell->pageView() : nullptr) {
            // The page receives the style as a name with its number, such as mediaOverlayStyle1
            // for the value 1.
            co_await page->setMediaOverlayStyle(QStringLiteral("mediaOverlayStyle%1").arg(static_cast<int>(style)));
        }
    });
}

// A tap on the panel or one of its controls reports another widget than the root and must not
// close the menu.
void PlayerMenu::tapGesture(QWidget* touched) {
    if (touched != view()) {
        return;
    }
    closeAndRestoreBars();
}

} // namespace zEREZed
