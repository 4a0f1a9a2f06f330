#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>
#include <zEREZed/EPUBReader.h>

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

namespace ComicPageGeneration {

/// The off-screen page view through which the EPUB generator draws spine documents (the
/// comic-side EPUB page view). The web rendering behind it lives in a library of its own,
/// loaded on first use, which installs its maker with `setEPUBRenderingPageMaker`; until
/// one is installed, rendered pages cannot be drawn. Main actor.
class EPUBRenderingPage {
public:
    enum class Status { idle, loading, loaded, failed };

    virtual ~EPUBRenderingPage() = default;

    virtual void setFrame(QRectF frame) = 0;
    /// Removes the page shown.
    virtual void clear() = 0;
    /// Lays the view out now (`setNeedsLayout` then `layoutIfNeeded`).
    virtual void layoutNow() = 0;
    /// Loads `resource` as page `pageNumber` (from 1). A page that fails to load shows in
    /// `pageStatus()`.
    virtual Platform::Async<void> setup(zEREZed::ePUB::ResourcePtr resource, qint64 pageNumber,
                                        std::shared_ptr<zEREZed::EPUBReader> reader, bool animated) = 0;
    virtual Status pageStatus() const = 0;
    /// The measured size of the loaded page, in points.
    virtual std::optional<QSizeF> pageSize() const = 0;
    /// The picture of `rect`, drawn at `width` points wide (its own width when none).
    virtual Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width) = 0;
};

using EPUBRenderingPageMaker = std::function<std::shared_ptr<EPUBRenderingPage>()>;

/// Installs (or, with an empty function, removes) the maker of rendering pages. Main actor.
void setEPUBRenderingPageMaker(EPUBRenderingPageMaker maker);
/// A new rendering page; null when no maker is installed. Main actor.
std::shared_ptr<EPUBRenderingPage> makeEPUBRenderingPage();

} // namespace ComicPageGeneration
