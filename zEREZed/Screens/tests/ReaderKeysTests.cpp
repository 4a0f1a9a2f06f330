#include <zEREZed/Screens/ReaderKeys.h>

#include <gtest/gtest.h>

using zEREZed::ReaderKeys::Command;
namespace ReaderKeys = zEREZed::ReaderKeys;

namespace {

// Every key of the reader, in both directions of a book; every other key is the page's.
TEST(ReaderKeys, KeysMoveInTheBooksDirection) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Command> leftToRight;
        std::optional<Command> rightToLeft;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {Qt::Key_Right, none, Command::forward, Command::backward},
        {Qt::Key_Left, none, Command::backward, Command::forward},
        {Qt::Key_Right, Qt::KeypadModifier, Command::forward, Command::backward},
        {Qt::Key_PageDown, none, Command::forward, Command::forward},
        {Qt::Key_PageUp, none, Command::backward, Command::backward},
        {Qt::Key_Space, none, Command::forward, Command::forward},
        {Qt::Key_Space, Qt::ShiftModifier, Command::backward, Command::backward},
        {Qt::Key_Home, none, Command::start, Command::start},
        {Qt::Key_End, none, Command::end, Command::end},
        {Qt::Key_Escape, none, Command::closeMenu, Command::closeMenu},
        {Qt::Key_W, Qt::ControlModifier, Command::closeReader, Command::closeReader},
        {Qt::Key_Q, Qt::ControlModifier, Command::closeReader, Command::closeReader},
        // Left to the page or to nobody.
        {Qt::Key_Down, none, std::nullopt, std::nullopt},
        {Qt::Key_W, none, std::nullopt, std::nullopt},
        {Qt::Key_Right, Qt::ControlModifier, std::nullopt, std::nullopt},
        {Qt::Key_Right, Qt::AltModifier, std::nullopt, std::nullopt},
        {Qt::Key_C, Qt::ControlModifier, std::nullopt, std::nullopt},
        {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderKeys::command(c.key, c.modifiers, false), c.leftToRight) << "key " << c.key;
        EXPECT_EQ(ReaderKeys::command(c.key, c.modifiers, true), c.rightToLeft) << "key " << c.key;
    }
}

// A page 2000 long seen through 500, moving 480 at a time (20 covered at the bottom).
TEST(ReaderKeys, AScreenfulStopsAtTheEndsAndLeavesThePageFromThere) {
    struct Case {
        double offset;
        int step;
        std::optional<double> target;
    };
    const Case cases[] = {
        {0, +1, 480},     {480, +1, 960},    {1400, +1, 1500}, // the last screenful ends with the page
        {1500, +1, std::nullopt}, {1499.5, +1, std::nullopt},  // at the end (fractions of the engine)
        {1500, -1, 1020}, {300, -1, 0},      {0, -1, std::nullopt}, {0.5, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderKeys::scrollTarget(c.offset, 2000, 500, 20, c.step), c.target) << c.offset << " " << c.step;
    }
    // A page shorter than the view has no screenful to move: both keys leave it.
    EXPECT_EQ(ReaderKeys::scrollTarget(0, 300, 500, 20, +1), std::nullopt);
    EXPECT_EQ(ReaderKeys::scrollTarget(0, 300, 500, 20, -1), std::nullopt);
}

} // namespace
