#pragma once

#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/Screens/ReaderListCell.h>

#include <QLabel>
#include <QPointer>

namespace zEREZed {

/// A row of the chapter list: one label, set in from the cell's edges, that wraps by words.
class ChapterListCell final : public ReaderListCell {
public:
    explicit ChapterListCell(QWidget* parent = nullptr);
    ~ChapterListCell() override;

    QLabel* indexLabel() const { return m_indexLabel; }
    /// Styles the label and puts it into the content view, pinned 15 points from the sides
    /// and 16 from the top and bottom.
    void setup(const ReaderConfiguration& configuration);
    /// Takes the label out of the content view, with its constraints.
    void prepareForReuse() override;

    /// The label's font.
    static QFont labelFont();

private:
    QPointer<QLabel> m_indexLabel;
};

} // namespace zEREZed
