#include <Utilities/AutoFailTapGestureRecognizer.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>

#include <QEvent>
#include <QPointer>

#include <chrono>
#include <cmath>

namespace Utilities {

void AutoFailTapGestureRecognizer::handle(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        ++m_touchSequence;
    Platform::UITapGestureRecognizer::handle(event);
    // The recognizer returns to `possible` soon after recognizing: remember that this touch
    // sequence was recognized, so that its timer leaves it alone.
    if (state() == State::ended)
        m_recognizedSequence = m_touchSequence;
    if (event->type() == QEvent::MouseButtonPress)
        touchesBegan();
}

void AutoFailTapGestureRecognizer::touchesBegan() {
    if (!automaticFailureInterval)
        return;
    const double interval = *automaticFailureInterval;
    // An interval beyond what a nanosecond count holds (infinity included) never comes round.
    constexpr double longest = double(std::chrono::nanoseconds::max().count()) / 1e9;
    if (interval >= longest)
        return;
    if (interval > 0) {
        QPointer<AutoFailTapGestureRecognizer> recognizer(this);
        const quint64 sequence = m_touchSequence;
        Platform::Task<void>::on(Platform::MainActor::shared(), [recognizer, interval, sequence]() -> Platform::Async<void> {
            try {
                co_await Platform::sleep(interval);
            } catch (...) {
                co_return;
            }
            // The recognizer went with its view meanwhile: nothing is left to fail.
            if (!recognizer || recognizer->state() == State::ended || recognizer->m_recognizedSequence == sequence)
                co_return;
            recognizer->m_logger.debug(QStringLiteral("[TapDelay] Gesture failed after %f seconds"), interval);
            recognizer->setState(State::failed);
        });
        return;
    }
    if (state() == State::ended)
        return;
    setState(State::failed);
    m_logger.debug(QStringLiteral("[TapDelay] Gesture immediately failed"));
}

} // namespace Utilities
