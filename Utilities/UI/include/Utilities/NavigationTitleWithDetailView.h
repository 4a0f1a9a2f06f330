#pragma once

#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIStackView.h>
#include <Platform/UI/UIViewController.h>

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Utilities {

/// Hosts a detail controller in a pop-over: passes its preferred size on and reports the
/// pop-over's dismissal (not a short disappearance). Main thread only.
class DismissableViewControllerWrapper : public Platform::UIViewController {
public:
    DismissableViewControllerWrapper(std::shared_ptr<Platform::UIViewController> wrapped, std::function<void()> onDismiss);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<Platform::UIViewController> m_wrapped;
    std::function<void()> m_onDismiss;
    std::shared_ptr<void> m_preferredContentSizeObservation;
};

/// A navigation-bar title followed by a chevron in a circle. A tap presents a detail
/// controller in a pop-over under the title, with the chevron dimmed until the pop-over is
/// dismissed; then the detail controller is reported. Main thread only.
class NavigationTitleWithDetailView : public QWidget {
public:
    enum class Style { dark, light, automatic };

    explicit NavigationTitleWithDetailView(QWidget* parent = nullptr);

    /// Held weakly.
    std::weak_ptr<Platform::UIViewController> presenterViewController;
    std::function<void(std::shared_ptr<Platform::UIViewController>)> onDetailViewControllerDismiss;
    /// Makes the controller to show, at each tap (none: nothing is shown).
    std::function<std::shared_ptr<Platform::UIViewController>()> detailViewController = [] { return nullptr; };

    Style style() const { return m_style; }
    void setStyle(Style style);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    std::optional<QString> title() const;
    void setTitle(const std::optional<QString>& title);

    void handleTap();
    void presentDetailViewController();

    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* indicator() const { return m_indicator; }
    QWidget* indicatorCircle() const { return m_indicatorCircle; }
    Platform::UIImageView* indicatorImageView() const { return m_indicatorImageView; }

private:
    void setupView();
    void updateStyle();

    Style m_style = Style::light;
    bool m_isSelected = false;
    QLabel* m_titleLabel = nullptr;
    Platform::UIStackView* m_container = nullptr;
    QWidget* m_indicator = nullptr;
    QWidget* m_indicatorCircle = nullptr;
    Platform::UIImageView* m_indicatorImageView = nullptr;
};

} // namespace Utilities
