#pragma once

#include <Utilities/Banner.h>

#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/NSLayoutConstraint.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Platform::Views {
class HostingView;
}

namespace Utilities {

/// Shows one banner at a time at the bottom of a view: slides it up from below the safe area
/// with a fade, keeps it until a timer, a button or the caller dismisses it, and replaces it
/// when another banner is asked for. Make it with `std::make_shared`. Main thread only.
class BannerPresenter : public std::enable_shared_from_this<BannerPresenter> {
public:
    /// How the banner goes: after a time on screen (`Automatic`), or only when dismissed
    /// (`tapOutside` behaves as `none`: nothing here watches taps outside the banner).
    struct Automatic {
        double after;
    };
    struct TapOutside {};
    struct None {};
    using DismissingMode = std::variant<Automatic, TapOutside, None>;

    /// Where the banner rests: 16 points above the safe area's bottom, or `paddingBottom`.
    struct Bottom {};
    struct PaddingBottom {
        double distance;
    };
    using PresentationMode = std::variant<Bottom, PaddingBottom>;

    BannerPresenter() = default;
    ~BannerPresenter();
    BannerPresenter(const BannerPresenter&) = delete;
    BannerPresenter& operator=(const BannerPresenter&) = delete;

    bool isShowingBanner() const { return !m_currentBanner.isNull(); }
    /// The banner's view while one is current.
    QWidget* bannerView() const;
    const std::shared_ptr<Platform::NSLayoutConstraint>& bottomConstraint() const { return m_bottomConstraint; }

    void showBanner(QWidget* host, const Banner::Message& message, std::optional<Banner::ButtonInfo> leftButtonInfo,
                    std::optional<Banner::ButtonInfo> rightButtonInfo, DismissingMode dismissingMode,
                    BannerColorScheme colorScheme, PresentationMode presentationMode, bool animated);

    /// Sinks the banner below the safe area while fading it out (on a 0.25 s spring when
    /// animated), takes it off the host, then runs `completion`. Without a banner it still
    /// completes.
    void dismissBanner(bool animated, std::function<void()> completion = {});

private:
    struct Request;
    void present(const std::shared_ptr<Request>& request);
    void startTimer(double seconds);

    QPointer<Platform::Views::HostingView> m_currentBanner;
    QString m_currentTitle;
    std::shared_ptr<Platform::NSLayoutConstraint> m_bottomConstraint;
    Platform::Timer m_dismissVisualFeedbackTimer;
};

} // namespace Utilities
