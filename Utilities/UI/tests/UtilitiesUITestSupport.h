/*
 * Gives the UI tests mouse input, a way to run queued main-thread work, and pictures of bar
 * buttons with a count of the pixels near a colour. Mouse events are handled before sendMouse
 * returns, but work they queue needs runMainQueue before its effect is read.
 */
#pragma once

#include <Platform/Image.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace UtilitiesUITest {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF at) {
    // The held buttons describe the state after the event: none after a release, the left one for
    // a press or move.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

/// Runs what the main queue holds now (and what that queues in turn, a few levels deep).
inline void runMainQueue() {
    // processEvents returns once nothing is pending, so this does not wait for later timers or for
    // other threads.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

/// The picture of a bar button showing `image` in a navigation bar tinted `tint`.
inline QImage barButtonPicture(const Platform::Image& image, const QColor& tint) {
    auto root = std::make_shared<Platform::UIViewController>();
    auto navigation = Platform::UINavigationController::withRoot(root);
    Platform::UINavigationBarAppearance appearance;
    // White is far from the red and green the tests count, so the background adds nothing.
    appearance.backgroundColor = QColor(Qt::white);
    appearance.tintColor = tint;
    navigation->setStandardAppearance(appearance);
    navigation->view()->resize(320, 200);
    navigation->view()->show();
    auto item = std::make_shared<Platform::UIBarButtonItem>(QString(), Platform::UIBarButtonItem::Style::plain, [] {});
    item->setImage(image);
    root->navigationItem().setRightBarButtonItems({item});
    // Delivers posted layout requests now, so the button is laid out before it is grabbed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage picture = item->view()->grab().toImage();
    navigation->view()->hide();
    return picture;
}

/// How many opaque pixels of the picture are near `colour`.
inline int pixelsLike(const QImage& image, const QColor& colour) {
    // For a red value of 220 the tolerance accepts 181 to 255.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 200 && std::abs(c.red() - colour.red()) < 40 &&
                                                        std::abs(c.green() - colour.green()) < 40 &&
                                                        std::abs(c.blue() - colour.blue()) < 40)
                ++count;
    return count;
}

} // namespace UtilitiesUITest
