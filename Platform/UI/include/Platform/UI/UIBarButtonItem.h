#pragma once

#include <Platform/Image.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QWidget;

namespace Platform {

/// A button of a navigation bar or toolbar: a title (or a system kind's title) or an image,
/// and what a tap does.
class UIBarButtonItem {
public:
    enum class Style { plain = 0, done = 2 };
    enum class SystemItem { done = 0, cancel = 1, edit = 2, save = 3, add = 4, close = 24 };

    UIBarButtonItem(QString title, Style style, std::function<void()> action);
    UIBarButtonItem(SystemItem systemItem, std::function<void()> action);

    const QString& title() const { return m_title; }
    Style style() const { return m_style; }
    std::optional<SystemItem> systemItem() const { return m_systemItem; }
    const Image& image() const { return m_image; }
    void setImage(Image image) { m_image = std::move(image); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// The button's width in points; 0 (the default) lets the button take its natural width.
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    /// Runs the action (nothing while disabled).
    void trigger();
    /// The button that shows the item in a bar, while one does.
    QWidget* view() const { return m_view; }

private:
    friend class UINavigationController;
    QString m_title;
    Style m_style = Style::plain;
    std::optional<SystemItem> m_systemItem;
    Image m_image;
    bool m_enabled = true;
    double m_width = 0;
    std::function<void()> m_action;
    QPointer<QWidget> m_view;
};

/// What a controller shows in a navigation bar: its title and bar buttons.
class UINavigationItem {
public:
    QString title() const { return m_title; }
    void setTitle(QString title);
    /// The first of the left items; null when there is none.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    /// Makes `item` the only left item (none for null).
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    /// The left items, the first outermost.
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return m_right; }
    /// A view shown in place of the title (the bar holds it while it shows it).
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    /// Called after each change (the bar that shows the item refreshes).
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void changed() const {
        if (m_onChange) {
            m_onChange();
        }
    }
    QString m_title;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_left;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_right;
    QPointer<QWidget> m_titleView;
    std::function<void()> m_onChange;
};

} // namespace Platform
