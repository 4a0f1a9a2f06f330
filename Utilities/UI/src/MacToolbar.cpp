/*
 * Fills a window toolbar with the items that view controllers offer. Items are gathered from the
 * controller tree into a list held by the delegate, and the toolbar turns each one into an action
 * by looking up its identifier there. The toolbar's own record of shown actions runs in the same
 * order as the delegate's list, which lets a single item be swapped by index. Views placed in the
 * toolbar stay the property of others and are handed back when their item goes.
 */
#include <Utilities/MacToolbar.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIViewController.h>

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QWidgetAction>

namespace Utilities {

namespace {

/// Shows a view that belongs to someone else: taking the item off the toolbar hands the view
/// back (hidden, without parent) instead of destroying it.
class LentViewAction : public QWidgetAction {
public:
    LentViewAction(QWidget* view, QObject* parent) : QWidgetAction(parent), m_view(view) {}

protected:
    // Moves the existing view into the toolbar instead of making a new one. It gives null if the
    // owner has destroyed the view by then.
    QWidget* createWidget(QWidget* parent) override {
        if (!m_view)
            return nullptr;
        m_view->setParent(parent);
        return m_view;
    }
    void deleteWidget(QWidget* widget) override {
        widget->hide();
        widget->setParent(nullptr);
    }

private:
    QPointer<QWidget> m_view;
};

} // namespace

// Copies title, image and enabled state as they are now. Later changes to the bar button item do
// not reach this item; a fresh one has to be made and passed to replace.
std::shared_ptr<NSToolbarItem> NSToolbarItem::make(const QString& identifier,
                                                   const std::shared_ptr<Platform::UIBarButtonItem>& barButtonItem,
                                                   bool isNavigational) {
    auto item = std::make_shared<NSToolbarItem>(identifier);
    item->isNavigational = isNavigational;
    item->title = barButtonItem->title();
    item->image = barButtonItem->image();
    item->isEnabled = barButtonItem->isEnabled();
    if (item->isEnabled) {
        // Held weakly, so the toolbar item does not keep the bar button item alive; a press after
        // it is gone does nothing.
        const std::weak_ptr<Platform::UIBarButtonItem> source = barButtonItem;
        item->action = [source] {
            if (const auto bar = source.lock())
                bar->trigger();
        };
    }
    return item;
}

std::shared_ptr<NSToolbarItem> NSToolbarItem::make(const QString& identifier, QWidget* view, bool isNavigational) {
    auto item = std::make_shared<NSToolbarItem>(identifier);
    item->isNavigational = isNavigational;
    item->m_view = view;
    return item;
}

// Collects items depth first. A controller that provides items answers for its whole subtree, and
// its children are not asked. For a plain parent whose children provide two items and one item,
// the result is those three in child order.
ToolbarItems macToolbarItems(Platform::UIViewController& controller) {
    if (auto* provider = dynamic_cast<MacToolbarItemsProviding*>(&controller))
        return provider->macToolbarItems();
    ToolbarItems items;
    for (const auto& child : controller.children()) {
        const ToolbarItems childItems = macToolbarItems(*child);
        items.insert(items.end(), childItems.begin(), childItems.end());
    }
    return items;
}

QStringList MacToolbarDelegate::defaultItemIdentifiers() const {
    QStringList identifiers;
    for (const auto& item : toolbarItems)
        identifiers << item->itemIdentifier();
    return identifiers;
}

QStringList MacToolbarDelegate::selectableItemIdentifiers() const {
    // Selectable means every item or none, depending on the one flag.
    return itemsSupportSystemSelection ? defaultItemIdentifiers() : QStringList();
}

// The first match wins, so identifiers have to be unique within a toolbar for each item to be
// reachable.
std::shared_ptr<NSToolbarItem> MacToolbarDelegate::item(const QString& identifier) const {
    for (const auto& item : toolbarItems)
        if (item->itemIdentifier() == identifier)
            return item;
    return nullptr;
}

// Swaps the item with the same identifier in place and returns its index, or nothing if the
// identifier is unknown, in which case the list is unchanged.
std::optional<std::size_t> MacToolbarDelegate::replace(const std::shared_ptr<NSToolbarItem>& item) {
    for (std::size_t index = 0; index < toolbarItems.size(); ++index) {
        if (toolbarItems[index]->itemIdentifier() == item->itemIdentifier()) {
            toolbarItems[index] = item;
            return index;
        }
    }
    return std::nullopt;
}

NSToolbar::NSToolbar(QWidget* parent) : QToolBar(parent) {}

// Lent views are given back here, while the toolbar is still whole. Left to the base destructor,
// they would be destroyed along with the other child widgets.
NSToolbar::~NSToolbar() {
    removeAllItems();
}

// Rebuilds the toolbar from the controller tree, or empties it when there is no root controller.
void NSToolbar::updateItemsInHierarchy() {
    const auto root = rootViewController();
    if (!root) {
        removeAllItems();
        return;
    }
    const ToolbarItems items = macToolbarItems(*root);
    removeAllItems();
    // The delegate must be in place before the loop, because insertItem finds its items through
    // it.
    m_delegate = std::make_shared<MacToolbarDelegate>(items, itemsSupportSystemSelection.value_or(false));
    for (std::size_t index = 0; index < items.size(); ++index)
        insertItem(items[index]->itemIdentifier(), index);
}

void NSToolbar::replace(const std::shared_ptr<NSToolbarItem>& item) {
    if (!m_delegate)
        return;
    // The delegate is updated first, so that the insertion below finds the new item under the same
    // identifier. Removing and inserting at one index keeps the order of the others.
    const std::optional<std::size_t> index = m_delegate->replace(item);
    if (!index || *index >= m_shown.size())
        return;
    removeItem(*index);
    insertItem(item->itemIdentifier(), *index);
}

QStringList NSToolbar::itemIdentifiers() const {
    QStringList identifiers;
    for (const Shown& shown : m_shown)
        identifiers << shown.identifier;
    return identifiers;
}

QAction* NSToolbar::actionAt(std::size_t index) const {
    return index < m_shown.size() ? m_shown[index].action : nullptr;
}

void NSToolbar::insertItem(const QString& identifier, std::size_t index) {
    const std::shared_ptr<NSToolbarItem> item = m_delegate ? m_delegate->item(identifier) : nullptr;
    if (!item)
        return;
    // At the end of the list there is no action to go before, and a null one makes insertAction
    // append.
    QAction* before = index < m_shown.size() ? m_shown[index].action : nullptr;
    QAction* action = nullptr;
    // An item with a view shows just that view; title, image and enabled state are used for plain
    // items.
    if (item->view()) {
        action = new LentViewAction(item->view(), this);
        insertAction(before, action);
    } else {
        action = new QAction(item->title, this);
        if (!item->image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item->image.image())));
        action->setEnabled(item->isEnabled);
        action->setCheckable(m_delegate->selectableItemIdentifiers().contains(identifier));
        // The connection does not own the item. Once the delegate has let go of a replaced item,
        // its action no longer runs unless someone else holds it.
        const std::weak_ptr<NSToolbarItem> weak = item;
        connect(action, &QAction::triggered, this, [weak] {
            if (const auto shown = weak.lock(); shown && shown->action)
                shown->action();
        });
        insertAction(before, action);
    }
    // The index may equal the size, which appends, but must not exceed it.
    m_shown.insert(m_shown.begin() + std::ptrdiff_t(index), Shown{identifier, action});
}

void NSToolbar::removeItem(std::size_t index) {
    if (index >= m_shown.size())
        return;
    // The record is erased before the action is deleted, so the list does not hold a dangling
    // pointer. Taking the action off the toolbar before deleting it lets a lent view be released.
    QAction* action = m_shown[index].action;
    m_shown.erase(m_shown.begin() + std::ptrdiff_t(index));
    removeAction(action);
    delete action;
}

void NSToolbar::removeAllItems() {
    while (!m_shown.empty())
        removeItem(0);
}

// Finds a toolbar anywhere below the window that holds the controller's view. The result is null
// without a view or when the window has no such toolbar.
NSToolbar* macToolbar(Platform::UIViewController& controller) {
    QWidget* view = controller.view();
    QWidget* window = view ? view->window() : nullptr;
    return window ? window->findChild<NSToolbar*>() : nullptr;
}

} // namespace Utilities
