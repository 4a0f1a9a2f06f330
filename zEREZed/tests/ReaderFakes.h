#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/PageWebView.h>
#include <zEREZed/ReaderScreens.h>

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <optional>

namespace zEREZed::testbooks {

/// A content controller whose current page is a `Cell`; everything else answers nothing.
/// Tests that record more derive from it.
template <class Cell>
struct FakeCenter : zEREZed::ReaderContentViewController {
    std::shared_ptr<zEREZed::ReaderPageCell> currentPage() const override { return cell; }
    int currentPageNumber() const override { return pageNumber; }
    double pageHeight() const override { return height; }
    std::shared_ptr<zEREZed::ReaderPageIndicatorView> pageIndicatorView() const override { return nullptr; }
    std::shared_ptr<zEREZed::ReaderScrollScrubber> scrollScrubber() const override { return nullptr; }
    bool hasCollectionView() const override { return true; }
    void setCollectionViewBackgroundColor(std::optional<QColor>) override {}
    void configureNavBar() override {}
    void setScrollDirection(zEREZed::ScrollDirection) override {}
    std::shared_ptr<Cell> cell = std::make_shared<Cell>();
    int pageNumber = 1;
    double height = 0;
};

/// A page's web view as the scrubber and the lists see it: a scroll view whose offset and
/// content size the test sets; offsets set through it are kept.
struct ScrollingWebView final : zEREZed::ReaderWebView {
    QPointF contentOffset() const override { return offset; }
    QSizeF contentSize() const override { return size; }
    void setContentOffset(QPointF to, bool) override { offset = to; }
    QPointF offset;
    QSizeF size;
};

/// A page view over a `ScrollingWebView`; it records the highlights it is asked to remove
/// and answers `removed` for them.
struct ScrollingPage final : zEREZed::ReaderPageView {
    std::shared_ptr<zEREZed::ReaderWebView> webView() const override { return web; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
    Platform::Async<std::optional<QString>> removeHighlightById(QString highlightId) override {
        removedHighlights.append(highlightId);
        co_return removed;
    }
    std::shared_ptr<ScrollingWebView> web = std::make_shared<ScrollingWebView>();
    QStringList removedHighlights;
    std::optional<QString> removed = QStringLiteral("<p>page</p>");
};

/// A page cell whose page view is a `ScrollingPage`.
struct ScrollingCell final : zEREZed::ReaderPageCell {
    std::shared_ptr<zEREZed::ReaderPageView> pageView() override { return page; }
    std::shared_ptr<ScrollingPage> page = std::make_shared<ScrollingPage>();
};

/// A reader container over a `Center`, holding the reader the test gives it.
template <class Center>
struct FakeContainer final : zEREZed::ReaderContainerViewController {
    std::shared_ptr<zEREZed::EPUBReader> reader() const override { return held; }
    std::shared_ptr<zEREZed::ReaderContentViewController> centerViewController() const override { return center; }
    std::shared_ptr<zEREZed::EPUBReader> held;
    std::shared_ptr<Center> center = std::make_shared<Center>();
};

/// A content controller that records what the page views and their web views ask of the
/// reader's screen: bars, quote and highlight sharing, the note editor, action sheets.
template <class Cell>
struct RecordingCenter : FakeCenter<Cell> {
    int currentPageNumber() const override { return pageNumber; }
    std::shared_ptr<zEREZed::EPUBReader> reader() const override { return shownReader; }
    std::optional<bool> barsHidden() const override { return hidden; }
    void toggleBars() override { ++barToggles; }
    void updateBarsStatus(bool hide, bool shouldShowIndicator) override {
        barUpdates << QStringLiteral("%1,%2").arg(hide).arg(shouldShowIndicator);
    }
    void presentQuoteShare(const QString& text) override { quoteShares << text; }
    void shareHighlight(const QString& text, QRectF rect) override {
        highlightShares << text;
        highlightShareRects << rect;
    }
    void presentHighlightNote(std::shared_ptr<zEREZed::Highlight> highlight, bool isEditHighlight) override {
        notes << highlight;
        noteEdits << isEditHighlight;
    }
    void presentActionSheet(zEREZed::ReaderActionSheet sheet) override { sheets << sheet; }

    int pageNumber = 1;
    std::shared_ptr<zEREZed::EPUBReader> shownReader;
    std::optional<bool> hidden;
    int barToggles = 0;
    QStringList barUpdates;
    QStringList quoteShares;
    QStringList highlightShares;
    QList<QRectF> highlightShareRects;
    QList<std::shared_ptr<zEREZed::Highlight>> notes;
    QList<bool> noteEdits;
    QList<zEREZed::ReaderActionSheet> sheets;
};

/// A page web view with no engine: it records the scripts it is given and answers them with
/// `reply` (which may throw, as a script error does), and records the menu, the user
/// interaction, reloads and the night-mode backdrop.
struct FakePageWebView : zEREZed::PageWebView {
    QPointF contentOffset() const override { return {}; }
    void loadHTMLString(const QString& html, const QString&) override { loads << html; }
    void stopLoading() override {}
    void setAlpha(double value) override { alpha = value; }
    void removeFromSuperview() override {}
    Platform::Async<QVariant> evaluate(QString script) override {
        scripts << script;
        co_return reply ? reply(script) : QVariant();
    }
    Platform::Async<void> fadeIn(double) override { co_return; }
    Platform::Async<Platform::Image> takeSnapshot(QRectF, std::optional<double>) override {
        co_return Platform::Image();
    }
    QSizeF contentSize() const override { return content; }
    QSizeF boundsSize() const override { return bounds; }
    void setContentOffset(QPointF, bool) override {}
    bool platformCanPerformAction(const QString& selector) const override { return selector == QLatin1String("copy:"); }
    void showMenu(QRectF rect) override {
        menu << rect;
        menuShown = true;
    }
    void hideMenu() override {
        menu << QRectF();
        menuShown = false;
    }
    bool isMenuVisible() const override { return menuShown; }
    QRectF menuFrame() const override { return frameOfMenu; }
    bool menuItemsAreEmpty() const override { return emptyMenuItems; }
    void toggleUserInteraction() override { ++interactionToggles; }
    void setScrollBehaviour(bool paging, bool bounces) override { scrollBehaviour = {paging, bounces}; }
    void reload() override { ++reloads; }
    void setFrameSize(QSizeF size) override { frameSizes << size; }
    void addColorView(const QColor& color) override { colorViews << color; }
    void setColorViewFrame(QRectF frame) override { colorViewFrames << frame; }

    std::function<QVariant(const QString&)> reply;
    QStringList loads;
    QStringList scripts;
    double alpha = -1;
    QSizeF content{300, 600};
    QSizeF bounds{300, 800};
    /// Each showing (its rectangle) and hiding (the zero rectangle) of the menu, in order.
    QList<QRectF> menu;
    bool menuShown = false;
    QRectF frameOfMenu{5, 6, 7, 8};
    bool emptyMenuItems = false;
    int interactionToggles = 0;
    std::optional<std::pair<bool, bool>> scrollBehaviour;
    int reloads = 0;
    QList<QSizeF> frameSizes;
    QList<QColor> colorViews;
    QList<QRectF> colorViewFrames;
};

} // namespace zEREZed::testbooks
