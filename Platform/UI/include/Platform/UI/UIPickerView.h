#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QListWidget;

namespace Platform {

/// A picker of one row in each of several columns ("components"), filled from its data
/// source and reporting the user's choices to its delegate; each column is a list. Main
/// thread only.
class UIPickerView : public QWidget {
public:
    struct DataSource {
        std::function<int()> numberOfComponents;
        std::function<int(int component)> numberOfRows;
        std::function<QString(int row, int component)> title;
    };
    /// Called when the user selects a row (not for `selectRow`).
    using DidSelect = std::function<void(int row, int component)>;

    explicit UIPickerView(QWidget* parent = nullptr);

    void setDataSource(DataSource dataSource);
    void setDelegate(DidSelect didSelect) { m_didSelect = std::move(didSelect); }
    /// Fills the columns again from the data source.
    void reloadAllComponents();

    int numberOfComponents() const { return int(m_columns.size()); }
    int numberOfRows(int component) const;
    /// The selected row of a column: the first one until another is selected (-1: the column
    /// is empty, or there is no such column).
    int selectedRow(int component) const;
    /// Selects a row without telling the delegate; out-of-range rows and columns do nothing.
    void selectRow(int row, int component, bool animated);
    /// The list that shows a column (tests drive it as a user would).
    QListWidget* column(int component) const;

private:
    DataSource m_dataSource;
    DidSelect m_didSelect;
    std::vector<QListWidget*> m_columns;
    bool m_selecting = false;
};

} // namespace Platform
