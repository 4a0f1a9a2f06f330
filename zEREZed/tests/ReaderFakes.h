#pragma once

#include <zEREZed/EPUBReader.h>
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

} // namespace zEREZed::testbooks
