#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Platform {

class UIViewController;

namespace detail {

/// Watches a controller's root view (show and hide become appearance notices) and, while the
/// view is presented over a window, that window (the view follows its size). A child of the
/// view; the controller clears `owner` before it lets the view go. Closing the window of a
/// presented view dismisses it from its presenter.
class ViewEvents : public QObject {
public:
    ViewEvents(QWidget* view, UIViewController* owner) : QObject(view), owner(owner), m_view(view) {
        view->installEventFilter(this);
    }

    /// The controller told of appearance; null once it is being destroyed.
    UIViewController* owner;

    /// Starts (or, with null, stops) following the size of `host`.
    void followSizeOf(QWidget* host);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    QPointer<QWidget> m_host;
};

} // namespace detail
} // namespace Platform
