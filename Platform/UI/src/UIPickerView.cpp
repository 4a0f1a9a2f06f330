/*
 * Shows one list per component, filled from the data source's callbacks. Rows and titles are
 * copied into the lists on reload, so changed data appears after another reloadAllComponents;
 * m_selecting separates selections made by code from those the user makes.
 */
#include <Platform/UI/UIPickerView.h>

#include <QHBoxLayout>
#include <QListWidget>

namespace Platform {

UIPickerView::UIPickerView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void UIPickerView::setDataSource(DataSource dataSource) {
    m_dataSource = std::move(dataSource);
    reloadAllComponents();
}

// Rebuilds the columns from nothing, which puts the selection back on the first row. Missing
// callbacks count as zero components, zero rows or empty titles.
void UIPickerView::reloadAllComponents() {
    for (QListWidget* list : m_columns) {
        delete list;
    }
    m_columns.clear();
    const int components = m_dataSource.numberOfComponents ? m_dataSource.numberOfComponents() : 0;
    for (int component = 0; component < components; ++component) {
        auto* list = new QListWidget(this);
        const int rows = m_dataSource.numberOfRows ? m_dataSource.numberOfRows(component) : 0;
        for (int row = 0; row < rows; ++row) {
            list->addItem(m_dataSource.title ? m_dataSource.title(row, component) : QString());
        }
        // Like a wheel, a column always shows a selected row: the first until another is chosen.
        m_selecting = true;
        list->setCurrentRow(rows > 0 ? 0 : -1);
        m_selecting = false;
        connect(list, &QListWidget::currentRowChanged, this, [this, component](int row) {
            // Row -1 means no current row and is not reported, nor is a change made while
            // m_selecting is set.
            if (!m_selecting && row >= 0 && m_didSelect) {
                m_didSelect(row, component);
            }
        });
        layout()->addWidget(list);
        m_columns.push_back(list);
    }
}

int UIPickerView::numberOfRows(int component) const {
    return component >= 0 && component < numberOfComponents() ? m_columns[std::size_t(component)]->count() : 0;
}

int UIPickerView::selectedRow(int component) const {
    return component >= 0 && component < numberOfComponents() ? m_columns[std::size_t(component)]->currentRow() : -1;
}

void UIPickerView::selectRow(int row, int component, bool) {
    // This covers a bad component too: numberOfRows gives 0 for it, so row 0 already fails.
    if (row < 0 || row >= numberOfRows(component)) {
        return;
    }
    // Keeps m_didSelect from being called for a selection made by code.
    m_selecting = true;
    m_columns[std::size_t(component)]->setCurrentRow(row);
    m_selecting = false;
}

QListWidget* UIPickerView::column(int component) const {
    return component >= 0 && component < numberOfComponents() ? m_columns[std::size_t(component)] : nullptr;
}

} // namespace Platform
