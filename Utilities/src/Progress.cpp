/*
 * Combines a node's own count with weighted shares of its children. Changes signal upward through
 * each parent.
 */
#include <Utilities/Progress.h>

#include <algorithm>

namespace Utilities {

Progress::Progress(Progress* parent, QVariantMap userInfo) : m_userInfo(std::move(userInfo)) {
    if (parent) {
        // A weight of 0 links the signals but adds nothing to the parent's fraction.
        parent->addChild(this, 0);
    }
}

void Progress::setCompletedUnitCount(qint64 count) {
    if (m_completed != count) {
        m_completed = count;
        emit changed();
    }
}

void Progress::setTotalUnitCount(qint64 count) {
    if (m_total != count) {
        m_total = count;
        emit changed();
    }
}

// With total 10, completed 2 and a child half done that is worth 4, the result is (2 + 0.5 * 4) /
// 10 = 0.4.
double Progress::fractionCompleted() const {
    if (m_total <= 0) {
        return 0;
    }
    double completed = double(m_completed);
    for (const Child& child : m_children) {
        if (child.progress) {
            completed += std::min(1.0, child.progress->fractionCompleted()) * double(child.pendingUnitCount);
        }
    }
    return completed / double(m_total);
}

void Progress::addChild(Progress* child, qint64 pendingUnitCount) {
    child->m_parent = this;
    m_children.append({child, pendingUnitCount});
    connect(child, &Progress::changed, this, &Progress::changed);
    emit changed();
}

} // namespace Utilities
