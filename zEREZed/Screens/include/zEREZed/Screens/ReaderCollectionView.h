#pragma once

#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/UICollectionView.h>

#include <functional>

namespace zEREZed {

/// The paging collection view of the reading surface: a collection view that snaps to whole
/// pages when a drag ends and tells when a drag begins, when it ends, and when the snap that
/// follows it has come to rest. Turning the wheel counts as one drag, which ends once the
/// wheel has rested for `wheelRest`.
class ReaderCollectionView final : public Platform::UICollectionView {
public:
    explicit ReaderCollectionView(std::shared_ptr<Platform::UICollectionViewLayout> layout, QWidget* parent = nullptr);

    /// Whether a drag ends on a whole page (the view's own paging, with its rest reported).
    bool snapsToPages() const { return m_snapsToPages; }
    void setSnapsToPages(bool snaps) { m_snapsToPages = snaps; }
    /// True while the snap after a drag moves.
    bool isSettling() const { return m_settling; }

    static constexpr std::chrono::milliseconds wheelRest{150};

    std::function<void()> willBeginDragging;
    std::function<void(bool willDecelerate)> didEndDragging;
    std::function<void()> didEndDecelerating;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void endDrag();

    bool m_snapsToPages = true;
    bool m_settling = false;
    bool m_wheeling = false;
    Platform::Timer m_wheelRest;
};

} // namespace zEREZed
