#pragma once

#include <Platform/UI/UISlider.h>

#include <QColor>
#include <QImage>

namespace zEREZed {

/// The scroll scrubber's slider: the filled part of the track in the minimum track colour,
/// the rest in the maximum track colour, and a thumb image when one is given (else the
/// plain round thumb). Turned a quarter, it runs along its height. Main thread.
class ScrubberSlider final : public Platform::UISlider {
public:
    explicit ScrubberSlider(QWidget* parent = nullptr) : Platform::UISlider(parent) {}

    QColor minimumTrackTintColor() const { return m_minimumTrack; }
    void setMinimumTrackTintColor(QColor color);
    QColor maximumTrackTintColor() const { return m_maximumTrack; }
    void setMaximumTrackTintColor(QColor color);
    /// The same thumb for every state; a null image brings back the plain thumb.
    QImage thumbImage() const { return m_thumb; }
    void setThumbImage(QImage image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_minimumTrack = QColor(0, 122, 255);
    QColor m_maximumTrack = QColor(120, 120, 128, 80);
    QImage m_thumb;
};

} // namespace zEREZed
