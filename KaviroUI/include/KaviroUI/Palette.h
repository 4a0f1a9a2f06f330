#pragma once

#include <Fundrel/Colors.h>

#include <QList>
#include <QString>

// The module's named colours. Each is one fixed opaque sRGB colour whose channels are
// whole bytes (n/255), made once on first use (safely under concurrent first use) and
// the same object on every later use. Any thread.
namespace KaviroUI {

/// A colour of the themes: red, green, blue and alpha as doubles in 0...1.
using Color = Fundrel::RGBAColor;

/// The colour with its alpha replaced (not multiplied) by `alpha`.
constexpr Color withAlpha(Color color, double alpha)
{
    color.alpha = alpha;
    return color;
}

/// The opaque colour of a 0xRRGGBB number.
constexpr Color colorFromRGB(unsigned rgb)
{
    return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0, 1.0};
}

// The palette, in declaration order: X(name, 0xRRGGBB).
#define KAVIROUI_PALETTE(X) \
    X(appDark, 0x1E1E1E) \
    X(appGreen, 0x44DB5E) \
    X(appWhite, 0xFFFFFF) \
    X(appLightGrey, 0xCCCCCC) \
    X(appLightDark, 0x464646) \
    X(appTableBackground, 0xF0EFF4) \
    X(whiteBlue, 0xE9F0FF) \
    X(whiteBlue2, 0xEDF9FF) \
    X(midnight, 0x0F1A20) \
    X(midnight2, 0x0E212B) \
    X(midnight3, 0x1A4359) \
    X(grey1, 0xFBFBFB) \
    X(grey2, 0x6D6D6D) \
    X(grey3, 0xD3D2D2) \
    X(grey4, 0xEDEDED) \
    X(grey5, 0xF5F5F5) \
    X(grey6, 0x2B2C2D) \
    X(grey7, 0x1F2020) \
    X(grey8, 0xDBDBDB) \
    X(grey9, 0x2A2A2A) \
    X(darkGrey, 0x3F3F41) \
    X(green1, 0x80E4A7) \
    X(green2, 0x28FE14) \
    X(green3, 0x69D386) \
    X(green4, 0x7ED321) \
    X(blue1, 0x0076FF) \
    X(blue2, 0x6AB2FF) \
    X(blue3, 0x127EC6) \
    X(blue4, 0xF9FDFF) \
    X(blue5, 0x3F5F6D) \
    X(blue6, 0xB3E1F3) \
    X(blue7, 0x60C1FD) \
    X(blue8, 0xC6E8FB) \
    X(blue9, 0x39BAFF) \
    X(red1, 0xD0021B) \
    X(red2, 0xFC4D3B) \
    X(red3, 0xF44D2C) \
    X(red4, 0xFE5F55) \
    X(red5, 0xFB2C2C) \
    X(pink1, 0xFF0078) \
    X(pink2, 0xFF3A97) \
    X(pink3, 0xFF5792) \
    X(pink4, 0xF7AADF) \
    X(pink5, 0xFF00B7) \
    X(gold1, 0xFCC200) \
    X(gold2, 0xFFD033) \
    X(gold3, 0xD1B545) \
    X(gold4, 0xC1B860) \
    X(gold5, 0xFCC900) \
    X(brown1, 0xECE0C6) \
    X(brown2, 0x81796B) \
    X(orange1, 0xF5A623) \
    X(orange2, 0xFFAB49) \
    X(violet, 0x9013FE) \
    X(cobaltBackground, 0x122738) \
    X(cobaltSecondary, 0x1BA476) \
    X(cobaltCellBackground, 0x0D2C3A) \
    X(cobaltMisc, 0xD4C846) \
    X(cobaltStaticTableBackground, 0x152333) \
    X(ayuMain, 0x6A6783) \
    X(ayuBackground, 0xF9FAFA) \
    X(ayuSecondary, 0xFE6900) \
    X(ayuCellBackground, 0xBEC1C3) \
    X(ayuAccent, 0xA27ACB) \
    X(charcoal, 0x121624) \
    X(crimsonRed, 0xF02828) \
    X(darkNavy, 0x1A2D5F) \
    X(lightCrimson, 0xFF5050) \
    X(webYellow, 0xFFF064) \
    X(royalBlue, 0x3055A5) \
    X(deepCharcoal, 0x171C28) \
    X(cloudBlue, 0xE3F5FF) \
    X(steelBlue, 0x325069) \
    X(powderBlue, 0xAAD2E6) \
    X(skyBlue, 0x78B4FF) \
    X(lightSkyBlue, 0xBEE6FF) \
    X(brightSkyBlue, 0x87C3FA) \
    X(paleCloudBlue, 0xF0FAFF) \
    X(darkMaroon, 0x220907) \
    X(emberOrange, 0xFF5449) \
    X(burnishedRed, 0xBB3527) \
    X(peachFlame, 0xFF8C64) \
    X(goldenFlame, 0xFFC864) \
    X(rustRed, 0x851E16) \
    X(deepMaroon, 0x1C0706) \
    X(creamYellow, 0xFFFAE6) \
    X(oliveGreen, 0x739100) \
    X(goldenYellow, 0xFFC800) \
    X(brightOrange, 0xFFAF00) \
    X(limeGreen, 0x91CD00) \
    X(marigoldOrange, 0xF0B432) \
    X(vanillaCream, 0xFFFDF0) \
    X(deepPurple, 0x46325A) \
    X(lavenderWhite, 0xE6C8FF) \
    X(lightLavender, 0xC896FF) \
    X(brightMagenta, 0xFFB4FF) \
    X(royalPurple, 0x7846B4) \
    X(amethyst, 0x8C64C8) \
    X(darkOrchid, 0x3C2850) \
    X(darkMauve, 0x8B4A6B) \
    X(lightPink, 0xF5E6E8)

namespace Palette {

#define KAVIROUI_DECLARE_COLOR(name, rgb) const Color& name();
KAVIROUI_PALETTE(KAVIROUI_DECLARE_COLOR)
#undef KAVIROUI_DECLARE_COLOR

/// The platform's grey-scale white and black, which the themes use where they say white
/// or black (`appWhite` is a palette colour of its own).
const Color& white();
const Color& black();
/// The platform's plain colours that the dynamic theme's activity indicator takes.
const Color& gray();
const Color& clear();

struct NamedColor {
    QString name;
    Color color;
};

/// Every palette colour with its name, in declaration order.
QList<NamedColor> all();

} // namespace Palette

} // namespace KaviroUI
