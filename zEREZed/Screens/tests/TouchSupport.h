// A finger on a touch screen for the reader's tests on the real web engine.
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>
#include <QtGui/private/qeventpoint_p.h>

#include <algorithm>

namespace ReadingSurface {

/// One finger on a touch screen over `surface` (the engine's own widget, which takes the
/// page's input). Its events are handed to the widget as the window system hands them, but
/// carry the finger's own times, `after` milliseconds apart: the engine then reckons the same
/// speed (and fling, or long press) however slowly a loaded machine delivers them.
class Finger {
public:
    explicit Finger(QWidget* surface) : m_surface(surface) {}

    void touch(QEvent::Type type, QPointF at, int after = 16) {
        const QEventPoint::State state = type == QEvent::TouchBegin ? QEventPoint::State::Pressed
                                         : type == QEvent::TouchEnd ? QEventPoint::State::Released
                                                                    : QEventPoint::State::Updated;
        // Placed on the widget as the window system places a touch on the widget under it.
        QEventPoint point(0, state, at, m_surface->mapToGlobal(at));
        QMutableEventPoint::setPosition(point, at);
        QTouchEvent event(type, touchScreen(), Qt::NoModifier, {point});
        m_time = type == QEvent::TouchBegin ? std::max(quint64(QDateTime::currentMSecsSinceEpoch()), m_time + after)
                                            : m_time + after;
        event.setTimestamp(m_time);
        QApplication::sendEvent(m_surface, &event);
    }

    static QPointingDevice* touchScreen() {
        static QPointingDevice* const screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
        return screen;
    }

private:
    QWidget* m_surface;
    quint64 m_time = 0;
};

} // namespace ReadingSurface
