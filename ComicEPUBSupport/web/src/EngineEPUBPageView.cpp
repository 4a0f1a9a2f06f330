/*
 * Connects the engine's web view to the two interfaces that need it. makeEngineEPUBPageView gives
 * EPUBPageView one callback to create a web view and one to resize it, both using the same size
 * conversion. EngineRenderingPage wraps such a view for the page-image generator, and
 * installEPUBRenderingPage registers the maker for it, so that call has to come before pages are
 * drawn this way.
 */
#include <ComicEPUBSupport/EngineEPUBPageView.h>

#include <ComicPageGeneration/EPUBRenderingPage.h>
#include <zEREZed/EngineWebView.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ComicEPUBSupport {

namespace {

// Page sizes come from the page: whole pixels within what a widget can be, never an
// integer made from an out-of-range or non-finite double.
int widgetSide(double points) {
    constexpr double largest = 16777215; // QWIDGETSIZE_MAX
    // Positive infinity becomes the largest side. NaN and negative infinity become 1, because
    // neither compares greater than zero.
    if (!std::isfinite(points)) {
        return points > 0 ? int(largest) : 1;
    }
    // Rounds up so that a fractional edge still fits, 300.2 giving 301, and keeps zero or negative
    // sizes at one pixel.
    return int(std::clamp(std::ceil(points), 1.0, largest));
}

QSize widgetSize(QSizeF size) {
    return QSize(widgetSide(size.width()), widgetSide(size.height()));
}

// Forwards to a page view of its own, translating only the types that differ between the two
// interfaces.
class EngineRenderingPage final : public ComicPageGeneration::EPUBRenderingPage {
public:
    EngineRenderingPage() : m_view(makeEngineEPUBPageView()) {}

    void setFrame(QRectF frame) override { m_view->setFrame(frame); }
    void clear() override { m_view->clear(); }
    // The web view follows the frame at once; there is nothing else to lay out.
    void layoutNow() override {}
    Platform::Async<void> setup(zEREZed::ePUB::ResourcePtr resource, qint64 pageNumber,
                                std::shared_ptr<zEREZed::EPUBReader> reader, bool animated) override {
        // The view takes an int, so the 64-bit number is limited first; a plain cast could wrap a
        // large one into a wrong or negative page.
        const int number = int(std::clamp<qint64>(pageNumber, 0, std::numeric_limits<int>::max()));
        return m_view->setup(std::move(resource), number, std::move(reader), animated);
    }
    Status pageStatus() const override {
        switch (m_view->pageStatus()) {
        case EPUBPageView::Status::idle:
            return Status::idle;
        case EPUBPageView::Status::loading:
            return Status::loading;
        case EPUBPageView::Status::loaded:
            return Status::loaded;
        case EPUBPageView::Status::failed:
            return Status::failed;
        }
        return Status::failed;
    }
    std::optional<QSizeF> pageSize() const override { return m_view->pageSize(); }
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width) override {
        return m_view->takeSnapshot(rect, width);
    }

private:
    std::shared_ptr<EPUBPageView> m_view;
};

} // namespace

std::shared_ptr<EPUBPageView> makeEngineEPUBPageView(QRectF frame) {
    auto make = [](const std::shared_ptr<zEREZed::EPUBReader>& reader, QSizeF size) -> std::shared_ptr<zEREZed::PageWebView> {
        return std::make_shared<zEREZed::EngineWebView>(reader, widgetSize(size));
    };
    auto resize = [](zEREZed::PageWebView& webView, QSizeF size) {
        // The callback receives the base type, so a web view of another kind is left at its size.
        if (auto* engine = dynamic_cast<zEREZed::EngineWebView*>(&webView)) {
            engine->view().resize(widgetSize(size));
        }
    };
    return EPUBPageView::make(frame, make, resize);
}

void installEPUBRenderingPage() {
    ComicPageGeneration::setEPUBRenderingPageMaker([] { return std::make_shared<EngineRenderingPage>(); });
}

} // namespace ComicEPUBSupport
