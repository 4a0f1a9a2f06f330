#pragma once

#include <Utilities/ProgressView.h>

#include <KaviroUI/Theme.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/UI/UIStackView.h>

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace Utilities {

/// A themed alert laid over a view while a long operation runs: a title, a message, a thin
/// progress bar and a column of action buttons on a card, faded in and out. Unlike an alert
/// controller it is a plain view: the caller keeps changing its texts, progress and buttons
/// while it is on screen.
///
/// The caller owns the alert (keep it in a `std::unique_ptr` or as a child of your own);
/// presenting lends it to the host view, and a host destroyed meanwhile hands it back
/// detached. Main thread only.
class AlertWithProgress : public QWidget {
public:
    struct Action {
        enum class Style { normal, destructive, bold };
        QString title;
        Style style = Style::normal;
        bool enabled = true;
        std::function<void()> action;
    };

    explicit AlertWithProgress(KaviroUI::Theme theme, QWidget* parent = nullptr);

    std::optional<QString> title() const;
    void setTitle(const std::optional<QString>& title);
    std::optional<QString> message() const;
    void setMessage(const std::optional<QString>& message);

    /// The bar's fraction; a value outside 0…1, or not a number, is ignored.
    double progress() const;
    void setProgress(double progress);

    std::function<void()> onBackgroundTap;

    const std::vector<Action>& actions() const { return m_actions; }
    /// Every change rebuilds the buttons.
    void setActions(std::vector<Action> actions);
    void modifyActions(const std::function<void(std::vector<Action>&)>& change);

    const KaviroUI::Theme& theme() const { return m_theme; }

    /// Covers `host` with the alert and fades it in (0.2 s when animated); `completion` runs
    /// when the fade ends.
    void present(QWidget* host, bool animated, std::function<void()> completion = {});
    /// Fades the alert out, takes it off its host, then runs `completion`.
    void dismiss(bool animated, std::function<void()> completion = {});
    /// The awaitable forms: resume once the completion has run.
    Platform::Async<void> presentAsync(QWidget* host, bool animated);
    Platform::Async<void> dismissAsync(bool animated);

    /// What a tap on the background runs: `onBackgroundTap`, when set.
    void handleBackgroundTap();

    QWidget* backgroundView() const { return m_backgroundView; }
    QWidget* contentView() const { return m_contentView; }
    Platform::UIStackView* contentStackView() const { return m_contentStackView; }
    Platform::UIStackView* bodyStackView() const { return m_bodyStackView; }
    Platform::UIStackView* buttonsStackView() const { return m_buttonsStackView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    ProgressView* progressView() const { return m_progressView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    QWidget* makeActionCell(const Action& action);
    void rebuildButtons();
    void updateHairlineSpacing();
    void layoutCard();

    KaviroUI::Theme m_theme;
    std::vector<Action> m_actions;
    QWidget* m_backgroundView = nullptr;
    QWidget* m_contentView = nullptr;
    Platform::UIStackView* m_contentStackView = nullptr;
    QWidget* m_bodyStackViewContainer = nullptr;
    Platform::UIStackView* m_bodyStackView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QWidget* m_progressViewContainer = nullptr;
    ProgressView* m_progressView = nullptr;
    Platform::UIStackView* m_buttonsStackView = nullptr;
    QMetaObject::Connection m_hostGone;
};

} // namespace Utilities
