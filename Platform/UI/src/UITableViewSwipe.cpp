// Swipe actions of table rows: the row follows a sideways drag and its actions show in the
// space it leaves.
#include <Platform/UI/UITableView.h>

#include "ButtonActions.h"

#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QMouseEvent>

#include <cmath>

namespace Platform {

// The state of the one row that is dragged or open; m_swipe is null when there is none. Offsets
// are negative for trailing actions, where the row moves left, and positive for leading ones.
struct UITableView::Swipe {
    IndexPath path;
    bool trailing = true;
    // Keeps the actions alive while the row is open, as the buttons' tap handlers hold them only
    // weakly.
    std::shared_ptr<UISwipeActionsConfiguration> configuration;
    QPointer<UICollectionViewCell> cell;
    QPointer<QWidget> actions; // behind the cell, in the content view
    std::vector<QPointer<UIButton>> buttons;
    QRectF row;
    double offset = 0;     // where the row is
    double pressOffset = 0; // where it was when the drag began

    // How far the row stays shifted when it rests open, with one swipeActionWidth for each action.
    double openWidth() const { return swipeActionWidth * double(configuration->actions.size()); }
};

UITableView::UITableView(QWidget* parent) : UICollectionView(std::make_shared<UITableViewLayout>(), parent) {}

// Defined here because destroying the unique_ptr needs the complete Swipe type.
UITableView::~UITableView() = default;

std::optional<IndexPath> UITableView::swipedRow() const {
    return m_swipe ? std::optional<IndexPath>(m_swipe->path) : std::nullopt;
}

double UITableView::swipeOffset() const {
    return m_swipe ? m_swipe->offset : 0;
}

std::vector<QWidget*> UITableView::swipeActionButtons() const {
    std::vector<QWidget*> buttons;
    if (m_swipe) {
        for (const auto& button : m_swipe->buttons) {
            if (button) {
                buttons.push_back(button);
            }
        }
    }
    return buttons;
}

// Tells whether a sideways drag becomes a swipe. That takes a pressed row with a cell and a frame,
// a delegate that is a UITableViewDelegate, and at least one action for the side; otherwise the
// caller treats the drag as a scroll.
bool UITableView::beginSwipe(double dx) {
    const auto path = m_pressAt ? indexPathForItem(contentPoint(*m_pressAt)) : std::nullopt;
    const auto table = std::dynamic_pointer_cast<UITableViewDelegate>(delegate());
    UICollectionViewCell* cell = path ? cellForItem(*path) : nullptr;
    const auto frame = path ? collectionViewLayout().frameForItem(*path) : std::nullopt;
    if (!table || !cell || !frame) {
        return false;
    }
    // The same row dragged towards the same side keeps its buttons and goes on from where it is.
    // Dragging it the other way closes it below and asks for the other side's actions.
    if (m_swipe && m_swipe->path == *path && (dx < 0) == m_swipe->trailing) {
        m_swipe->pressOffset = m_swipe->offset; // an open row dragged on
        return true;
    }
    // There is room for one swipe only, so the former one is put back at once, before its state is
    // replaced.
    closeSwipeActions(false);
    const bool trailing = dx < 0;
    auto configuration = trailing ? table->trailingSwipeActionsConfiguration(*this, *path)
                                  : table->leadingSwipeActionsConfiguration(*this, *path);
    if (!configuration || configuration->actions.empty()) {
        return false;
    }
    auto swipe = std::make_unique<Swipe>();
    swipe->path = *path;
    swipe->trailing = trailing;
    swipe->configuration = std::move(configuration);
    swipe->cell = cell;
    swipe->row = *frame;
    swipe->actions = new QWidget(contentView());
    for (const auto& action : swipe->configuration->actions) {
        auto* button = new UIButton(action->title, swipe->actions);
        if (!action->image.isNull()) {
            button->setImage(action->image);
        }
        setBackgroundColor(button, action->effectiveBackgroundColor());
        button->setTitleColor(QColor(Qt::white));
        setTintColor(button, QColor(Qt::white));
        // A weak pointer keeps the button from prolonging the action's life; a tap after the
        // action is gone does nothing.
        std::weak_ptr<UIContextualAction> weakAction = action;
        QPointer<UIButton> source = button;
        detail::runOnTap(*button, [this, weakAction, source] {
            if (const auto held = weakAction.lock()) {
                perform(held, source);
            }
        });
        swipe->buttons.emplace_back(button);
    }
    // A child added to a visible parent stays hidden until it is shown. Placed under the cell, the
    // buttons come into view as the cell moves aside.
    swipe->actions->show();
    swipe->actions->stackUnder(cell);
    m_swipe = std::move(swipe);
    // moveSwipe() works on m_swipe, so this has to follow the assignment.
    moveSwipe(0);
    return true;
}

// Needs an m_swipe. Places the cell, the area it uncovers and the buttons from a single offset.
void UITableView::moveSwipe(double offset) {
    Swipe& swipe = *m_swipe;
    const double width = swipe.row.width();
    // The row moves only towards its own side and by its full width at most: a trailing row pulled
    // to the right stops at 0.
    swipe.offset = swipe.trailing ? std::clamp(offset, -width, 0.0) : std::clamp(offset, 0.0, width);
    if (swipe.cell) {
        setFrame(swipe.cell, swipe.row.translated(swipe.offset, 0));
    }
    const double revealed = std::abs(swipe.offset);
    const QRectF area = swipe.trailing ? QRectF(swipe.row.right() - revealed, swipe.row.top(), revealed, swipe.row.height())
                                       : QRectF(swipe.row.left(), swipe.row.top(), revealed, swipe.row.height());
    if (swipe.actions) {
        setFrame(swipe.actions, area);
    }
    // Equal shares of the space, the first action outermost.
    const double share = swipe.buttons.empty() ? 0 : revealed / double(swipe.buttons.size());
    for (std::size_t index = 0; index < swipe.buttons.size(); ++index) {
        const double fromEdge = share * double(index);
        // Two trailing buttons in 160 revealed get 80 each: the first is at x = 80, by the table's
        // edge, and the second at 0. On the leading side the first is at 0 and the second at 80.
        const double x = swipe.trailing ? revealed - fromEdge - share : fromEdge;
        if (swipe.buttons[index]) {
            setFrame(swipe.buttons[index], QRectF(x, 0, share, swipe.row.height()));
        }
    }
}

// Decides where a released row goes. In a row 400 wide that opens to 160, more than 240 performs
// the first action if the configuration allows it, 80 or more rests open, and less closes.
void UITableView::settleSwipe() {
    if (!m_swipe) {
        return;
    }
    Swipe& swipe = *m_swipe;
    const double revealed = std::abs(swipe.offset);
    if (swipe.configuration->performsFirstActionWithFullSwipe && revealed > 0.6 * swipe.row.width()) {
        perform(swipe.configuration->actions.front(), swipe.buttons.front());
        return;
    }
    if (revealed >= swipe.openWidth() / 2) {
        const double open = swipe.trailing ? -swipe.openWidth() : swipe.openWidth();
        // The block runs before animate() returns, so m_swipe is still set when moveSwipe() uses
        // it.
        animate(0.25, 0, UIViewAnimationOptions::curveEaseOut, [this, open] { moveSwipe(open); });
        return;
    }
    closeSwipeActions(true);
}

// The row stays as it is until the handler calls its completion; an action without a handler just
// closes it.
void UITableView::perform(const std::shared_ptr<UIContextualAction>& action, QWidget* source) {
    if (!action->handler) {
        closeSwipeActions(true);
        return;
    }
    QPointer<UITableView> guard = this;
    // Copies of the completion share this flag, so a second call does nothing. Otherwise it could
    // close a row that was opened in the meantime.
    auto done = std::make_shared<bool>(false);
    action->handler(*action, source, [guard, done](bool) {
        if (guard && !std::exchange(*done, true)) {
            guard->closeSwipeActions(true);
        }
    });
}

void UITableView::closeSwipeActions(bool animated) {
    if (!m_swipe) {
        return;
    }
    // Moving the state out first means that swipedRow() reports nothing from here on, even while
    // the row still slides back, and that a nested call returns at once.
    std::unique_ptr<Swipe> swipe = std::move(m_swipe);
    QPointer<QWidget> actions = swipe->actions;
    if (swipe->cell && cellForItem(swipe->path) != swipe->cell) {
        swipe->cell.clear(); // the row went meanwhile (an action deleted it): its cell is not ours to move
    }
    // Without a cell there is nothing to slide, so the buttons go right away even if an animation
    // was asked for.
    if (!animated || !swipe->cell) {
        if (swipe->cell) {
            setFrame(swipe->cell, swipe->row);
        }
        delete actions.data();
        return;
    }
    QPointer<UICollectionViewCell> cell = swipe->cell;
    const QRectF row = swipe->row;
    // The buttons stay until the row has covered them again. The lambdas hold their own copies
    // because the Swipe is destroyed when this method returns, and the QPointer is null if the
    // widget is already gone.
    animate(0.25, 0, UIViewAnimationOptions::curveEaseOut, [cell, row] { setFrame(cell, row); },
            [actions](bool) { delete actions.data(); });
}

void UITableView::mousePressEvent(QMouseEvent* event) {
    // Keeps its value until the next press, so that handleTap() can still see it after this event.
    m_pressClosedSwipe = m_swipe && event->button() == Qt::LeftButton;
    if (m_pressClosedSwipe) {
        // A tap beside the open row's actions closes it and does nothing else: it selects
        // no row either (`handleTap`).
        closeSwipeActions(true);
        event->accept();
        return;
    }
    m_pressAt = event->button() == Qt::LeftButton ? std::optional<QPointF>(event->position()) : std::nullopt;
    m_swiping = false;
    UICollectionView::mousePressEvent(event);
}

void UITableView::handleTap(UIGestureRecognizer& recognizer) {
    if (m_pressClosedSwipe) {
        return;
    }
    UICollectionView::handleTap(recognizer);
}

void UITableView::mouseMoveEvent(QMouseEvent* event) {
    // A press stays undecided until it has moved more than 10. A move of (12, 5) tries a swipe,
    // while (8, 9) is about 12 long but not sideways enough, so it is a scroll.
    if (m_pressAt && !m_swiping) {
        const QPointF delta = event->position() - *m_pressAt;
        if (std::abs(delta.x()) > 10 && std::abs(delta.x()) > std::abs(delta.y())) {
            m_swiping = beginSwipe(delta.x());
        }
        // This also catches a refused beginSwipe(), so the delegate is not asked again during the
        // same press.
        if (!m_swiping && std::hypot(delta.x(), delta.y()) > 10) {
            m_pressAt.reset(); // a scroll, not a swipe
        }
    }
    if (m_swiping && m_swipe) {
        // A row open at -160 and dragged 30 to the right goes to -130. m_pressAt is still set
        // here, because it is reset during a move only when no swipe has begun. The base class
        // gets no move events meanwhile.
        moveSwipe(m_swipe->pressOffset + event->position().x() - m_pressAt->x());
        return;
    }
    UICollectionView::mouseMoveEvent(event);
}

void UITableView::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared before settling, so a layout from then on treats the row as open, not
    // dragged.
    if (std::exchange(m_swiping, false)) {
        settleSwipe();
    }
    m_pressAt.reset();
    UICollectionView::mouseReleaseEvent(event);
}

void UITableView::layoutContent() {
    // The rows move (a scroll, a reload, a resize): an open row closes.
    if (m_swipe && !m_swiping) {
        closeSwipeActions(false);
    }
    UICollectionView::layoutContent();
    // Still set only during a drag: the cell is moved back to its dragged place in case the layout
    // has returned it to its row.
    if (m_swipe && m_swipe->cell) {
        setFrame(m_swipe->cell, m_swipe->row.translated(m_swipe->offset, 0));
    }
}

} // namespace Platform
