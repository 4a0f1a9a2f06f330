#pragma once

#include <QUrl>

namespace Platform::Web {

/// One navigation a page asks for, as the navigation policy sees it.
struct NavigationRequest {
    enum class Kind { linkActivated, typed, formSubmitted, backForward, reload, redirect, other };

    QUrl url;
    Kind kind = Kind::other;
    bool isMainFrame = true;
    /// A link the user activated: a link navigation that follows a click, tap or key press
    /// the view received since the previous navigation request. A script's `click()` or
    /// location change is not user-activated.
    bool userActivated = false;
};

enum class NavigationPolicy { cancel, allow };

} // namespace Platform::Web
