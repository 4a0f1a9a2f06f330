#pragma once

#include <ComicEPUBSupport/PageViewport.h>

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/PageWebView.h>
#include <zEREZed/Resource.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Cancellable.h>
#include <Platform/Image.h>

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace ComicEPUBSupport {

/// The view through which comic pages of an EPUB book are laid out and captured: it wraps
/// one page web view (the content view, `zEREZed::EPUBPageView`) and renders a spine resource
/// either as a comic page (its viewport fixed at scale 1, measured at its own size, not
/// interactive) or as text (scaled for its container's width, interactive). Measurements
/// are started at the end of each render, on each status change, after each page load and
/// after each frame change; they interleave and the last to finish wins.
///
/// The view is not a widget: the content's web view is shown off screen one point larger
/// than `frame` on each side, through `resizeWebView`; the container is given as its bounds
/// size (`setSuperviewSize`). Made with `make`; everything runs on the main actor.
class EPUBPageView final : public zEREZed::EPUBReaderPageViewDelegate,
                           public std::enable_shared_from_this<EPUBPageView> {
public:
    enum class RenderingConfiguration { alwaysAsComic, alwaysAsText, automatic };
    using RenderingMode = PageRenderingMode;
    using Status = zEREZed::EPUBPageView::Status;
    /// Makes the web view of a load attempt at a size (in points).
    using WebViewMaker = std::function<std::shared_ptr<zEREZed::PageWebView>(
        const std::shared_ptr<zEREZed::EPUBReader>&, QSizeF)>;
    /// Gives a web view a new size.
    using WebViewResizer = std::function<void(zEREZed::PageWebView&, QSizeF)>;

    static std::shared_ptr<EPUBPageView> make(QRectF frame, WebViewMaker makeWebView, WebViewResizer resizeWebView);
    ~EPUBPageView() override;

    /// Renders the page; never fails: a failure shows in `pageStatus` and the size fields.
    Platform::Async<void> setup(zEREZed::ePUB::ResourcePtr resource, int pageNumber,
                                std::shared_ptr<zEREZed::EPUBReader> reader, bool animated);
    /// The content view's snapshot of `rect` (its failure passed on).
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width);
    void stopLoading();
    /// Detaches the content view and ends the status subscription; the page, the current
    /// render and the sizes stay.
    void clear();

    QRectF frame() const { return m_frame; }
    /// Sets the frame and starts a re-scale of the page.
    void setFrame(QRectF frame);
    /// The container's bounds size, none without a container.
    std::optional<QSizeF> superviewSize() const { return m_superviewSize; }
    void setSuperviewSize(std::optional<QSizeF> size) { m_superviewSize = size; }
    /// Called when a new page size asks the container for a layout.
    void setSuperviewLayoutRequest(std::function<void()> request) { m_superviewLayout = std::move(request); }
    double alpha() const { return m_alpha; }
    bool isUserInteractionEnabled() const { return m_userInteraction; }

    RenderingConfiguration renderingConfiguration = RenderingConfiguration::alwaysAsComic;
    RenderingMode renderingMode() const { return m_renderingMode; }
    std::optional<QSizeF> pageSize() const { return m_pageSize; }
    std::optional<QSizeF> pageScaledSize() const { return m_pageScaledSize; }
    std::optional<double> pageScale() const { return m_pageScale; }
    std::optional<int> pageNumber();
    Status pageStatus();
    /// The wrapped page web view (made on first use).
    const std::shared_ptr<zEREZed::EPUBPageView>& contentView();
    bool isContentViewAttached() const { return m_attached; }

    // zEREZed::EPUBReaderPageViewDelegate
    std::optional<QString> htmlContentForPage(zEREZed::EPUBPageView&, const QString& html) override;
    void pageDidLoad(zEREZed::EPUBPageView&) override;

private:
    struct CurrentRender {
        zEREZed::ePUB::ResourcePtr resource;
        int pageNumber = 0;
        std::shared_ptr<zEREZed::EPUBReader> reader;
        RenderingMode mode = RenderingMode::comic;
        bool operator==(const CurrentRender& other) const {
            return resource == other.resource && pageNumber == other.pageNumber && reader == other.reader &&
                   mode == other.mode;
        }
    };

    EPUBPageView(QRectF frame, WebViewMaker makeWebView, WebViewResizer resizeWebView);
    void setupContentViewIfNeeded();
    QSizeF contentSize() const;
    void resizeContent();
    void setAlpha(double alpha);
    Platform::Async<bool> render(zEREZed::ePUB::ResourcePtr resource, int pageNumber,
                                 std::shared_ptr<zEREZed::EPUBReader> reader, RenderingMode mode);
    Platform::Async<bool> calculatePageSize(bool result);
    void startMeasurement();
    std::optional<double> scaleWidth() const;

    QRectF m_frame;
    WebViewMaker m_makeWebView;
    WebViewResizer m_resizeWebView;
    std::shared_ptr<zEREZed::EPUBPageView> m_contentView;
    bool m_attached = false;
    std::optional<QSizeF> m_superviewSize;
    std::function<void()> m_superviewLayout;
    double m_alpha = 1;
    std::unique_ptr<QVariantAnimation> m_fade;
    bool m_userInteraction = true;
    std::optional<QSizeF> m_pageSize;
    std::optional<QSizeF> m_pageScaledSize;
    std::optional<double> m_pageScale;
    std::optional<CurrentRender> m_currentRender;
    RenderingMode m_renderingMode = RenderingMode::comic;
    std::optional<Platform::Cancellable> m_pageSizeSubscription;
};

/// The text of a rendering configuration: its case name.
QString description(EPUBPageView::RenderingConfiguration configuration);

} // namespace ComicEPUBSupport
