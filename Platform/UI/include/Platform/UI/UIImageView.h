#pragma once

#include <Platform/Image.h>

#include <QColor>
#include <QWidget>

#include <optional>

namespace Platform {

/// How an image is drawn: as it is, or as a template whose shape is filled with the tint
/// colour (`automatic` draws it as it is).
enum class UIImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

/// How an image fills its view.
enum class UIViewContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

/// A view that shows an image; a template image is drawn in the view's tint colour.
class UIImageView : public QWidget {
public:
    explicit UIImageView(Image image = {}, QWidget* parent = nullptr);

    const Image& image() const { return m_image; }
    void setImage(Image image);
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }
    void setRenderingMode(UIImageRenderingMode mode);
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode);

    /// The image's size in points.
    QSize sizeHint() const override;
    /// Where the image is drawn inside the view for the content mode.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image m_image;
    UIImageRenderingMode m_renderingMode = UIImageRenderingMode::automatic;
    UIViewContentMode m_contentMode = UIViewContentMode::scaleToFill;
};

/// The tint colour of a view: its own when set, else its nearest ancestor's, else the
/// system's blue. Changing it repaints the view and its subviews.
QColor tintColor(const QWidget* view);
void setTintColor(QWidget* view, std::optional<QColor> color);

} // namespace Platform
