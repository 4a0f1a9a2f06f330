/*
 * A list cell with one word-wrapping label, held by constraints 15 from the sides and 16 from the
 * top and bottom of the content view. The label sits in the content view from setup until
 * prepareForReuse takes it out, so setup has to run after each dequeue. ChapterListViewController
 * measures its rows with labelFont and these same margins, so the font and the margins must change
 * together with that calculation.
 */
#include <zEREZed/Screens/ChapterListCell.h>

#include <zEREZed/ReaderFonts.h>

#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIView.h>

namespace zEREZed {

// The label starts without a parent; until the first setup nothing but this cell would delete it.
ChapterListCell::ChapterListCell(QWidget* parent) : ReaderListCell(parent), m_indexLabel(new QLabel) {}

ChapterListCell::~ChapterListCell() {
    // Out of the content view between a reuse and the next setup, the label is ours to delete.
    if (m_indexLabel && !m_indexLabel->parent()) {
        delete m_indexLabel.data();
    }
}

QFont ChapterListCell::labelFont() {
    return namedFont(QStringLiteral("Avenir-Light"), 17);
}

void ChapterListCell::setup(const ReaderConfiguration& configuration) {
    if (!m_indexLabel) {
        return;
    }
    m_indexLabel->setWordWrap(true);
    m_indexLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_indexLabel->setFont(labelFont());
    // Setting the default colour again undoes a colour that the list gave the label for an earlier
    // row.
    QPalette palette = m_indexLabel->palette();
    palette.setColor(QPalette::WindowText, configuration.menuTextColor);
    m_indexLabel->setPalette(palette);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(m_indexLabel, false);
    QWidget* content = contentView();
    if (m_indexLabel->parent() != content) {
        m_indexLabel->setParent(content);
    }
    // Qt hides a widget when its parent changes, so the label has to be shown again.
    m_indexLabel->show();
    // Set up twice without a reuse between, the label still has one set of constraints.
    Platform::NSLayoutConstraint::deactivate(Platform::constraints(m_indexLabel));
    const auto label = Platform::anchors(m_indexLabel), box = Platform::anchors(content);
    Platform::NSLayoutConstraint::activate({label.leading().constraint(box.leading(), 15),
                                            label.trailing().constraint(box.trailing(), -15),
                                            label.top().constraint(box.top(), 16),
                                            label.bottom().constraint(box.bottom(), -16)});
    Platform::layoutIfNeeded(content);
}

void ChapterListCell::prepareForReuse() {
    ReaderListCell::prepareForReuse();
    if (m_indexLabel) {
        // The constraints tie the label to the content view, so they are dropped before it leaves.
        Platform::NSLayoutConstraint::deactivate(Platform::constraints(m_indexLabel));
        m_indexLabel->setParent(nullptr);
    }
}

} // namespace zEREZed
