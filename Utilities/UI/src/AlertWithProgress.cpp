/*
 * Draws an alert as a widget laid over a host: a dimmed background and a centred card with title,
 * message, progress bar and a column of buttons. The view tree is built once in the constructor;
 * changing the texts or the actions updates it and measures the card again. `present` puts the
 * alert into the host and fades it in, `dismiss` fades it out and takes it out of the host without
 * deleting it. The async forms wrap these two and wait for their completion. Sizes depend on the
 * host, so the card is also laid out on each resize.
 */
#include <Utilities/AlertWithProgress.h>

#include <Fundrel/CollectionHelpers.h>
#include <Fundrel/Controls.h>
#include <Fundrel/LayoutPinning.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UI/UIVisualEffectView.h>
#include <Platform/UI/UIWindowScene.h>
#include <Platform/Views/Style.h>

#include <QVBoxLayout>

#include <algorithm>

namespace Utilities {

namespace {

using Platform::UIStackView;

constexpr double cardWidth = 270;
constexpr double cardMargin = 20;
const QColor systemRed(255, 59, 48);

QWidget* makeMaterialBackground(QWidget* container) {
    auto* blur = new Platform::UIVisualEffectView(
        Platform::UIBlurEffect{Platform::UIBlurEffectStyle::systemThickMaterialLight}, container);
    Fundrel::pinEdgesToSuperview(blur);
    // Goes to the bottom of the container's children, so that the content shows in front of the
    // blur.
    blur->lower();
    return blur;
}

// The insets come in the order top, left, bottom, right, while Qt's margins start at the left.
// Adding `content` to the layout also makes it a child of `container`, which then owns it.
QVBoxLayout* insetLayout(QWidget* container, QWidget* content, int top, int left, int bottom, int right) {
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    content->show(); // counted by the layout now, not once the event loop turns
    return layout;
}

QLabel* makeLabel(Platform::Views::Font::TextStyle style) {
    auto* label = new QLabel;
    label->setFont(Platform::Views::Font::system(style).qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 204));
    label->setPalette(palette);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(label, false);
    return label;
}

/// Hands a presented alert back when its host is destroyed first: a child of the host made
/// before the alert joined it, so it goes first and takes the alert out of the host.
class HostWatch : public QObject {
public:
    HostWatch(QWidget* host, AlertWithProgress* alert) : QObject(host), m_alert(alert) {}
    ~HostWatch() override {
        // A watch stays with its host after the alert is dismissed, so one host can hold several.
        // The parent check makes a watch act only while the alert is in that same host, not after
        // it moved to another.
        if (m_alert && m_alert->parent() == parent())
            m_alert->setParent(nullptr);
    }

private:
    QPointer<AlertWithProgress> m_alert;
};

} // namespace

AlertWithProgress::AlertWithProgress(KaviroUI::Theme theme, QWidget* parent) : QWidget(parent), m_theme(std::move(theme)) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(this, false);
    buildViews();
}

void AlertWithProgress::buildViews() {
    m_backgroundView = new QWidget(this);
    Platform::setBackgroundColor(m_backgroundView, QColor(0, 0, 0, 102));
    Fundrel::pinEdgesToSuperview(m_backgroundView);
    QPointer<AlertWithProgress> self(this);
    Platform::addGestureRecognizer(m_backgroundView,
                                   new Platform::UITapGestureRecognizer([self](Platform::UIGestureRecognizer& tap) {
                                       if (self && tap.state() == Platform::UIGestureRecognizer::State::ended)
                                           self->handleBackgroundTap();
                                   }));

    m_titleLabel = makeLabel(Platform::Views::Font::TextStyle::headline);
    m_messageLabel = makeLabel(Platform::Views::Font::TextStyle::footnote);

    m_progressView = new ProgressView;
    m_progressView->setFixedHeight(4);
    // A radius of 2 is half the bar's height of 4, which makes the ends fully round.
    Fundrel::roundCorners(m_progressView, Platform::UIRectCorner::allCorners, [] { return 2.0; });
    Platform::setBackgroundColor(m_progressView, m_theme.secondaryColor().toQColor());
    m_progressView->setProgressColor(m_theme.accentColor().toQColor());
    m_progressViewContainer = new QWidget;
    insetLayout(m_progressViewContainer, m_progressView, 2, 15, 2, 15);

    m_bodyStackView = new UIStackView(UIStackView::Axis::vertical);
    m_bodyStackView->setSpacing(3);
    for (QWidget* view : {static_cast<QWidget*>(m_titleLabel), static_cast<QWidget*>(m_messageLabel), m_progressViewContainer})
        m_bodyStackView->addArrangedSubview(view);
    // Replaces the general spacing of 3 by 20 between the message and the progress bar.
    m_bodyStackView->setCustomSpacing(20, m_messageLabel);

    m_bodyStackViewContainer = new QWidget;
    makeMaterialBackground(m_bodyStackViewContainer);
    insetLayout(m_bodyStackViewContainer, m_bodyStackView, 20, 16, 20, 16);

    m_buttonsStackView = new UIStackView(UIStackView::Axis::vertical);

    m_contentStackView = new UIStackView(UIStackView::Axis::vertical);
    m_contentStackView->addArrangedSubview(m_bodyStackViewContainer);
    m_contentStackView->addArrangedSubview(m_buttonsStackView);
    m_buttonsStackView->hide(); // no actions yet: the card holds the body only

    m_contentView = new QWidget(this);
    insetLayout(m_contentView, m_contentStackView, 0, 0, 0, 0);
    Platform::layer(m_contentView).setCornerRadius(14);
    Platform::layer(m_contentView).setMasksToBounds(true);

    updateHairlineSpacing();
}

// The label is the only store of the title: no title is written as a null string, and null text is
// read as no title. The message works the same way.
std::optional<QString> AlertWithProgress::title() const {
    return m_titleLabel->text().isNull() ? std::nullopt : std::optional(m_titleLabel->text());
}

void AlertWithProgress::setTitle(const std::optional<QString>& title) {
    m_titleLabel->setText(title.value_or(QString()));
    layoutCard();
}

std::optional<QString> AlertWithProgress::message() const {
    return m_messageLabel->text().isNull() ? std::nullopt : std::optional(m_messageLabel->text());
}

void AlertWithProgress::setMessage(const std::optional<QString>& message) {
    m_messageLabel->setText(message.value_or(QString()));
    layoutCard();
}

double AlertWithProgress::progress() const {
    return double(m_progressView->progress());
}

void AlertWithProgress::setProgress(double progress) {
    // The value is narrowed to `float`, so do not compare `progress()` for equality with the
    // double that was set: 0.1 goes in as about 0.1000000015.
    m_progressView->updateProgress(float(progress));
}

void AlertWithProgress::setActions(std::vector<Action> actions) {
    m_actions = std::move(actions);
    rebuildButtons();
}

void AlertWithProgress::modifyActions(const std::function<void(std::vector<Action>&)>& change) {
    // `change` edits the stored list in place and the buttons are rebuilt once afterwards, so
    // several edits in one call cost a single rebuild.
    change(m_actions);
    rebuildButtons();
}

void AlertWithProgress::rebuildButtons() {
    // The old cells go with the vector the call hands back.
    Fundrel::removeAllArrangedSubviews(*m_buttonsStackView);
    for (const Action& action : m_actions)
        m_buttonsStackView->addArrangedSubview(makeActionCell(action));
    m_buttonsStackView->setVisible(!m_buttonsStackView->arrangedSubviews().empty());
    updateHairlineSpacing();
    layoutCard();
}

QWidget* AlertWithProgress::makeActionCell(const Action& action) {
    auto* cell = new QWidget;
    makeMaterialBackground(cell);
    auto* button = new Platform::UIButton(action.title);
    insetLayout(cell, button, 0, 0, 0, 0);
    button->raise();
    cell->setFixedHeight(44);
    button->setEnabled(action.enabled);
    Platform::setAlpha(button, action.enabled ? 1.0 : 0.6);
    switch (action.style) {
    case Action::Style::normal:
        break;
    case Action::Style::destructive:
        button->setTitleColor(systemRed);
        break;
    case Action::Style::bold: {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        break;
    }
    }
    // An action without a callback still gets its button; a tap on it then runs nothing.
    if (action.action)
        Fundrel::addAction(*button, Platform::UIControlEvents::touchUpInside, action.action);
    return cell;
}

// The separators are the gaps between the cells, one device pixel wide: at a screen scale of 2 the
// spacing is 0.5. Without a scene the scale counts as 1, so this has to run again once the alert
// is in a window.
void AlertWithProgress::updateHairlineSpacing() {
    double scale = 1;
    if (const auto scene = Platform::UIApplication::shared().sceneOf(window()))
        scale = scene->screen().scale();
    m_contentStackView->setSpacing(1 / scale);
    m_buttonsStackView->setSpacing(1 / scale);
}

void AlertWithProgress::layoutCard() {
    // The card keeps a margin of 20 on both sides: a width of 400 gives 270, 300 gives 260, and
    // anything up to 40 gives 0 instead of a negative width.
    const double width = std::min(cardWidth, std::max(0.0, this->width() - 2 * cardMargin));
    QLayout* layout = m_contentView->layout();
    // Nested layouts keep measurements made before their views were shown: measure anew.
    for (QWidget* child : m_contentView->findChildren<QWidget*>())
        if (QLayout* nested = child->layout())
            nested->invalidate();
    layout->invalidate();
    layout->activate();
    // The labels wrap, so the height depends on the width chosen above; the size hint serves only
    // a layout without that dependence.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(int(width)) : layout->sizeHint().height();
    const double clamped = std::min<double>(height, std::max(0.0, this->height() - 2 * cardMargin));
    // Centres the card: a card 200 high in an alert of 400 by 600 lies at (65, 200).
    Platform::setFrame(m_contentView, QRectF((this->width() - width) / 2, (this->height() - clamped) / 2, width, clamped));
}

void AlertWithProgress::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The card's frame is computed and not held by constraints, so it has to follow each new size
    // here.
    layoutCard();
}

void AlertWithProgress::present(QWidget* host, bool animated, std::function<void()> completion) {
    // Made transparent before it is shown, so that the alert does not flash up ahead of the fade.
    Platform::setAlpha(this, 0);
    if (parentWidget() != host) {
        // Must come before `setParent`: Qt destroys children in the order they were added, and the
        // watch has to go first.
        new HostWatch(host, this);
        setParent(host);
    }
    Platform::setTranslatesAutoresizingMaskIntoConstraints(this, false);
    const auto alert = Platform::anchors(this), view = Platform::anchors(host);
    Platform::NSLayoutConstraint::activate({alert.top().constraint(view.top()), alert.bottom().constraint(view.bottom()),
                                            alert.leading().constraint(view.leading()),
                                            alert.trailing().constraint(view.trailing())});
    // Needed after `setParent`, which hides a widget.
    show();
    raise();
    // Resolves the constraints now, because `layoutCard` reads the alert's own width and height.
    Platform::layoutIfNeeded(host);
    updateHairlineSpacing();
    layoutCard();
    QPointer<AlertWithProgress> self(this);
    // The alert may be destroyed during the fade, hence the guarded pointer. The completion does
    // not depend on it and is called either way.
    Platform::animate(
        animated ? 0.2 : 0, [self] { if (self) Platform::setAlpha(self, 1); },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void AlertWithProgress::dismiss(bool animated, std::function<void()> completion) {
    QPointer<AlertWithProgress> self(this);
    Platform::animate(
        animated ? 0.2 : 0, [self] { if (self) Platform::setAlpha(self, 0); },
        [self, completion = std::move(completion)](bool) {
            // The alert may be gone by now, or already out of its host because the host was
            // destroyed; then there is nothing to detach, but the completion still runs.
            if (self && self->parentWidget()) {
                for (const auto& constraint : Platform::constraints(self))
                    constraint->setActive(false);
                self->hide();
                // Without a parent the alert belongs to the caller, who may present it again or
                // delete it.
                self->setParent(nullptr);
            }
            if (completion)
                completion();
        });
}

// g++ 12 warns of a std::string move out of bounds when the label is moved into these two
// coroutine frames with precompiled headers; the code is sound (a known false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
Platform::Async<void> AlertWithProgress::presentAsync(QWidget* host, bool animated) {
    // The caller may be on another thread, and widgets may be touched only on the main one. The
    // alert and the host are plain pointers here, so both must outlive this switch.
    co_await Platform::MainActor::shared().enter();
    // Named first: g++ 12 mishandles a capturing lambda made inside a co_await expression.
    auto body = [this, host, animated](Platform::CheckedContinuation<void> continuation) {
        present(host, animated, [continuation] { continuation.resume(); });
    };
    co_await Platform::withCheckedContinuation<void>("present(on:animated:)", body);
}

Platform::Async<void> AlertWithProgress::dismissAsync(bool animated) {
    co_await Platform::MainActor::shared().enter();
    auto body = [this, animated](Platform::CheckedContinuation<void> continuation) {
        // The continuation is resumed from the completion, so the caller goes on after the fade,
        // with the alert already detached.
        dismiss(animated, [continuation] { continuation.resume(); });
    };
    co_await Platform::withCheckedContinuation<void>("dismiss(animated:)", body);
}

#pragma GCC diagnostic pop

void AlertWithProgress::handleBackgroundTap() {
    if (onBackgroundTap) {
        // Runs a copy, because the handler may replace `onBackgroundTap` or destroy the alert,
        // which would otherwise destroy the function while it is running.
        const auto tap = onBackgroundTap;
        tap();
    }
}

} // namespace Utilities
