#pragma once

#include <Platform/Logger.h>

#include <QSizeF>
#include <QString>

#include <optional>

namespace ComicEPUBSupport {

/// How a page is laid out: as a comic page (its own size, viewport fixed at scale 1) or as
/// text (scaled for the container's width).
enum class PageRenderingMode { comic, text };

/// The page view's logger: subsystem "ComicEPUBSupport", category "EPUBPageView".
const Platform::Logger& pageViewLogger();

/// Fixes a comic page's viewport at scale 1: the first viewport declaration is replaced by
/// one that keeps its width and height, or by the fixed declaration when it lacks either;
/// a page without one gets the fixed declaration before every "</head>". Never fails.
QString rewriteViewport(const QString& html);

/// What the page script is sent. `width` absent is a text page without a container (null).
QString resetScript();
QString scaleScript(std::optional<double> width, PageRenderingMode mode);
QString sizeQueryScript();

/// The laid-out page's measurements as the page script reports them.
struct PageSizeValues {
    double width = 0;
    double height = 0;
    double scaledWidth = 0;
    double scaledHeight = 0;
    double scale = 0;
};

/// Reads the size reply ("w#h#sw#sh#s"); none when absent, short, unreadable, or when a
/// dimension is negative or not finite (the failure is logged).
std::optional<PageSizeValues> readSizeReply(const std::optional<QString>& reply);

/// The whole number toward zero, kept within what a 64-bit integer holds (the page's sizes
/// are outside input; nothing beyond that range is ever made an integer).
double wholeNumber(double value);

struct DerivedPageSize {
    QSizeF pageSize;
    QSizeF scaledSize;
    double scale = 0;
};

/// The page size from the measurements: a comic page's content size; a text page's
/// container size, or its content width by 1.6 times that without a container.
DerivedPageSize derivePageSize(const PageSizeValues& values, PageRenderingMode mode,
                               std::optional<QSizeF> containerSize);

} // namespace ComicEPUBSupport
