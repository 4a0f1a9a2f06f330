/*
 * Maps a key press to a reader command and works out where one step of scrolling should land. Both
 * functions keep no state and answer nullopt when there is nothing to do: no command for the key,
 * or no room left in the direction of the step.
 */
#include <zEREZed/Screens/ReaderKeys.h>

#include <algorithm>

namespace zEREZed::ReaderKeys {

std::optional<Command> command(int key, Qt::KeyboardModifiers modifiers, bool rightToLeft) {
    // The keypad flag is dropped first, so Home or an arrow on the numeric keypad passes the exact
    // comparisons below. Combinations such as Ctrl+Shift match none of them and give no command.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (held == Qt::ControlModifier) {
        if (key == Qt::Key_W || key == Qt::Key_Q) {
            return Command::closeReader;
        }
        return std::nullopt;
    }
    if (held == Qt::ShiftModifier) {
        // Shift+Space reads back, as in every reader and browser.
        return key == Qt::Key_Space ? std::optional(Command::backward) : std::nullopt;
    }
    if (held != Qt::NoModifier) {
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Right:
        return rightToLeft ? Command::backward : Command::forward;
    case Qt::Key_Left:
        return rightToLeft ? Command::forward : Command::backward;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return Command::forward;
    case Qt::Key_PageUp:
        return Command::backward;
    case Qt::Key_Home:
        return Command::start;
    case Qt::Key_End:
        return Command::end;
    case Qt::Key_Escape:
        return Command::closeMenu;
    default:
        return std::nullopt;
    }
}

std::optional<double> scrollTarget(double offset, double length, double visible, double overlap, int step) {
    // A pixel of slack: the engine reports the end of a page in fractions.
    const double last = std::max(0.0, length - visible);
    if (step > 0 && offset >= last - 1) {
        return std::nullopt;
    }
    if (step < 0 && offset <= 1) {
        return std::nullopt;
    }
    // Half the visible length is the least stride, so a large overlap cannot stall the scroll: 800
    // visible with overlap 40 moves 760, with overlap 700 it moves 400.
    const double stride = std::max(visible - overlap, visible / 2);
    return std::clamp(offset + step * stride, 0.0, last);
}

} // namespace zEREZed::ReaderKeys
