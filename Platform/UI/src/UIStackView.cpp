/*
 * Arranges a list of child widgets in a row or a column through a QBoxLayout. m_arranged holds the
 * order, and changes to it through the methods, to the spacings or to the distribution refill the
 * layout from it in rebuild(). The views are held by QPointer, so destroyed ones read as null and
 * are skipped.
 */
#include <Platform/UI/UIStackView.h>

#include <QBoxLayout>
#include <QChildEvent>

#include <algorithm>
#include <cmath>

namespace Platform {

UIStackView::UIStackView(Axis axis, QWidget* parent)
    : QWidget(parent),
      m_axis(axis),
      m_layout(new QBoxLayout(axis == Axis::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void UIStackView::setAxis(Axis axis) {
    m_axis = axis;
    m_layout->setDirection(axis == Axis::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void UIStackView::setSpacing(double spacing) {
    m_spacing = spacing;
    // The layout takes whole pixels: 7.5 becomes 8 there, while m_spacing keeps 7.5.
    m_layout->setSpacing(int(std::ceil(spacing)));
    rebuild();
}

std::optional<double> UIStackView::customSpacing(const QWidget* after) const {
    for (const auto& [view, spacing] : m_customSpacings) {
        if (view && view.data() == after) {
            return spacing;
        }
    }
    return std::nullopt;
}

void UIStackView::setCustomSpacing(double spacing, QWidget* after) {
    // Drops the view's former entry, so that one value per view remains, and clears out entries of
    // destroyed views.
    std::erase_if(m_customSpacings, [after](const auto& entry) { return entry.first.isNull() || entry.first == after; });
    m_customSpacings.emplace_back(after, spacing);
    rebuild();
}

void UIStackView::setDistribution(Distribution distribution) {
    m_distribution = distribution;
    rebuild();
}

std::vector<QWidget*> UIStackView::arrangedSubviews() const {
    std::vector<QWidget*> views;
    for (const auto& view : m_arranged) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

void UIStackView::addArrangedSubview(QWidget* view) {
    insertArrangedSubview(view, int(m_arranged.size()));
}

void UIStackView::insertArrangedSubview(QWidget* view, int index) {
    if (!view) {
        return;
    }
    // Taking the view out first turns a repeated insert into a move, and the index counts places
    // in the list without it: inserting A at 2 in A, B, C gives B, C, A.
    std::erase(m_arranged, view);
    if (view->parentWidget() != this) {
        view->setParent(this);
    }
    index = std::clamp(index, 0, int(m_arranged.size()));
    m_arranged.insert(m_arranged.begin() + index, view);
    rebuild();
    // QWidget::setParent hides the widget, so it has to be shown again.
    view->show();
}

void UIStackView::removeArrangedSubview(QWidget* view) {
    if (std::erase(m_arranged, view) > 0) {
        // The view leaves the arrangement but stays a child of the stack.
        m_layout->removeWidget(view);
        rebuild();
    }
}

void UIStackView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->removed()) {
        // A view taken out of the stack (another parent, or destroyed) leaves the arranged ones.
        std::erase_if(m_arranged, [child = event->child()](const QPointer<QWidget>& view) {
            return view.isNull() || view.data() == child;
        });
    }
}

void UIStackView::rebuild() {
    while (m_layout->count() > 0) {
        // takeAt hands over the layout item, not the widget, so the views survive this.
        delete m_layout->takeAt(0);
    }
    for (const auto& view : m_arranged) {
        if (view) {
            m_layout->addWidget(view, m_distribution == Distribution::fillEqually ? 1 : 0);
            // The layout puts its own spacing after the view; the spacer makes up the rest.
            if (const std::optional<double> custom = customSpacing(view); custom && view != m_arranged.back()) {
                // With a layout spacing of 8 and a custom spacing of 12 the spacer is 4. The last
                // view gets none, since no gap follows it.
                m_layout->addSpacing(std::max(0, int(std::ceil(*custom)) - m_layout->spacing()));
            }
        }
    }
}

} // namespace Platform
