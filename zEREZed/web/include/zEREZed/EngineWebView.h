#pragma once

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/PageWebView.h>

#include <Platform/Web/WebProfile.h>
#include <Platform/Web/WebView.h>

#include <Platform/Concurrency/Timer.h>

#include <QMenu>
#include <QPointer>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>

namespace zEREZed {

/// The page web view on the web engine (`Platform::Web`): the book's folder and the
/// configured style sheets and scripts are served through the book scheme of one profile
/// per reader (the reader's shared web-view configuration); navigations are decided by
/// `decideNavigation` with the page view's state; finished loads go to the page view. A
/// library of its own, linked only by what renders pages, never by the thumbnailer.
/// Main thread. Shown off screen at `size` (the page view's frame).
class EngineWebView final : public PageWebView {
public:
    EngineWebView(const std::shared_ptr<EPUBReader>& reader, QSize size);
    ~EngineWebView() override;

    /// A factory for `EPUBPageView::make`: every web view at `size`.
    static EPUBPageView::WebViewFactory factory(QSize size);

    /// The engine's view. Shown inside a page cell it is a child of the cell's widget and
    /// goes with it, possibly before this object (which a pending task may still hold): null
    /// from then on, and every member here does nothing (or ends with the cancellation error).
    Platform::Web::WebView* webView() const { return m_view.data(); }
    Platform::Web::WebView& view() const { return *m_view; }

    void attach(const std::shared_ptr<EPUBPageView>& pageView) override;
    /// How far into the page the view is: in a right-to-left book read sideways x counts
    /// from the page's right end leftwards, where its first column is (and so does
    /// `setContentOffset`), so that page items, moves and saved offsets read the same both ways.
    QPointF contentOffset() const override;
    void loadHTMLString(const QString& html, const QString& resourcePath) override;
    void stopLoading() override;
    void endPage() override;
    void setAlpha(double alpha) override;
    double alpha() const { return m_alpha; }
    void removeFromSuperview() override;
    /// Evaluates a script in the page. Once a document is in place, the page is watched: a
    /// page that answers nothing for the configuration's `asyncRenderingTimeoutInterval`
    /// while scripts wait on it, nor in a short grace after, is told to its page view as one
    /// that stopped answering (`EPUBPageView::webViewStoppedAnswering`). While nothing waits,
    /// the watch asks the page something of no weight, so that a page held by a script of its
    /// own is found even when the reader asks it nothing. No watch without a finite time-out.
    Platform::Async<QVariant> evaluate(QString script) override;
    /// How many scripts sent to the document shown have not ended yet.
    int scriptsUnanswered() const { return m_unanswered; }
    Platform::Async<void> fadeIn(double duration) override;
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width) override;
    Platform::Async<void> frameShown() override;
    QString urlForFile(const QString& path) const override;
    QSizeF contentSize() const override { return m_view ? m_view->contentSize() : QSizeF(); }
    QSizeF boundsSize() const override { return m_view ? QSizeF(m_view->size()) : QSizeF(); }
    void setContentOffset(QPointF offset, bool animated) override;
    /// Pages sideways (wheel notches, drags coming to rest on whole pages) in horizontal
    /// reading; else the engine scrolls freely.
    void setScrollBehaviour(bool paging, bool bounces) override;
    /// Also tells the page its direction (columns one view wide in horizontal reading, read
    /// from the right in a right-to-left book), now and in every document it loads: the
    /// page script's `setPageScrollDirection`.
    void setupScrollDirection() override;
    /// The page script keeps the text at the start of the view on screen across a reflow,
    /// down the page and sideways.
    bool keepsReadingPlace() const override;

    // The edit menu's stand-in: the desktop has no shared edit menu, so a pop-up menu at the
    // rectangle offers the actions the menu check allows (and a right click on a selection
    // shows it too).
    bool platformCanPerformAction(const QString& selector) const override;
    void showMenu(QRectF rect) override;
    void hideMenu() override;
    bool isMenuVisible() const override;
    QRectF menuFrame() const override { return m_menuFrame; }
    /// The menu shown now (null when none).
    QMenu* editMenu() const { return m_menu; }
    /// Ends the selection (what switching the user interaction off and on does to it).
    void toggleUserInteraction() override;
    void reload() override;
    void setFrameSize(QSizeF size) override;
    void addColorView(const QColor& color) override;
    void setColorViewFrame(QRectF frame) override;
    QWidget* colorView() const { return m_colorView; }

private:
    Platform::Web::NavigationPolicy decide(const Platform::Web::NavigationRequest& request);
    /// Runs the menu's action of `selector`.
    void perform(const QString& selector);
    void popUpMenu(QRectF rect);
    void showContextMenu(QPoint position);
    /// A script sent to the page, and one answered (or ended otherwise).
    void scriptSent();
    void scriptAnswered();
    /// The watch on the page's answers: its period (none without a finite, positive
    /// time-out), its (re)start and its tick.
    std::optional<std::chrono::nanoseconds> answerBound() const;
    void watchAnswers(std::chrono::nanoseconds interval);
    void checkAnswers();

    std::shared_ptr<EPUBReader> m_reader;
    QString m_bookFolder;
    std::shared_ptr<Platform::Web::WebProfile> m_profile; // outlives the view
    QPointer<Platform::Web::WebView> m_view; // owned here unless its parent widget went first
    std::weak_ptr<EPUBPageView> m_pageView;
    QUrl m_documentUrl;
    double m_alpha = 1;
    QPointer<QMenu> m_menu;
    QRectF m_menuFrame;
    QPointer<QWidget> m_colorView;
    int m_unanswered = 0; // scripts sent to the document shown that have not ended yet
    unsigned m_answers = 0; // scripts that have ended, ever
    unsigned m_answersAtWatch = 0; // … when the watch last started
    bool m_answerDoubted = false; // the last period ended with scripts waiting and no answer
    Platform::Timer m_answerWatch;
};

} // namespace zEREZed
