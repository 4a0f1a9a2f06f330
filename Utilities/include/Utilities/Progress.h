#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Utilities {

/// The progress object of the platform: a completed and a total unit count, user
/// information, and children that each stand for a pending part of the total.
///
/// Observed through `changed()`, emitted whenever a count of this progress or of a child
/// changes. Lives on one thread (the one that made it); it does not own its children.
class Progress : public QObject {
    Q_OBJECT
public:
    /// With a parent, the new progress is the parent's child for a pending unit count of 0
    /// (add it with `addChild` to make it stand for a part of the parent's total).
    explicit Progress(Progress* parent = nullptr, QVariantMap userInfo = {});

    qint64 completedUnitCount() const { return m_completed; }
    void setCompletedUnitCount(qint64 count);
    qint64 totalUnitCount() const { return m_total; }
    void setTotalUnitCount(qint64 count);

    /// Completed share of the total, children's shares included; 0 while the total is not
    /// positive.
    double fractionCompleted() const;
    bool isFinished() const { return m_total > 0 && m_completed >= m_total; }

    const QVariantMap& userInfo() const { return m_userInfo; }
    Progress* parentProgress() const { return m_parent; }

    /// Makes `child` stand for `pendingUnitCount` units of this progress's total.
    void addChild(Progress* child, qint64 pendingUnitCount);

signals:
    void changed();

private:
    struct Child {
        QPointer<Progress> progress;
        qint64 pendingUnitCount;
    };

    QPointer<Progress> m_parent;
    QVariantMap m_userInfo;
    qint64 m_completed = 0;
    qint64 m_total = 0;
    QList<Child> m_children;
};

} // namespace Utilities
