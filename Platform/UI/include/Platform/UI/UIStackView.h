#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QBoxLayout;

namespace Platform {

/// Lays its arranged subviews out in a row or a column. Removing a view from the arranged
/// ones leaves it a subview (hidden from the layout), as the platform does; removing it from
/// its superview ends both. Main thread only.
class UIStackView : public QWidget {
public:
    enum class Axis { horizontal, vertical };
    enum class Distribution { fill, fillEqually };

    explicit UIStackView(Axis axis = Axis::horizontal, QWidget* parent = nullptr);

    Axis axis() const { return m_axis; }
    void setAxis(Axis axis);
    /// The gap between arranged views. Widgets sit on whole points: a fractional gap is kept
    /// as given and drawn rounded up (a hairline stays visible).
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    /// A gap of its own after one arranged view (in place of `spacing`); none: `spacing`.
    std::optional<double> customSpacing(const QWidget* after) const;
    void setCustomSpacing(double spacing, QWidget* after);
    Distribution distribution() const { return m_distribution; }
    void setDistribution(Distribution distribution);

    /// The arranged subviews in order (views destroyed meanwhile are left out).
    std::vector<QWidget*> arrangedSubviews() const;
    void addArrangedSubview(QWidget* view);
    void insertArrangedSubview(QWidget* view, int index);
    void removeArrangedSubview(QWidget* view);

protected:
    void childEvent(QChildEvent* event) override;

private:
    void rebuild();

    Axis m_axis;
    Distribution m_distribution = Distribution::fill;
    QBoxLayout* m_layout;
    std::vector<QPointer<QWidget>> m_arranged;
    double m_spacing = 0;
    std::vector<std::pair<QPointer<QWidget>, double>> m_customSpacings;
};

} // namespace Platform
