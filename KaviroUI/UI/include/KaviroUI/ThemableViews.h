#pragma once

#include <KaviroUI/DynamicTheme.h>
#include <KaviroUI/ThemeManager.h>

#include <Platform/Concurrency/Cancellable.h>

#include <QWidget>

#include <memory>
#include <optional>

// Plain views whose background is one colour role of the current theme, and follows it.
namespace KaviroUI {

/// A view that holds the application's theme manager. Each time it moves to another
/// superview (or is removed from one) its subclass sets its background to a dynamic colour
/// of the manager's `DynamicTheme`, which resolves when drawn: since the manager changes
/// that object in place, the background follows every later choice of theme and change of
/// the system's appearance with no subscription. A background set by hand lasts until the
/// next move. Main thread; made in code only, with an empty frame.
class ThemeUpdatedView : public QWidget {
public:
    explicit ThemeUpdatedView(std::shared_ptr<ThemeManager> themeManager);

    const std::shared_ptr<ThemeManager>& themeManager() const { return m_themeManager; }

    /// The colour painted under the view's content: a dynamic colour, resolved at each paint.
    /// A plain colour set on the layer (`Platform::setBackgroundColor`) is painted instead.
    const std::optional<DynamicColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<DynamicColor> color);

    /// Nothing in the views calls it; subclasses may react to a published theme here.
    virtual void themeWasUpdated(const std::shared_ptr<DynamicTheme>& theme);

protected:
    /// Called after the view got a new superview (null: removed).
    virtual void willMove(QWidget* newSuperview);
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void subscribeToThemeUpdates() {}

    std::shared_ptr<ThemeManager> m_themeManager;
    std::optional<Platform::Cancellable> m_themeSubscription;
    std::optional<DynamicColor> m_backgroundColor;
};

/// A themable view painting one role of the current theme.
template <ColorRole Role>
class ThemableRoleView : public ThemeUpdatedView {
public:
    using ThemeUpdatedView::ThemeUpdatedView;
    static constexpr ColorRole role = Role;

protected:
    void willMove(QWidget* newSuperview) override
    {
        ThemeUpdatedView::willMove(newSuperview);
        setBackgroundColor(themeManager()->theme()->color(Role));
    }
};

/// A screen's background.
class ThemableBackgroundColorView final : public ThemableRoleView<ColorRole::backgroundColor> {
    using ThemableRoleView::ThemableRoleView;
};
/// A static table's background.
class ThemableTableBackgroundColorView final : public ThemableRoleView<ColorRole::staticTableBackground> {
    using ThemableRoleView::ThemableRoleView;
};
/// A table cell's background.
class ThemableTableCellBackgroundColorView final : public ThemableRoleView<ColorRole::staticCellBackground> {
    using ThemableRoleView::ThemableRoleView;
};
/// A selected table cell's background.
class ThemableTableCellSelectionBackgroundColorView final
    : public ThemableRoleView<ColorRole::selectedStaticCellBackground> {
    using ThemableRoleView::ThemableRoleView;
};

} // namespace KaviroUI
