/*
 * Maps the reader's font and font-size choices to fixed class-name strings, with one switch for
 * each enum.
 */
#include <zEREZed/ReaderScreens.h>

namespace zEREZed {

QString pageClassName(ReaderFont font) {
    switch (font) {
    case ReaderFont::andada:
        return QStringLiteral("andada");
    case ReaderFont::lato:
        return QStringLiteral("lato");
    case ReaderFont::lora:
        return QStringLiteral("lora");
    case ReaderFont::raleway:
        return QStringLiteral("raleway");
    }
    // Reached when the value matches no listed enumerator, for example an integer cast to the
    // enum; the caller then gets a null QString.
    return {};
}

QString pageClassName(ReaderFontSize size) {
    switch (size) {
    case ReaderFontSize::xs:
        return QStringLiteral("textSizeOne");
    case ReaderFontSize::s:
        return QStringLiteral("textSizeTwo");
    case ReaderFontSize::m:
        return QStringLiteral("textSizeThree");
    case ReaderFontSize::l:
        return QStringLiteral("textSizeFour");
    case ReaderFontSize::xl:
        return QStringLiteral("textSizeFive");
    }
    return {};
}

} // namespace zEREZed
