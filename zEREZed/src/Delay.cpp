#include <zEREZed/Delay.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace zEREZed {

void delay(double seconds, std::function<void()> closure) {
    const std::chrono::nanoseconds wait(std::llround(seconds * 1e9));
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, {}));
    QObject* application = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        application,
        [milliseconds, application, closure = std::move(closure)] {
            QTimer::singleShot(milliseconds, Qt::PreciseTimer, application, closure);
        },
        Qt::QueuedConnection);
}

} // namespace zEREZed
