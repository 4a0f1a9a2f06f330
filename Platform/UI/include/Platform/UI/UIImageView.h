#pragma once

#include <Platform/Image.h>
#include <Platform/UI/UIImageSymbolConfiguration.h>

#include <QColor>
#include <QWidget>

#include <optional>

namespace Platform {

/// How an image is drawn: as it is, or as a template whose shape is filled with the tint
/// colour. The image carries its own (`Image::renderingMode`).
using UIImageRenderingMode = ImageRenderingMode;

/// How an image fills its view.
enum class UIViewContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

/// A view that shows an image; a template image is drawn in the view's tint colour. The
/// view's rendering mode, when not `automatic`, overrides the image's; an image view draws an
/// `automatic` image as it is. A symbol image is sized and weighted by the preferred symbol
/// configuration.
class UIImageView : public QWidget {
public:
    explicit UIImageView(Image image = {}, QWidget* parent = nullptr);

    const Image& image() const { return m_image; }
    void setImage(Image image);
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }
    void setRenderingMode(UIImageRenderingMode mode);
    /// Whether the image is drawn as a template: by the view's mode, else by the image's.
    bool drawsAsTemplate() const;
    const std::optional<UIImageSymbolConfiguration>& preferredSymbolConfiguration() const {
        return m_symbolConfiguration;
    }
    void setPreferredSymbolConfiguration(std::optional<UIImageSymbolConfiguration> configuration);
    /// The image's size in points as drawn: a symbol image's by the symbol configuration.
    QSizeF imageSize() const;
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode);

    /// The image's size in points (`imageSize`).
    QSize sizeHint() const override;
    /// Where the image is drawn inside the view for the content mode.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image m_image;
    UIImageRenderingMode m_renderingMode = UIImageRenderingMode::automatic;
    UIViewContentMode m_contentMode = UIViewContentMode::scaleToFill;
    std::optional<UIImageSymbolConfiguration> m_symbolConfiguration;
};

/// The tint colour of a view: its own when set, else its nearest ancestor's, else the
/// system's blue. Changing it repaints the view and its subviews.
QColor tintColor(const QWidget* view);
void setTintColor(QWidget* view, std::optional<QColor> color);

} // namespace Platform
