/*
 * Turns page class names back into fonts and font sizes by comparing them with pageClassName() of
 * each listed value. The match is exact, and a value left out of these lists is not found.
 */
#include <zEREZed/ReaderScreens.h>

namespace zEREZed {

std::optional<ReaderFont> readerFontFromName(const QString& fontName) {
    for (ReaderFont font : {ReaderFont::andada, ReaderFont::lato, ReaderFont::lora, ReaderFont::raleway}) {
        if (pageClassName(font) == fontName) {
            return font;
        }
    }
    return std::nullopt;
}

std::optional<ReaderFontSize> readerFontSizeFromName(const QString& className) {
    for (ReaderFontSize size : {ReaderFontSize::xs, ReaderFontSize::s, ReaderFontSize::m, ReaderFontSize::l,
                                ReaderFontSize::xl}) {
        if (pageClassName(size) == className) {
            return size;
        }
    }
    return std::nullopt;
}

} // namespace zEREZed
