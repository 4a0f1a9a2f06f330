#pragma once

#include <QLabel>
#include <QPixmap>
#include <QVariantAnimation>

namespace KaviroUI::detail {

/// A label whose text changes cross-fade: the old text fades out while the new one fades
/// in, over 0.1 seconds with ease-in-ease-out timing, on Qt's animation timer. Main thread.
class FadingLabel final : public QLabel {
public:
    static constexpr int fadeMilliseconds = 100;

    explicit FadingLabel(QWidget* parent);
    /// Sets the text; a different one fades in over the old.
    void setFadingText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_previous;
    QVariantAnimation m_fade;
};

} // namespace KaviroUI::detail
