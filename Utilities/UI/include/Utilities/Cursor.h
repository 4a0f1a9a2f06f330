#pragma once

namespace Utilities {

/// Hides and shows the pointer over the application. Hiding pushes a transparent cursor on
/// the application's cursor stack and showing pops it again; the pointer counts as hidden
/// exactly when that transparent cursor is the current one, so pushes and pops stay balanced.
/// Main thread only.
class Cursor {
public:
    static bool isHidden();
    static void setHidden(bool hidden);
};

} // namespace Utilities
