/*
 * Paints a view's background from a theme colour, resolved anew at each paint, unless a plain
 * colour has been set through Platform; a change of parent clears that plain colour.
 */
#include <KaviroUI/ThemableViews.h>

#include <Platform/UI/UIView.h>

#include <QEvent>
#include <QPainter>

namespace KaviroUI {

ThemeUpdatedView::ThemeUpdatedView(std::shared_ptr<ThemeManager> themeManager)
    : m_themeManager(std::move(themeManager))
{
    setGeometry(0, 0, 0, 0);
}

void ThemeUpdatedView::setBackgroundColor(std::optional<DynamicColor> color)
{
    m_backgroundColor = std::move(color);
    update();
}

void ThemeUpdatedView::themeWasUpdated(const std::shared_ptr<DynamicTheme>&) {}

void ThemeUpdatedView::willMove(QWidget*)
{
    // A plain colour set by hand lasts until the move.
    Platform::setBackgroundColor(this, std::nullopt);
}

bool ThemeUpdatedView::event(QEvent* event)
{
    // ParentChange arrives after the move, so parentWidget() is already the new parent.
    if (event->type() == QEvent::ParentChange)
        willMove(parentWidget());
    return QWidget::event(event);
}

void ThemeUpdatedView::paintEvent(QPaintEvent*)
{
    if (!m_backgroundColor || Platform::backgroundColor(this))
        return;
    QPainter(this).fillRect(rect(), m_backgroundColor->resolvedQColor());
}

} // namespace KaviroUI
