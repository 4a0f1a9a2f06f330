#pragma once

#include <zEREZed/Screens/PageCell.h>

namespace zEREZed {

/// Page views on the web engine for the page cells of the reading surface: each load's web
/// view is shown inside its cell (filling it) and tells the cell when it scrolls, and of the
/// person's drags over it and the rests after them (`Platform::Web::ScrollGestures`). A library
/// of its own (`zEREZedScreensEngine`), linked only by what shows pages on screen.
PageCell::PageViewMaker enginePageViewMaker();

} // namespace zEREZed
