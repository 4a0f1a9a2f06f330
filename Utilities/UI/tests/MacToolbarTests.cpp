/*
 * Checks how a toolbar collects its items from a tree of view controllers. A test sets the root
 * and calls updateItemsInHierarchy(), which takes the items that suppliers in the tree hand out;
 * the result is then read back as identifiers, actions and a delegate. The tests call it again
 * after each change to the tree. Ownership matters throughout: the delegate keeps the collected
 * items, while the toolbar does not keep its root alive.
 */
#include <Utilities/MacToolbar.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIViewController.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPointer>

using namespace Utilities;

namespace {

// macToolbarItems() returns the list by value, so clearing items later does not touch a list
// already handed out.
struct Supplier : Platform::UIViewController, MacToolbarItemsProviding {
    ToolbarItems items;
    ToolbarItems macToolbarItems() override { return items; }
};

// The identifier is also passed on as the bar item's first argument, which is why the tests can
// expect an action's text to equal the identifier.
std::shared_ptr<NSToolbarItem> item(const QString& identifier) {
    auto bar = std::make_shared<Platform::UIBarButtonItem>(identifier, Platform::UIBarButtonItem::Style::plain, [] {});
    return NSToolbarItem::make(identifier, bar, false);
}

} // namespace

TEST(MacToolbar, ShowsTheItemsOfTheHierarchyInOrder) {
    NSToolbar toolbar;
    auto container = std::make_shared<Platform::UIViewController>();
    toolbar.setRootViewController(container);
    toolbar.updateItemsInHierarchy();
    EXPECT_TRUE(toolbar.itemIdentifiers().isEmpty()) << "no children, no override";

    auto first = std::make_shared<Supplier>();
    first->items = {item("A"), item("B")};
    auto second = std::make_shared<Supplier>();
    second->items = {item("C")};
    container->addChild(first);
    container->addChild(second);
    toolbar.updateItemsInHierarchy();
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(toolbar.actions().size(), 3);
    EXPECT_EQ(toolbar.actionAt(1)->text(), "B");

    toolbar.replace(item("Z"));
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"A", "B", "C"})) << "an identifier not shown changes nothing";
    // Same identifier, different title: the identifier list cannot show that a replacement
    // happened, so the action's text has to.
    auto newB = item("B");
    newB->title = "B2";
    toolbar.replace(newB);
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(toolbar.actionAt(1)->text(), "B2") << "the new item takes the old one's place";

    toolbar.setRootViewController(nullptr);
    toolbar.updateItemsInHierarchy();
    EXPECT_TRUE(toolbar.itemIdentifiers().isEmpty());
    EXPECT_TRUE(toolbar.actions().isEmpty());
}

TEST(MacToolbar, TheToolbarKeepsItsDelegateAndForgetsAReleasedRoot) {
    NSToolbar toolbar;
    {
        auto root = std::make_shared<Supplier>();
        // The closure refers to this local, so the action may only be triggered inside the block.
        int clicks = 0;
        auto bar = std::make_shared<Platform::UIBarButtonItem>("Go", Platform::UIBarButtonItem::Style::plain, [&clicks] { ++clicks; });
        root->items = {NSToolbarItem::make("go", bar, true)};
        toolbar.setRootViewController(root);
        toolbar.updateItemsInHierarchy();
        root->items.clear(); // only the toolbar's delegate holds the item now
        ASSERT_TRUE(toolbar.delegate());
        EXPECT_TRUE(toolbar.delegate()->item("go"));
        toolbar.actionAt(0)->trigger();
        EXPECT_EQ(clicks, 1);
    }
    // The block held the only owning pointer to the root, so a null result shows that the toolbar
    // refers to it without owning it.
    EXPECT_EQ(toolbar.rootViewController(), nullptr);
    toolbar.updateItemsInHierarchy();
    EXPECT_TRUE(toolbar.itemIdentifiers().isEmpty()) << "a released root counts as none";
}

TEST(MacToolbar, SelectionAndDisabledItems) {
    // Runs through unset, false and true. An unset value has to behave like false: no selectable
    // identifiers and no checkable actions, with the allowed identifiers the same in all three.
    for (const std::optional<bool> selection : {std::optional<bool>(), std::optional(false), std::optional(true)}) {
        NSToolbar toolbar;
        auto root = std::make_shared<Supplier>();
        root->items = {item("A"), item("B")};
        toolbar.setRootViewController(root);
        toolbar.itemsSupportSystemSelection = selection;
        toolbar.updateItemsInHierarchy();
        const QStringList expected = selection.value_or(false) ? QStringList{"A", "B"} : QStringList{};
        EXPECT_EQ(toolbar.delegate()->selectableItemIdentifiers(), expected);
        EXPECT_EQ(toolbar.delegate()->allowedItemIdentifiers(), (QStringList{"A", "B"}));
        EXPECT_EQ(toolbar.actionAt(0)->isCheckable(), selection.value_or(false));
    }
    int clicks = 0;
    auto bar = std::make_shared<Platform::UIBarButtonItem>("Off", Platform::UIBarButtonItem::Style::plain, [&clicks] { ++clicks; });
    // Must come before make(), since the test expects the new item to take over the disabled state
    // as it is built.
    bar->setEnabled(false);
    const auto disabled = NSToolbarItem::make("off", bar, false);
    EXPECT_FALSE(disabled->isEnabled);
    EXPECT_FALSE(disabled->action) << "no target or action";
}

TEST(MacToolbar, AViewItemIsLentToTheToolbar) {
    QMainWindow window;
    auto* toolbar = new NSToolbar;
    // The window becomes the owner of the toolbar, so the raw pointer needs no delete.
    window.addToolBar(toolbar);
    auto root = std::make_shared<Supplier>();
    root->view()->setParent(&window);
    // The test stays the owner of the widget while the toolbar is only its parent for a time. The
    // parent has to be null again before the toolbar goes, because a parent widget deletes its
    // children.
    auto view = std::make_unique<QWidget>();
    root->items = {NSToolbarItem::make("search", view.get(), false)};
    toolbar->setRootViewController(root);
    toolbar->updateItemsInHierarchy();
    EXPECT_EQ(macToolbar(*root), toolbar);
    EXPECT_EQ(view->parentWidget(), toolbar);
    root->items.clear();
    toolbar->updateItemsInHierarchy();
    EXPECT_EQ(view->parentWidget(), nullptr) << "handed back, not destroyed";
    // Takes the controller's view out of the window again, so that the window does not have a
    // child which belongs to root.
    root->view()->setParent(nullptr);
}
