#pragma once

#include <Fundrel/Logger.h>

#include <Platform/UI/UIGestureRecognizer.h>

#include <optional>

namespace Utilities {

/// A tap recognizer that declares itself failed a given time after a touch begins, so that
/// recognizers waiting for it to fail are not held up longer than that. Main thread only.
class AutoFailTapGestureRecognizer : public Platform::UITapGestureRecognizer {
public:
    using Platform::UITapGestureRecognizer::UITapGestureRecognizer;

    /// Seconds after which a begun touch fails the recognizer unless it was recognized by then.
    /// Absent or infinite: never. Zero, negative or not a number: at once. Read at each touch.
    std::optional<double> automaticFailureInterval;

protected:
    void handle(QEvent* event) override;

private:
    void touchesBegan();
    quint64 m_touchSequence = 0;
    quint64 m_recognizedSequence = 0;
    Fundrel::Logger m_logger{QStringLiteral("Utilities/AutoFailTapGestureRecognizer.cpp"),
                             QStringLiteral("UIShortTapGestureRecognizer")};
};

} // namespace Utilities
