// The reading surface: the navigation bar's look and the hiding and showing of the bars.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QLabel>

namespace zEREZed {

void ContentViewController::configureNavBar() {
    const auto configuration = m_reader->configuration();
    const bool night = m_reader->nightMode();
    const auto navigation = navigationController();
    // While the navigation controller is still making its view (it makes this one's then),
    // there is no bar yet: the bar is styled when the screen appears.
    if (!navigation || !navigation->isViewLoaded() || !navigation->navigationBar()) {
        return;
    }
    Platform::UINavigationBarAppearance appearance;
    appearance.backgroundColor = night ? configuration->nightModeNavBackground : configuration->daysModeNavBackground;
    appearance.titleColor = night ? QColor(Qt::white) : QColor(Qt::black);
    appearance.tintColor = configuration->tintColor;
    navigation->setStandardAppearance(appearance);
}

bool ContentViewController::isNavigationBarHidden() const {
    const auto navigation = navigationController();
    return !navigation || navigation->isNavigationBarHidden();
}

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

void ContentViewController::updateBarsStatus(bool hidden, bool shouldShowIndicator) {
    const auto container = readerContainer();
    if (!container) {
        return;
    }
    container->shouldHideStatusBar = hidden;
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

} // namespace zEREZed
