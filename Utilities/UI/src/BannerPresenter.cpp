/*
 * Puts one banner at a time at the bottom of a host widget and takes it away again by timer,
 * button or call. A show call packs its arguments into a request; if a banner is already up, the
 * request waits in the completion of that banner's dismissal. Presenting lays the view out below
 * its place, then animates one bottom constraint upwards, and dismissing moves the same constraint
 * back. The timer and the dismissal's end hold the presenter weakly, so neither keeps it alive.
 */
#include <Utilities/BannerPresenter.h>

#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/Views/HostingView.h>
#include <Platform/Views/Layout.h>

#include <QGuiApplication>
#include <QPalette>

#include <chrono>
#include <cmath>

namespace Utilities {

namespace V = Platform::Views;

namespace {

// Constraint constants grow downwards here: +80 puts the banner's bottom edge 80 points below the
// safe area, and a negative constant lifts it above.
constexpr double hiddenOffset = 80;
constexpr double sideMargin = 12;
constexpr double duration = 0.25;
// The banner's spring: it rests without swinging past its place.
constexpr double dampingRatio = 1.0;
constexpr double initialVelocity = 1.0;

/// The colour scheme the banner's host draws in: its own for `light` and `dark`, the
/// application's for the others.
V::ColorScheme hostingColorScheme(BannerColorScheme scheme) {
    switch (scheme) {
    case BannerColorScheme::light: return V::ColorScheme::light;
    case BannerColorScheme::dark: return V::ColorScheme::dark;
    case BannerColorScheme::error:
    case BannerColorScheme::automatic: break;
    }
    // The window colour of the palette decides for the remaining schemes: lightness runs from 0 to
    // 255, so a value of 40 gives dark and 240 gives light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? V::ColorScheme::dark
                                                                                 : V::ColorScheme::light;
}

} // namespace

// Everything one presentation needs, kept together because it may have to wait for the previous
// banner to leave. The host is a QPointer, as it can be destroyed during that wait.
struct BannerPresenter::Request {
    QPointer<QWidget> host;
    Banner banner;
    DismissingMode dismissingMode;
    PresentationMode presentationMode;
    bool animated;
};

// The view is a child of the host, which may have deleted it already; the QPointer is null then
// and nothing is deleted twice.
BannerPresenter::~BannerPresenter() {
    m_dismissVisualFeedbackTimer.stop();
    if (m_currentBanner)
        delete m_currentBanner.data();
}

QWidget* BannerPresenter::bannerView() const {
    return m_currentBanner.data();
}

// Either presents at once, restarts the timer of the banner on screen, or dismisses that banner
// first and presents afterwards. The presenter must be owned by a shared_ptr, since
// shared_from_this is called here.
void BannerPresenter::showBanner(QWidget* host, const Banner::Message& message,
                                 std::optional<Banner::ButtonInfo> leftButtonInfo,
                                 std::optional<Banner::ButtonInfo> rightButtonInfo, DismissingMode dismissingMode,
                                 BannerColorScheme colorScheme, PresentationMode presentationMode, bool animated) {
    // The buttons' actions keep the presenter; one that dismisses does so after its action.
    const std::shared_ptr<BannerPresenter> self = shared_from_this();
    const auto wrap = [self](std::optional<Banner::ButtonInfo> info) -> std::optional<Banner::ButtonInfo> {
        if (!info)
            return std::nullopt;
        const auto action = info->action;
        const bool dismisses = info->shouldDismiss;
        // The new button carries the wrapped action, which runs the caller's action and then the
        // dismissal. An empty action still dismisses if the button asks for it.
        return Banner::ButtonInfo{info->title, dismisses, [self, action, dismisses] {
                                      if (action)
                                          action();
                                      if (dismisses)
                                          self->dismissBanner(true);
                                  }};
    };
    auto request = std::make_shared<Request>(Request{host,
                                                     Banner{message, wrap(std::move(leftButtonInfo)),
                                                            wrap(std::move(rightButtonInfo)), colorScheme},
                                                     dismissingMode, presentationMode, animated});
    if (isShowingBanner()) {
        // A repeated title with automatic dismissal keeps the view that is up and just starts its
        // time again. With 3 seconds asked for and 1 left, the banner stays 3 more. The new
        // request is dropped in that case, including its buttons and colours.
        if (const auto* automatic = std::get_if<Automatic>(&dismissingMode); automatic && m_currentTitle == message.title) {
            startTimer(automatic->after);
            return;
        }
        const std::weak_ptr<BannerPresenter> weak = weak_from_this();
        // The request is presented from the completion, once the old view has been hidden and
        // forgotten.
        dismissBanner(true, [weak, request] {
            if (const auto presenter = weak.lock())
                presenter->present(request);
        });
        return;
    }
    present(request);
}

// Does nothing if the host was destroyed while the request waited.
void BannerPresenter::present(const std::shared_ptr<Request>& request) {
    QWidget* host = request->host;
    if (!host)
        return;
    auto* view = new V::HostingView(request->banner.view(), host);
    V::EnvironmentValues environment;
    environment.colorScheme = hostingColorScheme(request->banner.scheme);
    // The same environment goes to the hosted view and to both measurements below, so what is
    // measured is what is drawn.
    view->setEnvironment(environment);
    view->setAttribute(Qt::WA_TranslucentBackground);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);

    // The banner keeps 12 points from both sides of the host. With buttons its spacers push
    // them to the ends, so it takes that whole width; a plain message takes its own width.
    const double available = std::max(0.0, Platform::bounds(host).width() - 2 * sideMargin);
    const bool hasButtons = request->banner.leftButton || request->banner.rightButton;
    // On a host 390 wide, 366 is available. A plain message measuring 200 gets 200, one measuring
    // 500 is cut to 366, and a banner with a button gets 366 in either case.
    const double width =
        hasButtons ? available
                   : std::min(V::sizeThatFits(request->banner.view(), V::ProposedSize{}, environment).width(), available);
    // The height is measured at the final width, because a narrower banner can need more lines. It
    // is rounded up below so that a fraction of a point is not lost.
    const QSizeF fitted = V::sizeThatFits(request->banner.view(), V::ProposedSize{width, std::nullopt}, environment);
    const auto banner = Platform::anchors(view), hostAnchors = Platform::anchors(host);
    m_bottomConstraint = banner.bottom().constraint(Platform::safeAreaLayoutGuide(host).bottom(), hiddenOffset);
    Platform::NSLayoutConstraint::activate({banner.centerX().constraint(hostAnchors.centerX()),
                                            banner.width().constraintEqualToConstant(width),
                                            banner.height().constraintEqualToConstant(std::ceil(fitted.height())),
                                            m_bottomConstraint});
    view->show();
    Platform::setAlpha(view, 0);
    // This layout fixes the starting place, 80 points below the safe area and fully transparent.
    // Without it the animation would have no hidden position to move from.
    Platform::layoutIfNeeded(host);

    const double rest = std::holds_alternative<Bottom>(request->presentationMode)
                            ? 16
                            : std::get<PaddingBottom>(request->presentationMode).distance;
    // The constant changes outside the animation block; the move itself comes from the layout pass
    // inside it. Bottom rests 16 points above the safe area, PaddingBottom at its own distance.
    m_bottomConstraint->setConstant(-rest);
    QPointer<QWidget> target(host);
    QPointer<V::HostingView> shown(view);
    // An unanimated request goes through the same call with a duration of 0. Host and view are
    // held by QPointer because either may be destroyed before the block runs.
    Platform::animate(request->animated ? duration : 0, 0, dampingRatio, initialVelocity,
                      Platform::UIViewAnimationOptions::beginFromCurrentState,
                      [target, shown] {
                          if (target)
                              Platform::layoutIfNeeded(target);
                          if (shown)
                              Platform::setAlpha(shown, 1);
                      });
    m_currentBanner = view;
    m_currentTitle = request->banner.message.title;
    if (const auto* automatic = std::get_if<Automatic>(&request->dismissingMode))
        startTimer(automatic->after);
}

// Starts the countdown to an animated dismissal.
void BannerPresenter::startTimer(double seconds) {
    // An infinite (or unreadable) time on screen never comes round: no timer.
    if (std::isnan(seconds) || seconds >= double(std::chrono::nanoseconds::max().count()) / 1e9) {
        // A countdown left from an earlier call would otherwise still take the banner away.
        m_dismissVisualFeedbackTimer.stop();
        return;
    }
    const std::weak_ptr<BannerPresenter> weak = weak_from_this();
    // Seconds become whole nanoseconds: 2.5 gives 2,500,000,000. Negative times count as 0, and
    // the test above keeps the product within the range of the 64-bit count.
    m_dismissVisualFeedbackTimer.start(std::chrono::nanoseconds(std::llround(std::max(0.0, seconds) * 1e9)), [weak] {
        if (const auto presenter = weak.lock())
            presenter->dismissBanner(true);
    });
}

// Slides the banner out, then removes it and calls the completion. With no banner up, the
// completion still runs.
void BannerPresenter::dismissBanner(bool animated, std::function<void()> completion) {
    // Stopped first, so that the timer does not ask for a second dismissal while this one is under
    // way.
    m_dismissVisualFeedbackTimer.stop();
    if (m_bottomConstraint)
        m_bottomConstraint->setConstant(hiddenOffset);
    QPointer<V::HostingView> leaving = m_currentBanner;
    const std::weak_ptr<BannerPresenter> weak = weak_from_this();
    const auto finish = [weak, leaving, completion = std::move(completion)] {
        // The pointer is cleared just when it still names the view that left, so a banner put up
        // in the meantime is not forgotten. This comes before the completion, which may present
        // the next one.
        if (const auto presenter = weak.lock(); presenter && presenter->m_currentBanner == leaving)
            presenter->m_currentBanner.clear();
        // deleteLater leaves the object valid until control returns to the event loop, while hide
        // takes it off the screen at once.
        if (leaving)
            leaving->deleteLater(), leaving->hide();
        if (completion)
            completion();
    };
    if (!animated) {
        finish();
        return;
    }
    Platform::animate(duration, 0, dampingRatio, initialVelocity, Platform::UIViewAnimationOptions::beginFromCurrentState,
                      [leaving] {
                          if (leaving) {
                              if (QWidget* superview = leaving->parentWidget())
                                  Platform::layoutIfNeeded(superview);
                              Platform::setAlpha(leaving, 0);
                          }
                      },
                      [finish](bool) { finish(); });
}

} // namespace Utilities
