/*
 * Builds the script that paints a strip of four black or white cells in the page's corner, the
 * script that removes it, and the test that finds it in a grabbed picture. The serial picks the
 * order of the cells, and both the painting and the test read it from the same bits, so they must
 * agree on bit order and cell size. The serial also goes into the page, where it tells the current
 * script from one overtaken.
 */
#include "SnapshotMarker.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace Platform::Web::detail {

namespace {

constexpr int cellCount = 4;
// With four cells the strip is 16 by 4 view pixels.
constexpr int cellSize = 4; // view pixels: the middle of a cell stays clear of its edges

// Two black cells and two white: no plain colour, as an empty corner has, reads as a mark.
constexpr std::array<int, 6> patterns = {0b0011, 0b0101, 0b0110, 0b1001, 0b1010, 0b1100};

enum class Shade { black, white, other };

// Leaves room for colours slightly changed on their way to the screen: black needs every channel
// below 64, white every channel above 191. A mid grey, or a pure red (255, 0, 0), is neither and
// so fits no cell.
Shade shadeOf(QRgb pixel) {
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    if (high < 64) {
        return Shade::black;
    }
    if (low > 191) {
        return Shade::white;
    }
    return Shade::other;
}

} // namespace

// Serial 7 takes pattern 7 % 6 = 1, 0b0101: white, black, white, black. An order comes back after
// six snapshots.
SnapshotMarker::SnapshotMarker(quint64 serial)
    : m_cells(patterns[serial % patterns.size()]), m_serial(serial) {}

QRect SnapshotMarker::area() { return QRect(0, 0, cellCount * cellSize, cellSize); }

// The script sets its serial at once but paints later, so an earlier script still waiting finds
// another serial and gives up. Only pictures already loaded are waited for, and a failed decode is
// swallowed: neither a slow nor a broken picture holds the mark back. The strip element is kept on
// `window` and restyled when used again. At zoom 2 a cell is 2 CSS pixels, which covers 4 view
// pixels.
QString SnapshotMarker::showScript(double zoom) const {
    // Sized in view pixels whatever the page's zoom; styled so that no rule of the page
    // reaches it; on top of everything, fixed at the corner.
    const double size = cellSize / (zoom > 0 ? zoom : 1.0);
    QString cells;
    for (int cell = 0; cell < cellCount; ++cell) {
        // The highest bit is the leftmost cell: 0b0011 paints white, white, black, black.
        const bool black = (m_cells >> (cellCount - 1 - cell)) & 1;
        // The comma after the last colour adds no element to a JavaScript array, so
        // `colours.length` stays 4.
        cells += QStringLiteral("'%1',").arg(black ? QStringLiteral("#000") : QStringLiteral("#fff"));
    }
    return QStringLiteral(
               "(function () {"
               "  var serial = %1, size = %2, colours = [%3];"
               "  window.kaviroSnapshotSerial = serial;"
               "  var show = function () {"
               "    var root = document.documentElement;"
               "    if (window.kaviroSnapshotSerial !== serial || !root) { return; }"
               "    var xhtml = 'http://www.w3.org/1999/xhtml';"
               "    var strip = window.kaviroSnapshotMark;"
               "    if (!strip) {"
               "      strip = document.createElementNS(xhtml, 'div');"
               "      for (var i = 0; i < colours.length; ++i) { strip.appendChild(document.createElementNS(xhtml, 'div')); }"
               "      window.kaviroSnapshotMark = strip;"
               "    }"
               "    var common = 'all: initial !important; margin: 0 !important; padding: 0 !important;"
               "                  border: 0 !important; box-sizing: content-box !important;'"
               "               + ' height: ' + size + 'px !important;';"
               "    strip.setAttribute('style', common + ' position: fixed !important; left: 0 !important;"
               "      top: 0 !important; z-index: 2147483647 !important; display: flex !important;"
               "      pointer-events: none !important; width: ' + size * colours.length + 'px !important;');"
               "    for (var j = 0; j < colours.length; ++j) {"
               "      strip.children[j].setAttribute('style', common + ' display: block !important;"
               "        flex: none !important; width: ' + size + 'px !important; background: ' + colours[j] + ' !important;');"
               "    }"
               "    root.appendChild(strip);"
               "  };"
               "  var ready = [document.fonts ? document.fonts.ready : null];"
               "  Array.prototype.forEach.call(document.images, function (image) {"
               "    var box = image.getBoundingClientRect();"
               "    if (image.complete && image.naturalWidth > 0 && box.right > 0 && box.bottom > 0 &&"
               "        box.left < innerWidth && box.top < innerHeight) {"
               "      ready.push(image.decode().catch(function () {}));"
               "    }"
               "  });"
               "  Promise.all(ready).then(function () { requestAnimationFrame(function () { requestAnimationFrame(show); }); });"
               "})();")
        .arg(m_serial)
        .arg(size, 0, 'g', 17)
        .arg(cells);
}

// Clearing the serial matters as much as removing the strip: a script still waiting for its fonts
// or frames would otherwise paint the mark after this.
QString SnapshotMarker::hideScript() {
    return QStringLiteral("window.kaviroSnapshotSerial = undefined;"
                          "if (window.kaviroSnapshotMark) { window.kaviroSnapshotMark.remove(); }");
}

bool SnapshotMarker::isShownIn(const QImage& corner) const {
    const double ratio = corner.devicePixelRatio();
    for (int cell = 0; cell < cellCount; ++cell) {
        // `pixel` counts device pixels, the cells view pixels. At a ratio of 1.5, cell 2 is read
        // at x = (8 + 2) * 1.5 = 15 and y = 2 * 1.5 = 3.
        const QPoint middle(int((cell * cellSize + cellSize / 2) * ratio), int(cellSize / 2 * ratio));
        // An empty or too small grab counts as one without the mark.
        if (!corner.valid(middle)) {
            return false;
        }
        const bool black = (m_cells >> (cellCount - 1 - cell)) & 1;
        if (shadeOf(corner.pixel(middle)) != (black ? Shade::black : Shade::white)) {
            return false;
        }
    }
    return true;
}

} // namespace Platform::Web::detail
