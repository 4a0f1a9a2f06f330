// The sheet's answers to the user: the cover's tap and its veto, the keyboard, and drags
// that resize the sheet, settle it or dismiss it.
#include <Fundrel/ActionSheetTransition.h>

#include <Platform/UI/UIKeyboard.h>
#include <Platform/UI/UIViewAnimation.h>

#include <cmath>

namespace Fundrel {

using namespace ActionSheet;
using Platform::UIViewController;

// The presented controller is itself the delegate that is asked. Without a presented controller,
// without that interface or without a presentation controller there is no veto.
bool ActionSheetTransition::isVetoed() const {
    auto* delegate = dynamic_cast<Platform::UIAdaptivePresentationControllerDelegate*>(m_presented.get());
    if (!delegate) {
        return false;
    }
    const auto controller = m_presented->presentationController();
    return controller && delegate->presentationControllerShouldDismiss(*controller) == false;
}

void ActionSheetTransition::dismissActionSheet() {
    if (!m_presented || isVetoed()) {
        return;
    }
    m_presented->dismiss(true);
}

// Moves the sheet down by its own height, lays that out at once and then dismisses without
// animation. A positive bottom constant pushes down and a negative one lifts, so a sheet 400 high
// gets 400. The veto is not asked here, unlike in `dismissActionSheet`.
void ActionSheetTransition::dismissFast() {
    if (m_bottomConstraint) {
        QWidget* presentedView = m_presented ? m_presented->viewIfLoaded() : nullptr;
        m_bottomConstraint->setConstant(presentedView ? presentedView->height() : 0);
    }
    if (m_containerView) {
        Platform::layoutIfNeeded(m_containerView);
    }
    if (m_presented) {
        m_presented->dismiss(false);
    }
}

void ActionSheetTransition::updateKeyboard(const QString& name, const QVariant& userInfo) {
    const QVariantMap info = userInfo.toMap();
    const QVariant frame = info.value(Platform::UIKeyboard::frameEndUserInfoKey);
    bool durationOk = false, curveOk = false;
    const double duration = info.value(Platform::UIKeyboard::animationDurationUserInfoKey).toDouble(&durationOk);
    const int curve = info.value(Platform::UIKeyboard::animationCurveUserInfoKey).toInt(&curveOk);
    // A notification lacking the frame, duration or curve is ignored whole, before any size is
    // changed.
    if (!frame.isValid() || !durationOk || !curveOk || !m_bottomConstraint) {
        return;
    }
    const bool willShow = name == Platform::UIKeyboard::willShowNotification;
    if (willShow) {
        // Remembered so that hiding the keyboard brings back the size the sheet had before it was
        // made full.
        m_previousPresentationSize = m_presentationSize;
        m_presentationSize = PresentationSize::full;
        applyPresentationSize();
    } else if (name == Platform::UIKeyboard::willHideNotification) {
        m_presentationSize = m_previousPresentationSize;
        applyPresentationSize();
    } else {
        return;
    }
    // With a keyboard frame 336 high and a bottom padding of 10, the constant becomes -(304 + 10)
    // = -314. On hiding, the keyboard part is 0 and just the padding remains.
    const double keyboard = willShow ? frame.toRectF().height() - 32 : 0;
    // The block holds a shared pointer, so the transition outlives the animation block that uses
    // it.
    const auto self = shared_from_this();
    // The curve number goes into the bits of the options from 16 up, where UIKit's animation
    // options keep the curve.
    Platform::animate(duration, 0, Platform::UIViewAnimationOptions(std::uint32_t(curve) << 16), [self, keyboard] {
        self->m_bottomConstraint->setConstant(-(keyboard + self->m_padding.bottom));
        self->applyPresentationSize();
        if (self->m_containerView) {
            Platform::layoutIfNeeded(self->m_containerView);
        }
    });
}

// Drag amounts are added to the height captured at the first state of a drag, not to the current
// height, so they count from the start of the gesture. `Idle` clears both captured values; without
// it the next drag would start from old ones.
void ActionSheetTransition::handleDrag(const Drag& drag) {
    if (std::holds_alternative<Idle>(drag)) {
        m_dragInitialHeight.reset();
        m_dragInitialBottom.reset();
        return;
    }
    if (!m_dragInitialHeight) {
        if (m_heightConstraint) {
            m_dragInitialHeight = m_heightConstraint->constant();
        }
        layoutTransitionContainer();
        if (!m_dragInitialHeight) {
            return;
        }
    }
    const double initial = *m_dragInitialHeight;
    if (const auto* up = std::get_if<DraggingUp>(&drag)) {
        resizeSheet(initial + up->dragAmount);
    } else if (const auto* down = std::get_if<DraggingDown>(&drag)) {
        resizeSheet(initial - down->dragAmount);
    } else if (const auto* finishedUp = std::get_if<FinishedDraggingUp>(&drag)) {
        // `settleSheet` takes a signed velocity, positive downwards, so an upward one is negated.
        settleSheet(-finishedUp->velocity);
    } else if (const auto* finishedDown = std::get_if<FinishedDraggingDown>(&drag)) {
        // Exact comparison works because `resizeSheet` writes back the very value it captured
        // whenever the sheet is not pushed below its minimum. A vetoed drag keeps that value too,
        // so it settles here instead of dismissing.
        const bool notPushed = m_bottomConstraint
                                   ? (m_dragInitialBottom && *m_dragInitialBottom == m_bottomConstraint->constant())
                                   : !m_dragInitialBottom;
        if (notPushed) {
            settleSheet(finishedDown->velocity);
            return;
        }
        const auto* resizable = std::get_if<Resizable>(&m_height);
        if (resizable && resizable->allowsDismissByDragging) {
            dismissFast();
            return;
        }
        // The sheet goes back to where the drag found it, at the bottom edge, instead of
        // keeping the offset that pushed most of it off screen.
        if (m_bottomConstraint && m_dragInitialBottom) {
            m_bottomConstraint->setConstant(*m_dragInitialBottom);
        }
        // A resizable sheet with no allowed sizes falls back to full, and one that is not
        // resizable to compact.
        m_presentationSize = resizable ? smallest(resizable->allowedSizes).value_or(PresentationSize::full)
                                       : PresentationSize::compact;
        applyPresentationSize();
    }
}

// Clamps the height and turns whatever is pulled below the minimum into a downward shift. With a
// minimum of 200, a bottom constant of -10 and a wanted height of 150, the height stays 200 and
// the constant becomes 50 - 10 = 40. If either limit is unknown, the height is left alone.
void ActionSheetTransition::resizeSheet(double toHeight) {
    const auto minimum = minimumSheetHeight();
    const auto maximum = maximumSheetHeight();
    if (m_heightConstraint && minimum && maximum) {
        m_heightConstraint->setConstant(std::min(*maximum, std::max(toHeight, *minimum)));
    }
    if (m_containerView) {
        Platform::layoutIfNeeded(m_containerView);
    }
    // Captured once per drag, before the constant is first changed, so later steps shift from the
    // same origin and do not add up.
    if (!m_dragInitialBottom) {
        if (!m_bottomConstraint) {
            layoutTransitionContainer();
            return;
        }
        m_dragInitialBottom = m_bottomConstraint->constant();
    }
    const double initialBottom = *m_dragInitialBottom;
    if (minimum && *minimum > toHeight) {
        // The finger pulls below the minimum height: the sheet follows it down, unless vetoed.
        m_bottomConstraint->setConstant(isVetoed() ? initialBottom : std::abs(*minimum - toHeight) + initialBottom);
    } else {
        // Undoes an earlier push when the finger comes back above the minimum within the same
        // drag.
        m_bottomConstraint->setConstant(initialBottom);
    }
    layoutTransitionContainer();
}

// Picks the resting size from the current height and velocity; the closure lets `settle` compare
// heights for this sheet's sizes.
void ActionSheetTransition::settleSheet(double velocity) {
    if (!m_heightConstraint) {
        return;
    }
    m_presentationSize = settle(m_height, m_heightConstraint->constant(), velocity,
                                [this](PresentationSize size) { return sheetHeight(size); });
    applyPresentationSize();
}

} // namespace Fundrel
