#pragma once

#include <optional>

namespace zEREZed {

/// How the fragment being read aloud is marked on the page (stored as its integer).
enum class MediaOverlayStyle { default_ = 0, underline = 1, textColor = 2 };

/// How the reader's pages are laid out and scrolled (stored as its integer).
enum class ScrollDirection {
    vertical = 0,
    horizontal = 1,
    horizontalWithVerticalContent = 2,
    defaultVertical = 3,
};

/// Font family of the pages; the integer is the stored preference.
enum class ReaderFont { andada = 0, lato = 1, lora = 2, raleway = 3 };

/// Font size of the pages; the integer is the stored preference.
enum class ReaderFontSize { xs = 0, s = 1, m = 2, l = 3, xl = 4 };

/// The case of a raw value; absent outside 0…2.
std::optional<MediaOverlayStyle> mediaOverlayStyle(long long rawValue);
/// The case of a raw value; absent outside 0…3.
std::optional<ScrollDirection> scrollDirection(long long rawValue);
/// The case of a raw value; absent outside 0…3.
std::optional<ReaderFont> readerFont(long long rawValue);
/// The case of a raw value; absent outside 0…4.
std::optional<ReaderFontSize> readerFontSize(long long rawValue);

} // namespace zEREZed
