#pragma once

#include <Platform/Image.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {
class UIBarButtonItem;
class UIViewController;
} // namespace Platform

namespace Utilities {

/// One item of a window's toolbar, known by its identifier: a button (title, image, what a
/// click does, enabled or not) or a view of its own. Main thread only.
class NSToolbarItem {
public:
    explicit NSToolbarItem(QString identifier) : m_identifier(std::move(identifier)) {}
    virtual ~NSToolbarItem() = default;

    /// An item that shows a bar-button item: its title, image and enabled state; a click runs
    /// the bar item's action while it is enabled (a disabled one gets no action).
    static std::shared_ptr<NSToolbarItem> make(const QString& identifier,
                                               const std::shared_ptr<Platform::UIBarButtonItem>& barButtonItem,
                                               bool isNavigational);
    /// An item that shows `view`. Its owner keeps it: the toolbar holds it while it shows the
    /// item and hands it back (hidden, without parent) when the item goes.
    static std::shared_ptr<NSToolbarItem> make(const QString& identifier, QWidget* view, bool isNavigational);

    const QString& itemIdentifier() const { return m_identifier; }
    bool isNavigational = false;
    bool isEnabled = true;
    QString title;
    Platform::Image image;
    /// None: a click does nothing.
    std::function<void()> action;
    QWidget* view() const { return m_view; }

private:
    QString m_identifier;
    QPointer<QWidget> m_view;
};

using ToolbarItems = std::vector<std::shared_ptr<NSToolbarItem>>;

/// A view controller that supplies toolbar items of its own.
class MacToolbarItemsProviding {
public:
    virtual ~MacToolbarItemsProviding() = default;
    virtual ToolbarItems macToolbarItems() = 0;
};

/// The controller's toolbar items: its own when it supplies them, else those of its children
/// in order (none without children).
ToolbarItems macToolbarItems(Platform::UIViewController& controller);

/// Answers a toolbar's questions about its items.
class MacToolbarDelegate {
public:
    MacToolbarDelegate(ToolbarItems toolbarItems, bool itemsSupportSystemSelection)
        : toolbarItems(std::move(toolbarItems)), itemsSupportSystemSelection(itemsSupportSystemSelection) {}

    ToolbarItems toolbarItems;
    const bool itemsSupportSystemSelection;

    QStringList defaultItemIdentifiers() const;
    QStringList allowedItemIdentifiers() const { return defaultItemIdentifiers(); }
    QStringList selectableItemIdentifiers() const;
    std::shared_ptr<NSToolbarItem> item(const QString& identifier) const;
    /// Puts `item` in place of the first one with its identifier and gives that position;
    /// nothing (and no change) when none has it.
    std::optional<std::size_t> replace(const std::shared_ptr<NSToolbarItem>& item);
};

/// A window's toolbar whose items come from a view controller hierarchy. It owns the delegate
/// it makes, so the items stay as long as the toolbar shows them. Main thread only.
class NSToolbar : public QToolBar {
public:
    explicit NSToolbar(QWidget* parent = nullptr);
    ~NSToolbar() override;

    /// The controller whose items the toolbar shows, held weakly.
    std::shared_ptr<Platform::UIViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(const std::shared_ptr<Platform::UIViewController>& controller) {
        m_rootViewController = controller;
    }
    std::optional<bool> itemsSupportSystemSelection;

    /// Rebuilds every item from the root view controller (none: the toolbar empties).
    void updateItemsInHierarchy();
    /// Shows `item` in place of the shown one with its identifier; nothing otherwise.
    void replace(const std::shared_ptr<NSToolbarItem>& item);

    /// The identifiers shown, in order.
    QStringList itemIdentifiers() const;
    const std::shared_ptr<MacToolbarDelegate>& delegate() const { return m_delegate; }
    /// The action that shows the item at `index` (tests and menus).
    QAction* actionAt(std::size_t index) const;

private:
    void insertItem(const QString& identifier, std::size_t index);
    void removeItem(std::size_t index);
    void removeAllItems();

    std::weak_ptr<Platform::UIViewController> m_rootViewController;
    std::shared_ptr<MacToolbarDelegate> m_delegate;
    struct Shown {
        QString identifier;
        QAction* action;
    };
    std::vector<Shown> m_shown;
};

/// The toolbar of the window that shows the controller's view, if it has one.
NSToolbar* macToolbar(Platform::UIViewController& controller);

} // namespace Utilities
