#pragma once

#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace zEREZed {

/// The web view in which a page view shows one page, as the page view drives it: the
/// reader web view on screen, or a fake in tests. Main thread. The web view reports each
/// finished load to its page view (`EPUBPageView::webViewDidFinish`).
class EPUBPageView;

class PageWebView : public ReaderWebView {
public:
    /// Called once by the page view that made this web view: the web view reports its
    /// finished loads to it and asks it about navigations.
    virtual void attach(const std::shared_ptr<EPUBPageView>&) {}
    /// Starts loading `html` in the place of the resource at `resourcePath` (an absolute
    /// path), so that its relative references resolve against the resource's folder.
    virtual void loadHTMLString(const QString& html, const QString& resourcePath) = 0;
    virtual void stopLoading() = 0;
    virtual void setAlpha(double alpha) = 0;
    /// Takes the web view out of the view tree.
    virtual void removeFromSuperview() = 0;
    /// Evaluates a script: its value, or its error thrown.
    virtual Platform::Async<QVariant> evaluate(QString script) = 0;
    /// Animates the alpha to 1 over `duration` seconds; ends when the animation ends (or is
    /// stopped).
    virtual Platform::Async<void> fadeIn(double duration) = 0;
    /// The pixels of `rect` after the screen has been updated, `width` pixels wide when given.
    virtual Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width) = 0;
    /// The scroll view's content size and bounds size, and moving its content offset.
    virtual QSizeF contentSize() const = 0;
    virtual QSizeF boundsSize() const = 0;
    virtual void setContentOffset(QPointF offset, bool animated) = 0;
    /// What the page's head links to for a style sheet or script file (by default the path).
    virtual QString urlForFile(const QString& path) const { return path; }
    /// Whether this is the reader's own web view (the finished-load handling needs one).
    virtual bool isReaderWebView() const { return true; }
    /// Clears the colour mode of the edit menu.
    virtual void setIsColors(bool) {}
};

/// `js(_:)`: evaluates `script` and keeps a non-empty string reply; a script error is thrown.
Platform::Async<std::optional<QString>> js(PageWebView& webView, QString script);

} // namespace zEREZed
