#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Platform {

class UIViewController;
class UIBarButtonItem;

/// How a controller is presented.
enum class UIModalPresentationStyle {
    automatic = -2,
    none = -1,
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
};

enum class UIModalTransitionStyle { coverVertical = 0, flipHorizontal = 1, crossDissolve = 2, partialCurl = 3 };

/// The arrow directions of a pop-over, as a bit set; `unknown` has every bit set.
enum class UIPopoverArrowDirection : std::uint64_t {
    none = 0,
    up = 1u << 0,
    down = 1u << 1,
    left = 1u << 2,
    right = 1u << 3,
    any = up | down | left | right,
    unknown = ~std::uint64_t(0),
};

enum class UIUserInterfaceSizeClass { unspecified = 0, compact = 1, regular = 2 };
enum class UIUserInterfaceStyle { unspecified = 0, light = 1, dark = 2 };

/// The environment a screen is laid out in: its width class and its appearance.
struct UITraitCollection {
    UIUserInterfaceSizeClass horizontalSizeClass = UIUserInterfaceSizeClass::regular;
    UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyle::light;
    /// Traits defined outside the layer, by name: the trait overrides of the view's window
    /// scene. A trait that is not set reads as its default (an invalid value here).
    std::map<QString, QVariant> customTraits;

    QVariant customTrait(const QString& name) const {
        const auto found = customTraits.find(name);
        return found == customTraits.end() ? QVariant() : found->second;
    }

    /// Width below which a window is compact.
    static constexpr int compactWidth = 600;
    /// The traits of a view: the width class of its window, the appearance of the window
    /// (its override, else the appearance source's).
    static UITraitCollection of(const QWidget* view);
};

/// Where the light or dark appearance comes from (Qt has no colour-scheme interface): by
/// default the application palette's darkness. Returns the previous source. Main thread.
using AppearanceSource = std::function<UIUserInterfaceStyle()>;
AppearanceSource setAppearanceSource(AppearanceSource source);
/// The appearance the source gives now.
UIUserInterfaceStyle currentAppearance();
/// A window's own appearance in place of the source's (`unspecified`: none).
UIUserInterfaceStyle overrideUserInterfaceStyle(const QWidget* window);
void setOverrideUserInterfaceStyle(QWidget* window, UIUserInterfaceStyle style);

class UIPresentationController;

/// What a presentation asks of the presented side.
class UIAdaptivePresentationControllerDelegate {
public:
    virtual ~UIAdaptivePresentationControllerDelegate() = default;
    /// The style to use in place of the presentation's one in compact traits; none when not
    /// answered (the platform's choice then).
    virtual std::optional<UIModalPresentationStyle> adaptivePresentationStyle(UIPresentationController&,
                                                                                const UITraitCollection&) {
        return std::nullopt;
    }
    /// Whether a dismissal by the user may go ahead; none when not answered.
    virtual std::optional<bool> presentationControllerShouldDismiss(UIPresentationController&) {
        return std::nullopt;
    }
};

using UIPopoverPresentationControllerDelegate = UIAdaptivePresentationControllerDelegate;

/// The object that manages one presentation: made when a controller is presented, it lives
/// with the presented controller.
class UIPresentationController {
public:
    UIPresentationController(std::weak_ptr<UIViewController> presented, std::weak_ptr<UIViewController> presenting)
        : m_presented(std::move(presented)), m_presenting(std::move(presenting)) {}
    virtual ~UIPresentationController() = default;

    std::shared_ptr<UIViewController> presentedViewController() const { return m_presented.lock(); }
    std::shared_ptr<UIViewController> presentingViewController() const { return m_presenting.lock(); }
    /// Held weakly, as the platform holds delegates.
    std::shared_ptr<UIAdaptivePresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIAdaptivePresentationControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    /// The view the presented view sits in while it is shown.
    QWidget* containerView() const { return m_containerView; }

private:
    friend class UIViewController;
    std::weak_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    std::weak_ptr<UIAdaptivePresentationControllerDelegate> m_delegate;
    QPointer<QWidget> m_containerView;
};

/// A pop-over's presentation: its anchor and arrow directions.
class UIPopoverPresentationController : public UIPresentationController {
public:
    using UIPresentationController::UIPresentationController;

    std::shared_ptr<UIBarButtonItem> barButtonItem() const { return m_barButtonItem; }
    void setBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    QWidget* sourceView() const { return m_sourceView; }
    void setSourceView(QWidget* view);
    /// In the source view's coordinates; its bounds when not set.
    QRectF sourceRect() const { return m_sourceRect; }
    void setSourceRect(QRectF rect);
    UIPopoverArrowDirection permittedArrowDirections() const { return m_arrows; }
    void setPermittedArrowDirections(UIPopoverArrowDirection directions) { m_arrows = directions; }

private:
    void reposition();
    std::shared_ptr<UIBarButtonItem> m_barButtonItem;
    QPointer<QWidget> m_sourceView;
    QRectF m_sourceRect;
    UIPopoverArrowDirection m_arrows = UIPopoverArrowDirection::any;
};

} // namespace Platform
