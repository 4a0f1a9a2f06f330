#pragma once

#include <Fundrel/ActionSheetContainer.h>
#include <Fundrel/ActionSheetModel.h>
#include <Fundrel/LayoutPinning.h>
#include <Fundrel/Logger.h>

#include <Platform/Concurrency/Cancellable.h>
#include <Platform/NotificationCenter.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewController.h>

#include <QPointer>

#include <memory>
#include <optional>

namespace Fundrel {

/// The animator of the bottom sheet: slides the sheet up from the bottom of the presenting
/// view and down again, owns the sheet's constraints, sizes it, follows the keyboard notices
/// and applies the drag rules. One object serves the presentation and the later dismissal of
/// one presented controller. Main thread only.
class ActionSheetTransition : public Platform::UIViewControllerAnimatedTransitioning,
                              public std::enable_shared_from_this<ActionSheetTransition> {
public:
    enum class Mode { reveal, hide };

    /// Registers for the keyboard notices (through `make`, once the object is shared).
    static std::shared_ptr<ActionSheetTransition> make(Mode mode, ActionSheet::BackgroundMode backgroundMode,
                                                       ActionSheet::Width width, ActionSheet::Height height,
                                                       Platform::UIEdgeInsets padding);
    ActionSheetTransition(Mode mode, ActionSheet::BackgroundMode backgroundMode, ActionSheet::Width width,
                          ActionSheet::Height height, Platform::UIEdgeInsets padding);
    ~ActionSheetTransition() override;

    static constexpr double animationDuration = 0.25;
    /// Stored only: the sheet's corners are rounded with 16 points.
    static constexpr double cornerRadius = 12.0;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    const ActionSheet::BackgroundMode& backgroundMode() const { return m_backgroundMode; }
    const ActionSheet::Width& width() const { return m_width; }
    const ActionSheet::Height& height() const { return m_height; }
    const Platform::UIEdgeInsets& padding() const { return m_padding; }
    ActionSheet::PresentationSize presentationSize() const { return m_presentationSize; }
    void setPresentationSize(ActionSheet::PresentationSize size) { m_presentationSize = size; }
    ActionSheet::PresentationSize previousPresentationSize() const { return m_previousPresentationSize; }

    const std::shared_ptr<Platform::UIViewController>& presentingViewController() const { return m_presenting; }
    const std::shared_ptr<Platform::UIViewController>& presentedViewController() const { return m_presented; }
    QWidget* transitionContextContainerView() const { return m_containerView; }
    const Constraint& heightConstraint() const { return m_heightConstraint; }
    const Constraint& widthConstraint() const { return m_widthConstraint; }
    const Constraint& bottomConstraint() const { return m_bottomConstraint; }
    std::optional<double> dragInitialHeightConstraint() const { return m_dragInitialHeight; }
    std::optional<double> dragInitialBottomConstraint() const { return m_dragInitialBottom; }

    /// The cover and the sheet, made on first use.
    QWidget* dismissView();
    ActionSheetContainer* mainContainer();

    double transitionDuration(const Platform::UIViewControllerContextTransitioning*) const override {
        return animationDuration;
    }
    void animateTransition(const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context) override;

    /// The cover's tap: dismisses (animated) unless the presented controller vetoes.
    void dismissActionSheet();
    /// Drops the sheet below the bottom and dismisses without animation.
    void dismissFast();
    /// A keyboard notice: the sheet goes full size above the keyboard, and back.
    void updateKeyboard(const QString& name, const QVariant& userInfo);

    std::optional<double> minimumSheetHeight() const;
    std::optional<double> maximumSheetHeight() const;
    std::optional<double> sheetHeight(ActionSheet::PresentationSize size) const;
    void resizeSheet(double toHeight);
    void settleSheet(double velocity);
    void applyPresentationSize();
    void layoutTransitionContainer();
    void handleDrag(const ActionSheet::Drag& drag);

private:
    void animatePresentation(const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context);
    void animateDismissal(const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context);
    std::optional<ActionSheet::SheetHeights> heights() const;
    bool isVetoed() const;

    Fundrel::Logger m_logger{"Fundrel/UIViewController + ActionSheet", "ActionSheetTransition"};
    const ActionSheet::BackgroundMode m_backgroundMode;
    const Platform::UIEdgeInsets m_padding;
    const ActionSheet::Width m_width;
    const ActionSheet::Height m_height;
    Mode m_mode;
    ActionSheet::PresentationSize m_previousPresentationSize = ActionSheet::PresentationSize::compact;
    ActionSheet::PresentationSize m_presentationSize = ActionSheet::PresentationSize::compact;
    std::shared_ptr<Platform::BoundsObservation> m_presenterViewBoundsChangeObservation;
    QPointer<QWidget> m_containerView;
    std::shared_ptr<Platform::UIViewController> m_presenting;
    std::shared_ptr<Platform::UIViewController> m_presented;
    Constraint m_widthConstraint;
    Constraint m_heightConstraint;
    Constraint m_bottomConstraint;
    Platform::Cancellable m_dragObservation;
    std::optional<double> m_dragInitialHeight;
    std::optional<double> m_dragInitialBottom;
    QPointer<QWidget> m_dismissView;
    QPointer<ActionSheetContainer> m_mainContainer;
    Platform::NotificationCenter::Token m_keyboardWillShow;
    Platform::NotificationCenter::Token m_keyboardWillHide;
};

/// Presents `viewController` as a bottom sheet over the receiver's view.
void presentActionSheet(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> viewController,
                        ActionSheet::Width width, ActionSheet::Height height, ActionSheet::BackgroundMode backgroundMode,
                        bool animated, std::function<void()> completion);
/// On a tablet: a page sheet, or a pop-over at `sender`; elsewhere a full-width sheet of half
/// the height over a dimmed screen.
void presentContextualSheet(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> viewController,
                            std::shared_ptr<Platform::UIBarButtonItem> sender, bool animated,
                            std::function<void()> completion = {});

} // namespace Fundrel
