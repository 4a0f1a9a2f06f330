#pragma once

#include <Qt>

#include <optional>

// The desktop's keys on the reading surface: which key asks for which move, and where a move
// along a page scrolled down the screen lands. Pure functions, checked as tables.
namespace zEREZed::ReaderKeys {

/// What a key asks of the reading surface.
enum class Command {
    forward,     ///< the next screenful, past the page's end the next page
    backward,    ///< the previous screenful, before the page's start the previous page
    start,       ///< the page's start; from there the book's first page
    end,         ///< the page's end; from there the book's last page
    closeMenu,   ///< closes what is presented over the reader
    closeReader, ///< closes the reader, keeping the place
};

/// The command of `key` with `modifiers` (the keypad's flag ignored); none for every other
/// key, which the page keeps. Right and Left follow the book: in a right-to-left book Left
/// goes forward.
std::optional<Command> command(int key, Qt::KeyboardModifiers modifiers, bool rightToLeft);

/// Where a screenful `step` (+1 onwards, -1 back) from `offset` lands on a page `length` long
/// seen through `visible`, moving `visible - overlap` at a time and stopping at either end;
/// none when the page is already at that end, and the move leaves the page.
std::optional<double> scrollTarget(double offset, double length, double visible, double overlap, int step);

} // namespace zEREZed::ReaderKeys
