#pragma once

#include <KaviroUI/AnimatablePathShapeLayer.h>

#include <Platform/Image.h>
#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace KaviroUI {

namespace detail {
class FadingLabel;
}

/// A compact button that shows a title, an icon, an endless "working" spinner or a circular
/// progress ring, and morphs between them in 0.2-second animations. A tap hands the button
/// and its state to `onTap`; the owner sets the next state. Every colour is the view's tint
/// colour. Main thread.
class DownloadButton : public QWidget {
public:
    /// An icon, drawn as a template in the tint colour, `padding` points shorter than the
    /// button (the whole amount, not per side).
    struct ButtonImage {
        double padding = 0;
        Platform::Image image;
    };

    struct State {
        enum class Kind { showingTitle, showingImage, undeterminedProgress, showingProgress };

        /// The title in a bordered rounded rectangle.
        static State showingTitle(QString title)
        {
            State state;
            state.title = std::move(title);
            return state;
        }
        /// The icon, in a capsule border when `showBorder`.
        static State showingImage(ButtonImage image, bool showBorder)
        {
            State state;
            state.kind = Kind::showingImage;
            state.image = std::move(image);
            state.showBorder = showBorder;
            return state;
        }
        /// A spinning capsule outline drawn to 70 %, around the icon when one is given.
        static State undeterminedProgress(std::optional<ButtonImage> image = std::nullopt)
        {
            State state;
            state.kind = Kind::undeterminedProgress;
            state.image = std::move(image);
            return state;
        }
        /// A ring filled clockwise from the top to `progress` (0 to 1), spinning when
        /// `animated`, around the icon when one is given.
        static State showingProgress(double progress, std::optional<ButtonImage> image, bool animated)
        {
            State state;
            state.kind = Kind::showingProgress;
            state.image = std::move(image);
            state.progress = progress;
            state.animated = animated;
            return state;
        }

        bool isProgressVisible() const { return kind == Kind::showingProgress; }

        Kind kind = Kind::showingTitle;
        QString title;
        std::optional<ButtonImage> image;
        bool showBorder = false;
        double progress = 0;
        bool animated = false;
    };

    using TapHandler = std::function<void(DownloadButton&, const State&)>;

    explicit DownloadButton(State state, QWidget* parent = nullptr);
    ~DownloadButton() override;

    const State& state() const { return m_state; }
    /// Stores the state and applies it inside a 0.2-second view animation, then updates the
    /// border; an equal state is applied again.
    void setState(State state);

    /// Space between the edges and the title; top 4, leading 8, bottom 4, trailing 8.
    Platform::UIEdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(Platform::UIEdgeInsets insets);
    /// The border's corner radius in the title state; 8.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    /// The border's line width; 1.
    double borderWidth() const { return m_border->lineWidth(); }
    void setBorderWidth(double width);
    /// The largest line width of the progress ring; 3.
    double progressLineWidth() const { return m_progressLineWidth; }
    void setProgressLineWidth(double width);
    /// The title's font; setting it recomputes the minimum height.
    QFont font() const;
    void setFont(const QFont& font);
    /// Enabled: opacity 1, taps reach `onTap`. Disabled: opacity 0.6, taps ignored.
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);
    void setOnTap(TapHandler handler) { m_onTap = std::move(handler); }
    /// The symbol configuration of the icon (point size, weight, scale): it sizes and weights a
    /// symbol image (`Platform::Image::isSymbolImage`) as the icon view draws it.
    void setPreferredSymbolConfiguration(std::optional<Platform::UIImageSymbolConfiguration> configuration);

    /// The title's minimum height: one line of the font.
    double minimumTitleHeight() const { return m_minimumTitleHeight; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What the button draws, for tests and owners that style it further.
    const AnimatablePathShapeLayer& border() const { return *m_border; }
    const AnimatablePathShapeLayer& progressLayer() const { return *m_progressLayer; }
    const QLabel& titleLabel() const;
    const Platform::UIImageView& iconImageView() const { return *m_iconImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    void applyState();
    void updateBorder();
    void updateProgressPath();
    void layoutSubviews();
    void didTap();
    void recalculateMinimumHeight();
    void tintColorDidChange();
    void showIcon(const std::optional<ButtonImage>& image);

    State m_state;
    Platform::UIEdgeInsets m_contentInsets{4, 8, 4, 8};
    double m_cornerRadius = 8;
    double m_progressLineWidth = 3;
    bool m_isEnabled = true;
    TapHandler m_onTap;
    double m_minimumTitleHeight = 0;
    double m_imageHeightConstant = 0;
    std::optional<QColor> m_appliedTint;
    detail::FadingLabel* m_titleLabel = nullptr;
    Platform::UIImageView* m_iconImageView = nullptr;
    std::shared_ptr<AnimatablePathShapeLayer> m_border;
    std::shared_ptr<AnimatablePathShapeLayer> m_progressLayer;
    std::shared_ptr<Platform::BoundsObservation> m_boundsObservation;
    QSize m_laidOutSize;
};

} // namespace KaviroUI
