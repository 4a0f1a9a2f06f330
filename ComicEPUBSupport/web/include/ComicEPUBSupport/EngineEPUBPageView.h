#pragma once

#include <ComicEPUBSupport/EPUBPageView.h>

#include <QRectF>

#include <memory>

namespace ComicEPUBSupport {

/// A comic page view drawn by the web engine, off screen. A library of its own: only what
/// renders pages links it, never the thumbnailer. Main thread.
std::shared_ptr<EPUBPageView> makeEngineEPUBPageView(QRectF frame = {});

/// Lets the EPUB page-image generator draw its pages (`ePUB` mode) with engine page views.
/// Main thread.
void installEPUBRenderingPage();

} // namespace ComicEPUBSupport
