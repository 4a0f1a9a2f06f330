/*
 * Draws a button from an optional picture and a title, in the tint colour, or in grey when
 * disabled. Changes to title or picture also renew the layout's size hint, while a new title
 * colour only repaints. The paddings in sizeHint and paintEvent belong together and must be
 * changed together.
 */
#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIImageView.h>

#include <QPainter>

namespace Platform {

UIButton::UIButton(QString title, QWidget* parent) : UIControl(parent), m_title(std::move(title)) {
    setCursor(Qt::PointingHandCursor);
}

void UIButton::setTitle(QString title) {
    m_title = std::move(title);
    updateGeometry();
    update();
}

void UIButton::setImage(Image image, bool isTemplate) {
    m_image = std::move(image);
    m_template = isTemplate;
    updateGeometry();
    update();
}

// Allows 8 at each side, 6 above and below, and 6 between picture and title when both exist. A 40
// by 16 text with a 20 by 20 picture gives 40 + 20 + 6 + 16 = 82 by 20 + 12 = 32.
QSize UIButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_title);
    const QSize picture = m_image.isNull() ? QSize() : m_image.size().toSize();
    return QSize(text.width() + picture.width() + (m_title.isEmpty() || m_image.isNull() ? 0 : 6) + 16,
                 std::max(text.height(), picture.height()) + 12);
}

void UIButton::setTitleColor(std::optional<QColor> color) {
    m_titleColor = std::move(color);
    update();
}

void UIButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = isEnabled() ? tintColor(this) : QColor(Qt::gray);
    if (isHighlighted()) {
        color.setAlphaF(0.5);
    }
    QRectF area(rect());
    if (!m_image.isNull()) {
        QRectF imageRect(QPointF(), m_image.size());
        imageRect.moveCenter(m_title.isEmpty() ? area.center()
                                               : QPointF(area.left() + 8 + imageRect.width() / 2, area.center().y()));
        QImage pixels = m_image.image();
        if (m_template) {
            QImage tinted(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            tinted.fill(Qt::transparent);
            QPainter fill(&tinted);
            fill.drawImage(0, 0, pixels);
            // SourceIn keeps the picture's alpha and replaces its colours, so a template picture
            // acts only as a stencil for the tint.
            fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
            fill.fillRect(tinted.rect(), color);
            fill.end();
            pixels = tinted;
        }
        painter.drawImage(imageRect, pixels);
        // The title is centred in what is left beside the picture.
        area.setLeft(imageRect.right());
    }
    QColor titleColor = color;
    if (isEnabled() && m_titleColor) {
        titleColor = *m_titleColor;
        if (isHighlighted()) {
            // Halves the colour's own alpha instead of setting 0.5, so a title colour at 0.8 goes
            // to 0.4 and never becomes more opaque.
            titleColor.setAlphaF(titleColor.alphaF() * 0.5);
        }
    }
    painter.setPen(titleColor);
    painter.drawText(area, Qt::AlignCenter, m_title);
}

} // namespace Platform
