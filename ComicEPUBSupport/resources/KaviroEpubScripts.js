// Page script of comic pages drawn off screen. The functions the page view calls to fix the
// viewport and measure the page are added with that view; the script is loaded with every
// page, so it must stay valid on its own.
"use strict";
