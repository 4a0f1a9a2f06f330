#pragma once

#include <zEREZed/EditMenu.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Image.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace zEREZed {

class EPUBPageView;
class EPUBReader;
class Highlight;
struct HighlightReply;

/// The web view's side of the page view: who presents dictionary definitions.
class EPUBReaderWebViewDelegate {
public:
    virtual ~EPUBReaderWebViewDelegate() = default;
    virtual std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() = 0;
};

/// The web view in which a page view shows one page (`EPUBReader.WebView`), as the page view
/// drives it: the engine's on screen, or a fake in tests. Main thread. The web view reports
/// each finished load to its page view (`EPUBPageView::webViewDidFinish`).
///
/// Besides loading and scripts it carries the reader's text-selection menu: the menu check,
/// the actions (share, highlight, highlight with a note, update note, define, play), and
/// showing or hiding the menu at a rectangle. The actions return at once; their work runs in
/// a main-actor task (returned, so that a caller may await it). Made with `std::make_shared`.
class PageWebView : public ReaderWebView, public std::enable_shared_from_this<PageWebView> {
public:
    /// The reader this web view shows a page of (set once, by the page view that makes it).
    std::shared_ptr<EPUBReader> reader() const { return m_reader; }
    void setReader(std::shared_ptr<EPUBReader> reader) { m_reader = std::move(reader); }
    std::shared_ptr<EPUBReaderWebViewDelegate> readerDelegate() const { return m_readerDelegate.lock(); }
    void setReaderDelegate(const std::shared_ptr<EPUBReaderWebViewDelegate>& delegate) { m_readerDelegate = delegate; }

    // The menu's state: while `isColors` or `isShare` is set the menu offers nothing; while
    // `isShare` is set the share actions take the highlight's text. `isOneWord` gates define.
    bool isColors() const { return m_isColors; }
    bool isShare() const { return m_isShare; }
    bool isOneWord() const { return m_isOneWord; }
    void setIsShare(bool value) { m_isShare = value; }
    void setIsOneWord(bool value) { m_isOneWord = value; }

    /// Whether the menu offers the action of `selector`; the platform's own answer when the
    /// configuration does not use the reader's menu.
    bool canPerformAction(const QString& selector);
    /// The share sheet: image quote, text quote, cancel.
    void share();
    Platform::Task<void> highlight();
    Platform::Task<void> highlightWithNote();
    Platform::Task<void> updateHighlightNote();
    Platform::Task<void> define();
    Platform::Task<void> play();
    /// Shows the menu at `rect` (the zero rectangle hides it); hiding also clears `isShare`
    /// and `isColors`. `animated` is not looked at.
    virtual void setMenuVisible(bool show, bool animated, QRectF rect);
    /// Pages without bouncing in horizontal scrolling; else scrolls freely and bounces.
    virtual void setupScrollDirection();

    /// Called once by the page view that made this web view: the web view reports its
    /// finished loads to it and asks it about navigations.
    virtual void attach(const std::shared_ptr<EPUBPageView>&) {}
    /// Starts loading `html` in the place of the resource at `resourcePath` (an absolute
    /// path), so that its relative references resolve against the resource's folder.
    virtual void loadHTMLString(const QString& html, const QString& resourcePath) = 0;
    virtual void stopLoading() = 0;
    /// Gives the page up: what renders it ends, and so does every call waiting on it (a page
    /// whose script never yields answers nothing, and would keep its renderer busy for good).
    virtual void endPage() {}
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
    /// Ends once what the view shows on screen is the page as it is now, or newer (a view that
    /// draws at once has nothing to wait for).
    virtual Platform::Async<void> frameShown() { co_return; }
    /// The scroll view's content size and bounds size, and moving its content offset.
    virtual QSizeF contentSize() const = 0;
    virtual QSizeF boundsSize() const = 0;
    virtual void setContentOffset(QPointF offset, bool animated) = 0;
    /// What the page's head links to for a style sheet or script file (by default the path).
    virtual QString urlForFile(const QString& path) const { return path; }
    /// Whether the page itself shows again the text its view started with when it is laid out
    /// anew (another view size, font or text size), so that nobody else need move it.
    virtual bool keepsReadingPlace() const { return false; }
    /// Whether this is the reader's own web view (the finished-load handling needs one).
    virtual bool isReaderWebView() const { return true; }
    /// Sets the colour mode of the edit menu.
    virtual void setIsColors(bool value) { m_isColors = value; }

    // What the platform gives the reader web view; the defaults are those of a view with no
    // screen (no menu, nothing to reload).
    /// The platform's answer to the menu check of an action it knows (copy) or not.
    virtual bool platformCanPerformAction(const QString& selector) const {
        (void)selector;
        return false;
    }
    /// The shared edit menu: shown from this web view at `rect`, hidden, whether it shows, its
    /// frame, and whether it has a list of items that is empty.
    virtual void showMenu(QRectF rect) { (void)rect; }
    virtual void hideMenu() {}
    virtual bool isMenuVisible() const { return false; }
    virtual QRectF menuFrame() const { return {}; }
    virtual bool menuItemsAreEmpty() const { return false; }
    /// Switches the user interaction off and on again, which ends the selection's handles.
    virtual void toggleUserInteraction() {}
    /// The scroll view's paging and bouncing.
    virtual void setScrollBehaviour(bool paging, bool bounces) {
        (void)paging;
        (void)bounces;
    }
    /// Loads the current document again (it then reports another finished load).
    virtual void reload() {}
    /// The web view is pinned to its page view's edges: its size follows the page's frame.
    virtual void setFrameSize(QSizeF size) { (void)size; }
    /// The night-mode backdrop in the scroll view: made once with its colour, then framed.
    virtual void addColorView(const QColor& color) { (void)color; }
    virtual void setColorViewFrame(QRectF frame) { (void)frame; }
    /// The size the web view's content asks for, and the web view's frame size.
    virtual QSizeF intrinsicContentSize() const { return contentSize(); }
    virtual QSizeF frameSize() const { return boundsSize(); }

private:
    /// The highlight of a mark just made (read back out of the page's HTML); none when the
    /// page or the book gives none.
    Platform::Async<std::shared_ptr<Highlight>> markedHighlight(HighlightReply reply);
    /// The note editor on the mark a note action means (see the actions' source).
    Platform::Async<void> openNoteEditor();
    Platform::Async<void> editNote(QString highlightId);

    std::shared_ptr<EPUBReader> m_reader;
    std::weak_ptr<EPUBReaderWebViewDelegate> m_readerDelegate;
    bool m_isColors = false;
    bool m_isShare = false;
    bool m_isOneWord = false;
};

/// `js(_:)`: evaluates `script` and keeps a non-empty string reply; a script error is thrown.
Platform::Async<std::optional<QString>> js(PageWebView& webView, QString script);

} // namespace zEREZed
