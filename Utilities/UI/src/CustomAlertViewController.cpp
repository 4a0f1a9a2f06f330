/*
 * Shows a modal card over a dimmed screen, with an optional header picture, a title, a message and
 * a column of buttons. The constructor builds the whole widget tree, and the setters then change
 * single parts and have the card placed again. One layout routine works out the card's size by
 * adding up its parts, so its numbers have to match the margins and spacings set during
 * construction. Header pictures load asynchronously, and a counter decides whether a finished load
 * still counts. Pressing a button runs its handler, dismisses the card and then reports the
 * dismissal.
 */
#include <Utilities/CustomAlertViewController.h>

#include <Fundrel/Controls.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/Views/ImageLoader.h>

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Utilities {

namespace {
constexpr double sideMargin = 40;
constexpr double verticalMargin = 20;
constexpr double maximumWidth = 400;
} // namespace

CustomAlertViewController::CustomAlertViewController(std::shared_ptr<KaviroUI::DynamicTheme> theme)
    : m_theme(std::move(theme)) {
    setupView();
}

// The bounds observer belongs to the root, which exists before the card does; layoutCard returns
// early for as long as there is no container.
std::unique_ptr<QWidget> CustomAlertViewController::loadView() {
    auto root = std::make_unique<QWidget>();
    // The card is placed again whenever the screen's size changes, shown or not.
    m_rootBounds = Platform::observeBounds(root.get(), [this](QWidget&) { layoutCard(); });
    return root;
}

void CustomAlertViewController::setupView() {
    setModalPresentationStyle(Platform::UIModalPresentationStyle::overFullScreen);
    setModalTransitionStyle(Platform::UIModalTransitionStyle::crossDissolve);
    QWidget* root = view();
    // Black at 178 of 255, about 70 percent, so the screen below stays faintly visible.
    Platform::setBackgroundColor(root, QColor(0, 0, 0, 178));

    m_containerView = new QWidget(root);
    Fundrel::applyDefaultShadow(m_containerView, QSizeF(0, 0));
    Platform::layer(m_containerView).setCornerRadius(20);
    Platform::setBackgroundColor(m_containerView, m_theme->staticCellBackground().resolvedQColor());
    // Clipping to the layer makes the header picture follow the rounded corners, as it reaches the
    // card's edges.
    Platform::layer(m_containerView).setMasksToBounds(true);

    m_headerImageView = new Platform::UIImageView;
    // The picture fills its frame and keeps its proportions; while the frame has another ratio
    // than the picture, the overhang is cropped.
    m_headerImageView->setContentMode(Platform::UIViewContentMode::scaleAspectFill);
    m_headerImageView->hide();

    const QColor main = m_theme->mainColor().resolvedQColor();
    m_titleLabel = new QLabel;
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSizeF(20);
    titleFont.setWeight(QFont::ExtraBold); // heavy
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_messageLabel = new QLabel;
    QFont messageFont = m_messageLabel->font();
    messageFont.setPointSizeF(16);
    m_messageLabel->setFont(messageFont);
    m_messageLabel->setAlignment(Qt::AlignJustify);
    QColor faded = main;
    // The factor multiplies the theme colour's own alpha and does not replace it: a main colour at
    // 0.5 gives a message at 0.3.
    faded.setAlphaF(main.alphaF() * 0.6);
    for (auto [label, color] : {std::pair{m_titleLabel, main}, std::pair{m_messageLabel, faded}}) {
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }

    m_contentStackView = new Platform::UIStackView(Platform::UIStackView::Axis::vertical);
    m_contentStackView->setSpacing(16);
    m_contentStackView->addArrangedSubview(m_titleLabel);
    m_contentStackView->addArrangedSubview(m_messageLabel);
    // The wider gap separates the message from the first button. layoutCard repeats this 24 and
    // the 16 above in its sum, so change them together.
    m_contentStackView->setCustomSpacing(24, m_messageLabel);

    m_contentWrapperView = new QWidget;
    auto* wrapper = new QVBoxLayout(m_contentWrapperView);
    // These margins are the 40 that layoutCard takes off the width and adds to the height.
    wrapper->setContentsMargins(20, 20, 20, 20);
    wrapper->addWidget(m_contentStackView);
    m_contentStackView->show(); // counted by the layouts now, not once the event loop turns

    m_mainStackView = new Platform::UIStackView(Platform::UIStackView::Axis::vertical);
    m_mainStackView->addArrangedSubview(m_headerImageView);
    m_mainStackView->addArrangedSubview(m_contentWrapperView);
    m_headerImageView->hide();
    auto* container = new QVBoxLayout(m_containerView);
    container->setContentsMargins(0, 0, 0, 0);
    container->addWidget(m_mainStackView);
    m_mainStackView->show();
}

QString CustomAlertViewController::title() const {
    // The label is checked because the title can be asked for before setupView has made it.
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void CustomAlertViewController::setTitle(QString title) {
    // The base class keeps its own title, so both are set and stay in step.
    UIViewController::setTitle(title);
    m_titleLabel->setText(title);
    layoutCard();
}

std::optional<QString> CustomAlertViewController::message() const {
    // A null label text reads back as no message.
    return m_messageLabel->text().isNull() ? std::nullopt : std::optional(m_messageLabel->text());
}

void CustomAlertViewController::setMessage(const std::optional<QString>& message) {
    m_messageLabel->setText(message.value_or(QString()));
    layoutCard();
}

void CustomAlertViewController::setHeaderImageURL(std::optional<QUrl> url) {
    m_headerImageURL = std::move(url);
    updateHeaderImage();
}

void CustomAlertViewController::updateHeaderImage() {
    // Each change of address gets a new number, including a change to none. If loads 1 and 2
    // overlap, the counter stands at 2 when load 1 ends, and its picture is dropped.
    const quint64 load = ++m_headerLoad;
    // The header takes its place before the picture arrives, at the ratio known so far, and is
    // hidden again if the load fails.
    m_headerImageView->setVisible(m_headerImageURL.has_value());
    layoutCard();
    if (!m_headerImageURL)
        return;
    const std::weak_ptr<UIViewController> weak = weak_from_this();
    const QUrl url = *m_headerImageURL;
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak, url, load]() -> Platform::Async<void> {
        std::optional<Platform::Image> picture;
        try {
            // A load that throws leaves the picture empty, which the check further down treats as
            // a failure.
            picture = co_await Platform::Views::ImageLoader::shared().load(url);
        } catch (...) {
        }
        // The weak pointer is locked after the wait, not before, so a slow load does not keep a
        // closed card alive.
        const auto card = std::static_pointer_cast<CustomAlertViewController>(weak.lock());
        if (!card || card->m_headerLoad != load)
            co_return;
        if (!picture) {
            card->m_headerImageView->hide();
            card->layoutCard();
            co_return;
        }
        card->m_headerImageView->setImage(*picture);
        // A picture without width has no ratio: the header keeps the one it has.
        const QSizeF size = picture->size();
        // A picture of 300 by 200 gives a ratio of about 0.667, so a card 310 wide gets a header
        // 207 high.
        if (size.width() > 0 && std::isfinite(size.height() / size.width()))
            card->m_headerImageRatio = size.height() / size.width();
        card->layoutCard();
    });
}

// Appends a button below those already there. The primary style is filled and at least 50 high;
// other styles are plain tinted text, at least 28 high.
void CustomAlertViewController::addAction(const Action& action) {
    auto* button = new Platform::UIButton(action.title);
    const QColor tint = m_theme->tintColor().resolvedQColor();
    QFont font = button->font();
    if (action.style == Action::Style::primary) {
        Platform::setBackgroundColor(button, tint);
        button->setTitleColor(m_theme->backgroundColor().resolvedQColor());
        Platform::layer(button).setCornerRadius(10);
        button->setMinimumHeight(50);
        font.setPointSizeF(17);
    } else {
        button->setTitleColor(tint);
        button->setMinimumHeight(28);
        font.setPointSizeF(13);
    }
    button->setFont(font);
    const std::weak_ptr<UIViewController> weak = weak_from_this();
    const auto handler = action.handler;
    // The order is handler, dismissal, onDismiss. The handler runs first and does not depend on
    // the card, while onDismiss is looked up after the dismissal and so sees the callback set at
    // that moment.
    Fundrel::addAction(*button, Platform::UIControlEvents::primaryActionTriggered, [weak, handler] {
        if (handler)
            handler();
        if (const auto card = weak.lock()) {
            card->dismiss(true, [weak] {
                if (const auto shown = std::static_pointer_cast<CustomAlertViewController>(weak.lock()); shown && shown->onDismiss)
                    shown->onDismiss();
            });
        }
    });
    m_contentStackView->addArrangedSubview(button);
    m_buttons.emplace_back(button);
    layoutCard();
}

// Entries that have become null are left out, so the result can be shorter than the number of
// actions added.
std::vector<Platform::UIButton*> CustomAlertViewController::buttons() const {
    std::vector<Platform::UIButton*> list;
    for (const auto& button : m_buttons)
        if (button)
            list.push_back(button);
    return list;
}

Platform::UIInterfaceOrientationMask CustomAlertViewController::supportedInterfaceOrientations() const {
    return Fundrel::isPhone() ? Platform::UIInterfaceOrientationMask::portrait : Platform::UIInterfaceOrientationMask::all;
}

// Sizes the card from its parts and centres it in the root. Anything that changes a text, a button
// or the header must call this, as the card's frame is set by hand.
void CustomAlertViewController::layoutCard() {
    QWidget* root = view();
    if (!m_containerView || !root)
        return;
    // At most 400 points wide, 40 from the sides and 20 from the top and bottom, centred.
    const double width = std::max(0.0, std::min(maximumWidth, root->width() - 2 * sideMargin));
    const int header = int(std::round(width * m_headerImageRatio));
    m_headerImageView->setFixedHeight(header);
    // Measured from the parts (the stacks' own layouts only measure views already shown):
    // margins of 20, the title, 16, the message, 24, then each button 16 apart.
    const int inner = std::max(0, int(width) - 40);
    // Starts with the wrapper's top and bottom margins. A title of 24, a message of 60 and one
    // button of 50 then make 40 + 24 + 16 + 60 + 24 + 50 = 214.
    int body = 40;
    // Parts are chosen by isHidden and not by isVisible, because before the card is on screen its
    // children are not visible even though they will be shown.
    std::vector<QWidget*> parts;
    for (QWidget* part : m_contentStackView->arrangedSubviews())
        if (!part->isHidden())
            parts.push_back(part);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        QWidget* part = parts[index];
        // Wrapping labels get the height their text needs at the inner width. Buttons take the
        // larger of hint and minimum, so a hint of 30 still counts as 50 for a primary one.
        body += part->hasHeightForWidth() ? part->heightForWidth(inner) : std::max(part->sizeHint().height(), part->minimumHeight());
        if (index + 1 < parts.size())
            body += part == m_messageLabel ? 24 : 16;
    }
    const int wanted = (m_headerImageView->isHidden() ? 0 : header) + body;
    // A root 600 high allows 560, so a card that wants 700 is held to 560.
    const double height = std::max(0.0, std::min<double>(wanted, root->height() - 2 * verticalMargin));
    Platform::setFrame(m_containerView, QRectF((root->width() - width) / 2, (root->height() - height) / 2, width, height));
    // Qt layouts cache their size hints. Dropping those of the nested layouts first makes the
    // activation below arrange everything with the new sizes at once, without waiting for the
    // event loop.
    for (QWidget* child : m_containerView->findChildren<QWidget*>())
        if (QLayout* nested = child->layout())
            nested->invalidate();
    m_containerView->layout()->activate();
}

} // namespace Utilities
