// The reading surface: the navigation bar's look and the hiding and showing of the bars.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/ImageTinting.h>
#include <zEREZed/ModuleBundle.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ViewControllerHelpers.h>
#include <zEREZed/Screens/FontsMenu.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/PlayerMenu.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/UI/UIBarButtonItem.h>

#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QLabel>

namespace zEREZed {

// Gives the bar the colours of the current mode. It runs when the view loads, when it appears and
// before hidden bars are shown again, so a change of night mode made in between is picked up.
// Without a navigation controller or a bar it does nothing.
void ContentViewController::configureNavBar() {
    const auto configuration = m_reader->configuration();
    const bool night = m_reader->nightMode();
    const auto navigation = navigationController();
    if (!navigation || !navigation->navigationBar()) {
        return;
    }
    Platform::UINavigationBarAppearance appearance;
    appearance.backgroundColor = night ? configuration->nightModeNavBackground : configuration->daysModeNavBackground;
    appearance.titleColor = night ? QColor(Qt::white) : QColor(Qt::black);
    appearance.tintColor = configuration->tintColor;
    appearance.titleFont = namedFont(QStringLiteral("Avenir-Light"), 17);
    navigation->setStandardAppearance(appearance);
    // Over the page: showing or hiding the bars never changes the page's size (which would
    // lay the page out again, scroll it, and hide the bars at once).
    navigation->setNavigationBarTranslucent(true);
}

// No navigation controller counts as a hidden bar.
bool ContentViewController::isNavigationBarHidden() const {
    const auto navigation = navigationController();
    return !navigation || navigation->isNavigationBarHidden();
}

// Flips the bars, provided the configuration lets a tap hide them. Bars about to be shown are
// styled first, so they do not come up in the colours of the old mode.
void ContentViewController::toggleBars() {
    if (!m_reader->configuration()->shouldHideNavigationOnTap) {
        return;
    }
    const bool hidden = isNavigationBarHidden();
    if (hidden) {
        configureNavBar();
    }
    updateBarsStatus(!hidden, false);
}

// Hides or shows the status bar and the navigation bar together. shouldShowIndicator does not show
// anything by itself: it tells whether the minutes label fades along with the bars, and with false
// the label keeps its present opacity. Without a container nothing changes, not even the
// navigation bar.
void ContentViewController::updateBarsStatus(bool hidden, bool shouldShowIndicator) {
    const auto container = readerContainer();
    if (!container) {
        return;
    }
    container->shouldHideStatusBar = hidden;
    // Null when the page indicator is switched off. The guarded pointer also turns null if the
    // label is deleted, and the animation block tests it before use.
    QPointer<QLabel> minutes = m_pageIndicatorView ? m_pageIndicatorView->minutesLabel() : nullptr;
    Platform::animate(0.25, [minutes, hidden, shouldShowIndicator] {
        if (shouldShowIndicator && minutes) {
            Platform::setAlpha(minutes, hidden ? 0 : 1);
        }
    });
    if (const auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(hidden, true);
    }
}

namespace {

// A bar icon of the module's bundle in the tint colour; none when the bundle has no such image.
Platform::Image barIcon(const QString& name, const QColor& tint) {
    const auto path = moduleBundle().pathForResource(name, QStringLiteral("png"));
    const QImage image = path ? QImage(*path) : QImage();
    if (image.isNull()) {
        return Platform::Image();
    }
    return tinted(Platform::Image(image), tint).value_or(Platform::Image());
}

} // namespace

// Fills the navigation item from the configuration and the book: close and contents on the left,
// then sharing, audio and fonts on the right as far as they apply.
void ContentViewController::configureNavBarButtons() {
    const auto configuration = m_reader->configuration();
    const QColor tint = configuration->tintColor;
    const std::weak_ptr<ContentViewController> weak = self();
    // The helper may capture by reference because it is called only within this method. The
    // handler it makes lives on in the button, so it copies the weak pointer and the method to
    // call.
    const auto button = [&](const QString& image, void (ContentViewController::*action)()) {
        auto item = std::make_shared<Platform::UIBarButtonItem>(QString(), Platform::UIBarButtonItem::Style::plain, [weak, action] {
            if (const auto controller = weak.lock()) {
                (controller.get()->*action)();
            }
        });
        item->setImage(barIcon(image, tint));
        return item;
    };
    navigationItem().setLeftBarButtonItems({
        button(QStringLiteral("icon-navbar-close"), &ContentViewController::closeReader),
        button(QStringLiteral("icon-navbar-toc"), &ContentViewController::presentChapterList),
    });
    std::vector<std::shared_ptr<Platform::UIBarButtonItem>> right;
    if (configuration->allowSharing) {
        right.push_back(button(QStringLiteral("icon-navbar-share"), &ContentViewController::shareChapter));
    }
    const auto book = m_reader->book();
    // The player is offered for a book with audio, or for any book once text to speech is enabled.
    // With no book open, the second condition decides alone.
    if ((book && book->hasAudio()) || configuration->enableTTS) {
        right.push_back(button(QStringLiteral("icon-navbar-tts"), &ContentViewController::presentPlayerMenu));
    }
    right.push_back(button(QStringLiteral("icon-navbar-font"), &ContentViewController::presentFontsMenu));
    // The width belongs to the font button, which has just been added and is therefore the last
    // one.
    right.back()->setWidth(70);
    navigationItem().setRightBarButtonItems(std::move(right));
    // With displayTitle off the title is left untouched; with it on, a missing book or title sets
    // an empty one.
    if (configuration->displayTitle) {
        navigationItem().setTitle(book && !book->metadata.titles.isEmpty() ? book->metadata.titles.front() : QString());
    }
}

void ContentViewController::closeReader() {
    zEREZed::dismiss(*this);
    m_reader->close();
}

// Saves the reading state before the menu opens. The bars are hidden only if a tap may toggle
// them, because toggleBars would otherwise refuse to bring them back.
void ContentViewController::presentPlayerMenu() {
    m_reader->saveReaderState();
    if (m_reader->configuration()->shouldHideNavigationOnTap) {
        updateBarsStatus(true, false);
    }
    present(std::make_shared<PlayerMenu>(m_reader->configuration(), m_reader), true);
}

// Keeps the same order as presentPlayerMenu: save the state, hide the bars if a tap can restore
// them, then present the menu.
void ContentViewController::presentFontsMenu() {
    m_reader->saveReaderState();
    if (m_reader->configuration()->shouldHideNavigationOnTap) {
        updateBarsStatus(true, false);
    }
    present(std::make_shared<FontsMenu>(m_reader->configuration(), m_reader), true);
}

} // namespace zEREZed
