#pragma once

#include <Platform/UI/NSLayoutConstraint.h>

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

namespace Utilities {

/// A thin horizontal progress bar: one coloured bar whose width is a fraction of the view's,
/// growing from the leading edge (or the trailing one when `isRTL`). Values outside 0…1, and
/// values that are not numbers, are ignored. Laid out with constraints only; not animated
/// (the caller animates a layout pass if it wants). Main thread only.
class ProgressView : public QWidget {
public:
    explicit ProgressView(QWidget* parent = nullptr);

    bool isRTL() const { return m_isRTL; }
    void setRTL(bool isRTL);

    float progress() const { return m_progress; }
    /// Takes `progress` when it lies within 0 to 1 inclusive; ignores anything else.
    virtual void updateProgress(float progress);

    QWidget* progressBarView() const { return m_progressBarView; }
    std::optional<QColor> progressColor() const;
    void setProgressColor(std::optional<QColor> color);

    const std::shared_ptr<Platform::NSLayoutConstraint>& progressWidthConstraint() const {
        return m_progressWidthConstraint;
    }

protected:
    virtual void setUpProgressBar();
    virtual void applyProgress(float progress);
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_isRTL = false;
    float m_progress = 0;
    QWidget* m_progressBarView = nullptr;
    std::shared_ptr<Platform::NSLayoutConstraint> m_leadingConstraint;
    std::shared_ptr<Platform::NSLayoutConstraint> m_trailingConstraint;
    std::shared_ptr<Platform::NSLayoutConstraint> m_progressWidthConstraint;
};

} // namespace Utilities
