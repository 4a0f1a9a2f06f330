/*
 * Lays out a view tree in the widget's size, paints it through an image and passes clicks to it. A
 * new root, a new environment or a state change marks the layout dirty and requests a repaint.
 * Painting lays out afresh each time, while clicks go through currentLayout, which does so when
 * the layout is dirty or empty.
 */
#include <Platform/Views/HostingView.h>

#include <Platform/Views/ImageRenderer.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace Platform::Views {

HostingView::HostingView(View root, QWidget* parent)
    : QWidget(parent), m_root(std::move(root)), m_state(std::make_unique<ViewStateStore>()) {
    QPointer<HostingView> self(this);
    m_state->setOnChange([self] {
        if (self) {
            self->m_dirty = true;
            self->update();
        }
    });
}

// The QPointer is not yet null while the members are destroyed, so the callback is removed first.
HostingView::~HostingView() { m_state->setOnChange({}); }

void HostingView::setRootView(View root) {
    m_root = std::move(root);
    m_dirty = true;
    update();
}

void HostingView::setEnvironment(EnvironmentValues environment) {
    m_environment = std::move(environment);
    m_dirty = true;
    update();
}

void HostingView::relayout() {
    EnvironmentValues env = m_environment;
    // Set on a copy at each layout, so a move to a screen of another scale is picked up by the
    // next paint.
    env.displayScale = devicePixelRatioF();
    m_layout = Views::layout(m_root, QSizeF(size()), env, m_state.get());
    m_dirty = false;
}

const Layout& HostingView::currentLayout() {
    if (m_dirty || m_layout.root.frame.isNull()) relayout();
    return m_layout;
}

QSize HostingView::sizeHint() const {
    const QSizeF ideal = sizeThatFits(m_root, ProposedSize::unspecified(), m_environment);
    return ideal.toSize().expandedTo(QSize(1, 1));
}

void HostingView::paintEvent(QPaintEvent*) {
    relayout();
    QPainter painter(this);
    const double scale = devicePixelRatioF();
    QImage image(QSize(static_cast<int>(width() * scale), static_cast<int>(height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);
    {
        QPainter content(&image);
        content.scale(scale, scale);
        drawLayout(content, m_layout, image.size(), scale);
    }
    // Set after painting: QPainter would otherwise apply the ratio on top of content.scale. At
    // scale 2, a 100 by 20 widget gets a 200 by 40 image, drawn back at 100 by 20.
    image.setDevicePixelRatio(scale);
    painter.drawImage(0, 0, image);
}

void HostingView::mouseReleaseEvent(QMouseEvent* event) {
    if (!currentLayout().tap(event->position())) QWidget::mouseReleaseEvent(event);
}

} // namespace Platform::Views
