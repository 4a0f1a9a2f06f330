#include <zEREZed/Screens/EnginePageViews.h>

#include <zEREZed/EngineWebView.h>

#include <QPointer>
#include <QWebEnginePage>

#include <memory>
#include <utility>

namespace zEREZed {

namespace {

// Before the cell has been laid out its page is drawn at this size; it follows the cell's
// size from then on.
const QSize sizeBeforeLayout(800, 600);

} // namespace

PageCell::PageViewMaker enginePageViewMaker() {
    return [](PageCell& cell) {
        QPointer<QWidget> place = cell.pageViewHost();
        const std::weak_ptr<PageCell> weakCell = cell.shared_from_this();
        return EPUBPageView::make([place, weakCell](const std::shared_ptr<EPUBReader>& reader) {
            const QSize size = place && !place->size().isEmpty() ? place->size() : sizeBeforeLayout;
            auto webView = std::make_shared<EngineWebView>(reader, size);
            Platform::Web::WebView& view = webView->view();
            // A page drawn for a size of its own (a fixed-layout page) is fitted to the cell.
            view.setFitsViewport(true);
            if (place) {
                view.setAttribute(Qt::WA_DontShowOnScreen, false);
                view.setParent(place);
                view.setGeometry(place->rect());
                view.setOnScreen(true);
                view.show();
            }
            // The page's scroll view: its offset moves, and its content grows as the page lays
            // out, which is no scrolling (a page that lays out late would hide the bars a
            // click has just shown). A link followed within the chapter moves the page to its
            // element, the engine itself: the page's URL takes the element's fragment first.
            const auto followsLink = std::make_shared<bool>(false);
            QObject::connect(view.page(), &QWebEnginePage::urlChanged, &view,
                             [followsLink, last = std::make_shared<QUrl>()](const QUrl& url) {
                                 const QUrl before = std::exchange(*last, url);
                                 *followsLink = url.hasFragment() && !before.isEmpty() &&
                                                url.adjusted(QUrl::RemoveFragment) == before.adjusted(QUrl::RemoveFragment);
                             });
            const auto scrolled = [weakCell, followsLink] {
                if (const auto owner = weakCell.lock()) {
                    owner->webViewDidScroll(std::exchange(*followsLink, false));
                }
            };
            const auto grown = [weakCell] {
                if (const auto owner = weakCell.lock()) {
                    owner->webViewDidChangeLength();
                }
            };
            QObject::connect(view.page(), &QWebEnginePage::scrollPositionChanged, &view, scrolled);
            QObject::connect(view.page(), &QWebEnginePage::contentsSizeChanged, &view, grown);
            // The person's drags, wheel turns and touches, and the rests after them.
            Platform::Web::ScrollGestures& gestures = view.scrollGestures();
            const auto withCell = [weakCell](auto call) {
                return [weakCell, call](auto... arguments) {
                    if (const auto owner = weakCell.lock()) {
                        call(*owner, arguments...);
                    }
                };
            };
            gestures.willBeginDragging = withCell([shown = QPointer<Platform::Web::WebView>(&view), followsLink](PageCell& owner) {
                *followsLink = false; // the person's own scrolling
                if (shown) {
                    owner.webViewWillBeginDragging(shown->dragStartPosition());
                }
            });
            gestures.didEndDragging =
                withCell([](PageCell& owner, bool willDecelerate) { owner.webViewDidEndDragging(willDecelerate); });
            gestures.didEndDecelerating = withCell([](PageCell& owner) { owner.webViewDidEndDecelerating(); });
            gestures.didEndScrollingAnimation =
                withCell([](PageCell& owner) { owner.webViewDidEndScrollingAnimation(); });
            return webView;
        });
    };
}

} // namespace zEREZed
