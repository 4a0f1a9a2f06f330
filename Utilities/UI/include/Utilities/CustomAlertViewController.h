#pragma once

#include <KaviroUI/DynamicTheme.h>

#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIStackView.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewController.h>

#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Utilities {

/// A modal alert card in the theme's colours over a dimmed screen: an optional header picture
/// loaded from a URL, a title, a message and a column of buttons. A button runs its handler,
/// dismisses the card and then calls `onDismiss`. Make it with `std::make_shared`; the
/// caller presents it. Main thread only.
class CustomAlertViewController : public Platform::UIViewController {
public:
    struct Action {
        enum class Style { primary, secondary };
        QString title;
        Style style = Style::primary;
        std::function<void()> handler;
    };

    /// The header's height for its width until a picture says otherwise.
    static constexpr double defaultHeaderRatio = 0.6;

    explicit CustomAlertViewController(std::shared_ptr<KaviroUI::DynamicTheme> theme);

    QString title() const override;
    void setTitle(QString title) override;
    std::optional<QString> message() const;
    void setMessage(const std::optional<QString>& message);

    std::function<void()> onDismiss;

    const std::optional<QUrl>& headerImageURL() const { return m_headerImageURL; }
    /// Shows the header and loads the picture (through the bounded image loader); none hides
    /// it. A picture that fails to load hides the header; a load overtaken by a newer URL is
    /// dropped.
    void setHeaderImageURL(std::optional<QUrl> url);
    /// The header's height ÷ width in force.
    double headerImageRatio() const { return m_headerImageRatio; }

    /// Appends a button for the action, below the message (24 points) and the earlier buttons
    /// (16 points).
    void addAction(const Action& action);

    Platform::UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

    QWidget* containerView() const { return m_containerView; }
    Platform::UIImageView* headerImageView() const { return m_headerImageView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    Platform::UIStackView* contentStackView() const { return m_contentStackView; }
    /// The buttons in order.
    std::vector<Platform::UIButton*> buttons() const;

protected:
    std::unique_ptr<QWidget> loadView() override;

private:
    void setupView();
    void updateHeaderImage();
    void layoutCard();

    std::shared_ptr<KaviroUI::DynamicTheme> m_theme;
    std::optional<QUrl> m_headerImageURL;
    double m_headerImageRatio = defaultHeaderRatio;
    quint64 m_headerLoad = 0;
    QWidget* m_containerView = nullptr;
    Platform::UIStackView* m_mainStackView = nullptr;
    QWidget* m_contentWrapperView = nullptr;
    Platform::UIStackView* m_contentStackView = nullptr;
    Platform::UIImageView* m_headerImageView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    std::vector<QPointer<Platform::UIButton>> m_buttons;
    std::shared_ptr<Platform::BoundsObservation> m_rootBounds;
};

} // namespace Utilities
