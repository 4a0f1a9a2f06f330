/*
 * Holds the state of bar buttons and navigation items, works out which light or dark style and
 * size class a view has, and places the anchor of a popover. Navigation item setters store their
 * value and then call changed(). Traits are read from the view's window: a style set on the window
 * wins over the application's appearance, which comes from a replaceable source or else from the
 * palette. Popover setters all end in reposition, so they can be called in any order.
 */
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIPresentationController.h>

#include "PresentationHost.h"

#include <Platform/UI/UIView.h>
#include <Platform/UI/UIWindowScene.h>

#include <QApplication>
#include <QWidget>

namespace Platform {

namespace {

QString systemTitle(UIBarButtonItem::SystemItem item) {
    switch (item) {
    case UIBarButtonItem::SystemItem::done: return QApplication::translate("UIBarButtonItem", "Done");
    case UIBarButtonItem::SystemItem::cancel: return QApplication::translate("UIBarButtonItem", "Cancel");
    case UIBarButtonItem::SystemItem::edit: return QApplication::translate("UIBarButtonItem", "Edit");
    case UIBarButtonItem::SystemItem::save: return QApplication::translate("UIBarButtonItem", "Save");
    case UIBarButtonItem::SystemItem::add: return QStringLiteral("+");
    case UIBarButtonItem::SystemItem::close: return QStringLiteral("×");
    }
    // Reached only by a value outside the cases above, which gets an empty title.
    return {};
}

} // namespace

UIBarButtonItem::UIBarButtonItem(QString title, Style style, std::function<void()> action)
    : m_title(std::move(title)), m_style(style), m_action(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(SystemItem systemItem, std::function<void()> action)
    : m_title(systemTitle(systemItem)),
      m_style(systemItem == SystemItem::done ? Style::done : Style::plain),
      m_systemItem(systemItem),
      m_action(std::move(action)) {}

void UIBarButtonItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_view) {
        m_view->setEnabled(enabled);
    }
}

// Does nothing while the item is disabled or has no action. No member may be used after the call,
// as the action can release the item.
void UIBarButtonItem::trigger() {
    if (m_enabled && m_action) {
        auto action = m_action; // may release this item
        action();
    }
}

void UINavigationItem::setTitle(QString title) {
    m_title = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(QWidget* view) {
    m_titleView = view;
    changed();
}

// Null leaves the left side empty rather than holding a null item.
void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    m_left.clear();
    if (item) {
        m_left.push_back(std::move(item));
    }
    changed();
}

void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    m_left = std::move(items);
    changed();
}

void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    m_right = std::move(items);
    changed();
}

namespace {

const char* const styleProperty = "_platformUserInterfaceStyle";

AppearanceSource& appearanceSource() {
    static AppearanceSource source;
    return source;
}

} // namespace

// Returns the source in force until now, so that a caller can put it back later. An empty source
// brings back the palette's answer.
AppearanceSource setAppearanceSource(AppearanceSource source) {
    return std::exchange(appearanceSource(), std::move(source));
}

UIUserInterfaceStyle currentAppearance() {
    if (const auto& source = appearanceSource()) {
        return source();
    }
    // Judged by the window colour's lightness from 0 to 255: a grey of 50 counts as dark, one of
    // 240 as light.
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? UIUserInterfaceStyle::dark
                                                                             : UIUserInterfaceStyle::light;
}

UIUserInterfaceStyle overrideUserInterfaceStyle(const QWidget* window) {
    // A window on which the property was never set reads as the enum value 0.
    return window ? UIUserInterfaceStyle(window->property(styleProperty).toInt()) : UIUserInterfaceStyle::unspecified;
}

// Must be given the top-level window, not null and not an inner view: UITraitCollection::of reads
// the property from view->window() only.
void setOverrideUserInterfaceStyle(QWidget* window, UIUserInterfaceStyle style) {
    window->setProperty(styleProperty, int(style));
    window->update();
}

UITraitCollection UITraitCollection::of(const QWidget* view) {
    UITraitCollection traits;
    // Without a view there is no window: the size class and custom traits keep their defaults and
    // the style is the application's.
    const QWidget* window = view ? view->window() : nullptr;
    if (window && window->width() < compactWidth) {
        traits.horizontalSizeClass = UIUserInterfaceSizeClass::compact;
    }
    const UIUserInterfaceStyle own = overrideUserInterfaceStyle(window);
    traits.userInterfaceStyle = own != UIUserInterfaceStyle::unspecified ? own : currentAppearance();
    if (window) {
        if (const auto scene = UIApplication::shared().sceneOf(window)) {
            traits.customTraits = scene->traitOverrides();
        }
    }
    return traits;
}

void UIPopoverPresentationController::reposition() {
    auto* host = dynamic_cast<detail::PresentationHost*>(containerView());
    if (!host) {
        return;
    }
    // A bar button item that has a view on screen or off takes precedence over the source view.
    QWidget* anchorView = m_barButtonItem && m_barButtonItem->view() ? m_barButtonItem->view() : m_sourceView.data();
    // mapTo needs the target to be an ancestor of the anchor, which holds only when both share one
    // window.
    if (!anchorView || anchorView->window() != host->window()) {
        return;
    }
    // The source rectangle is in the source view's coordinates, so it counts only when that view
    // is the anchor; otherwise the anchor's whole bounds are taken. With a source view at (100,
    // 40) in the window and a rectangle at (10, 5), the anchor starts at (110, 45).
    const QRectF local = m_sourceRect.isNull() || anchorView != m_sourceView ? bounds(anchorView) : m_sourceRect;
    const QPointF topLeft = QPointF(anchorView->mapTo(host->window(), local.topLeft().toPoint()));
    host->setAnchor(QRectF(topLeft, local.size()));
}

void UIPopoverPresentationController::setBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    m_barButtonItem = std::move(item);
    reposition();
}

void UIPopoverPresentationController::setSourceView(QWidget* view) {
    m_sourceView = view;
    reposition();
}

void UIPopoverPresentationController::setSourceRect(QRectF rect) {
    m_sourceRect = rect;
    reposition();
}

} // namespace Platform
