#pragma once

#include <Platform/Image.h>
#include <Platform/UI/UIControl.h>

#include <QColor>
#include <QString>

#include <optional>

namespace Platform {

/// A button: a title and/or an image, drawn in the tint colour. A tap sends touch up inside
/// and then primary action triggered.
class UIButton : public UIControl {
public:
    explicit UIButton(QString title = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(QString title);
    const Image& image() const { return m_image; }
    /// A template image is drawn in the tint colour.
    void setImage(Image image, bool isTemplate = true);

    /// The title's colour while enabled (none: the tint colour).
    const std::optional<QColor>& titleColor() const { return m_titleColor; }
    void setTitleColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    Image m_image;
    bool m_template = true;
    std::optional<QColor> m_titleColor;
};

} // namespace Platform
