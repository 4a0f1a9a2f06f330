/*
 * Converts raw integers to display enums through one shared range check, giving nullopt outside
 * it.
 */
#include <zEREZed/DisplayEnums.h>

namespace zEREZed {

namespace {

template <typename Enum>
std::optional<Enum> inRange(long long rawValue, long long last) {
    // `last` is inclusive: with 2, raw 2 passes while 3 and -1 give nullopt.
    if (rawValue < 0 || rawValue > last) {
        return std::nullopt;
    }
    // The cast checks nothing, so `last` must follow the enum's values.
    return static_cast<Enum>(rawValue);
}

} // namespace

std::optional<MediaOverlayStyle> mediaOverlayStyle(long long rawValue) {
    return inRange<MediaOverlayStyle>(rawValue, 2);
}

std::optional<ScrollDirection> scrollDirection(long long rawValue) {
    return inRange<ScrollDirection>(rawValue, 3);
}

std::optional<ReaderFont> readerFont(long long rawValue) {
    return inRange<ReaderFont>(rawValue, 3);
}

std::optional<ReaderFontSize> readerFontSize(long long rawValue) {
    return inRange<ReaderFontSize>(rawValue, 4);
}

} // namespace zEREZed
