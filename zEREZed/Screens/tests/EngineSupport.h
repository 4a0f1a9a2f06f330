// What the reader's tests on the real web engine do with a page: turn the wheel over it, wait
// for it to be still, look at what it draws; and the book of coloured screens they read.
#pragma once

#include "ReadingSurfaceSupport.h"

#include <zEREZed/EngineWebView.h>

#include <QColor>
#include <QImage>
#include <QWheelEvent>

#include <cstdlib>

namespace ReadingSurface {

/// The engine's own widget, where the page's input lands.
inline QWidget* pageWidget(EngineWebView& engine) {
    return engine.view().focusProxy() ? engine.view().focusProxy() : &engine.view();
}

/// The engine view of the page the reader shows, or null while it shows none.
inline EngineWebView* shownEngine(const ContentViewController& center) {
    const auto cell = center.currentPageCell();
    return cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
}

/// Where keys and clicks land on the page the reader shows, once a person has clicked it: the
/// engine's own widget, or `window` while no page is shown.
inline QWidget* shownPageWidget(const ContentViewController& center, QWidget* window) {
    EngineWebView* view = shownEngine(center);
    return view && view->webView() ? pageWidget(*view) : window;
}

/// Waits until page `number` is the one the reader shows, loaded and laid out by the engine.
inline bool showsLaidOut(const ContentViewController& center, int number) {
    return waitUntil([&] {
        const auto cell = center.currentPageCell();
        EngineWebView* view = shownEngine(center);
        return cell && center.currentPageNumber() == number && cell->page()->pageNumber() == number &&
               cell->page()->status.value() == EPUBPageView::Status::loaded && view &&
               view->contentSize().height() > 0;
    });
}

/// `notches` of the wheel over the middle of the page: down (onwards) for a positive count;
/// along the horizontal axis, to the right for a positive count.
inline void turnWheel(EngineWebView& engine, int notches, bool horizontal = false) {
    QWidget* target = pageWidget(engine);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPoint angle = horizontal ? QPoint(-120 * notches, 0) : QPoint(0, -120 * notches);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(target, &wheel);
}

/// Waits until the engine has shown the same scroll position over three drawn frames (its own
/// animation of a wheel turn has ended); that position.
inline QPointF stillOffset(EngineWebView& engine) {
    QPointF last(-1, -1);
    int same = 0;
    waitUntil([&] {
        Platform::blockingWait(engine.view().frameDrawn());
        const QPointF now = engine.contentOffset();
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
    });
    return last;
}

/// The page as the engine draws it.
inline QImage drawnPage(EngineWebView& engine) {
    return Platform::blockingWait(engine.takeSnapshot(QRectF(QPointF(), engine.boundsSize()), std::nullopt)).image();
}

/// The colour in the middle of the page as the engine draws it.
inline QColor middleColor(EngineWebView& engine) {
    const QImage image = drawnPage(engine);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

inline bool nearColor(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

/// The colour of screen `screen` of `screensBook`.
inline QColor screenColor(int screen) { return QColor(20 * screen, 240 - 20 * screen, 120); }

/// A book of two chapters: the first `screens` blocks "s1" …, each of its own colour, most of a
/// screen tall and starting a column of its own when read sideways, with a short line of text
/// at its top; the second a line of text. `spineAttributes` go on its reading order.
inline testbooks::BookFiles screensBook(int screens, const QString& spineAttributes = {}) {
    QString blocks;
    for (int screen = 1; screen <= screens; ++screen) {
        blocks += QStringLiteral("<div id=\"s%2\" style=\"break-before: column; height: 80vh; background-color: %1\">"
                                 "<p>Screen %2 of the first chapter.</p></div>")
                      .arg(screenColor(screen).name())
                      .arg(screen);
    }
    return twoChapterBook(blocks, QStringLiteral("<p>Chapter 2 text.</p>"), spineAttributes);
}

} // namespace ReadingSurface
