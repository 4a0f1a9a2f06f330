/*
 * Converts colours held as double components to and from QColor, hex text and a coded form, and
 * adjusts or mixes them. RGBAColor is the common form: hex text is scanned into a 64-bit number
 * and split into bytes, and a change of brightness goes through HSB and back. The coded form is
 * written with four keys; reading tries those keys first and falls back to a single data value.
 * Components are nominally 0...1, but most functions here do not clamp them.
 */
#include <Fundrel/Colors.h>

#include <Fundrel/StringHelpers.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "detail/Numbers.h"

namespace Fundrel {

namespace {

// Working form for brightness changes. The hue is a fraction of a full turn, so red is 0 and green
// is 1/3; the brightness is the largest of the three components.
struct HSB {
    double hue;
    double saturation;
    double brightness;
};

// The hexcone model, hue in 0...1.
HSB toHSB(const RGBAColor& c)
{
    const double maximum = std::max({c.red, c.green, c.blue});
    const double minimum = std::min({c.red, c.green, c.blue});
    const double delta = maximum - minimum;
    double hue = 0;
    if (delta > 0) {
        // Exact comparison works because `maximum` is a copy of one of the components. The largest
        // one picks the third of the colour circle, and the difference of the other two gives the
        // offset in it. For (1, 0, 0.5) that is -0.5, then -0.083 after the division by 6, and
        // 0.917 once the negative hue is wrapped.
        if (maximum == c.red)
            hue = (c.green - c.blue) / delta;
        else if (maximum == c.green)
            hue = 2 + (c.blue - c.red) / delta;
        else
            hue = 4 + (c.red - c.green) / delta;
        hue /= 6;
        if (hue < 0)
            hue += 1;
    }
    // A maximum of 0, as in black, gets saturation 0 instead of a division by zero.
    return {hue, maximum > 0 ? delta / maximum : 0, maximum};
}

// Inverse of toHSB: the circle is cut into six sectors, and `f` is the position within one. Hue
// 0.917 with saturation and brightness 1 gives h = 5.5, sector 5, f = 0.5, p = 0 and q = 0.5, so
// the result is (1, 0, 0.5) again.
RGBAColor fromHSB(const HSB& hsb, double alpha)
{
    const double h = (hsb.hue - std::floor(hsb.hue)) * 6;
    // A tiny negative hue can round to exactly 1 when its floor is subtracted, which makes h = 6;
    // the modulo sends that to sector 0.
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double v = hsb.brightness;
    const double p = v * (1 - hsb.saturation);
    const double q = v * (1 - hsb.saturation * f);
    const double t = v * (1 - hsb.saturation * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p, alpha};
    case 1:
        return {q, v, p, alpha};
    case 2:
        return {p, v, t, alpha};
    case 3:
        return {p, q, v, alpha};
    case 4:
        return {t, p, v, alpha};
    default:
        return {v, p, q, alpha};
    }
}

bool isFinite(const RGBAColor& c)
{
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

// Knows upper-case digits only, so text has to be upper-cased before it gets here. Returns -1 for
// anything else.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The scanner's hex rule on upper-case text: white space skipped, an optional "0X", then
// one or more digits; a number beyond 64 bits reads as the largest 64-bit value.
std::optional<quint64> scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The prefix is skipped only when a digit follows it. In "0XG" the leading zero is itself the
    // number, and the scan stops at the X.
    if (i + 2 < text.size() && text[i] == u'0' && text[i + 1] == u'X' && hexDigit(text[i + 2]) >= 0)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    const qsizetype start = i;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        // Tested before the shift, since a value above 2^60 - 1 would lose its top bits. The flag
        // stays set while the remaining digits are consumed.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | quint64(hexDigit(text[i]));
    }
    if (i == start)
        return std::nullopt;
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

// A component times 255, cut toward zero; not a finite number counts as 0.
quint64 packedComponent(double component)
{
    return quint64(detail::truncatedToInt64(std::isfinite(component) ? component * 255 : 0));
}

// Both encode and decode use these keys, so renaming one makes data written earlier read back as 0
// for that component.
const QString redKey = QStringLiteral("red");
const QString greenKey = QStringLiteral("green");
const QString blueKey = QStringLiteral("blue");
const QString alphaKey = QStringLiteral("alpha");

} // namespace

RGBAColor RGBAColor::fromQColor(const QColor& color)
{
    // An invalid QColor gives a default-constructed RGBAColor.
    if (!color.isValid())
        return {};
    float r = 0, g = 0, b = 0, a = 0;
    color.getRgbF(&r, &g, &b, &a);
    return {double(r), double(g), double(b), double(a)};
}

QColor RGBAColor::toQColor() const
{
    // Qt makes an extended-range colour when a component lies outside 0...1.
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

std::optional<RGBAColor> colorFromHex(const QString& hex)
{
    QString text = trimmingSpacesAndNewLines(hex).toUpper();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    const std::optional<quint64> number = scanHex(text);
    if (!number)
        return std::nullopt;
    // Only the low 24 bits count. "FF112233" gives red 0x11 and drops the leading pair, "F00" is
    // 0x000F00 and so a dark green, and a number that overflowed has all bits set and reads as
    // white. Characters after the last hex digit have no effect, and alpha is 1 throughout.
    return RGBAColor{double((*number >> 16) & 0xFF) / 255.0, double((*number >> 8) & 0xFF) / 255.0,
                     double(*number & 0xFF) / 255.0, 1.0};
}

QString hexString(const RGBAColor& color)
{
    // Alpha is left out. (1, 0.5, 0) packs as 255, 127 and 0 and prints as "#ff7f00"; the width of
    // 6 keeps the leading zeros when red is small.
    const quint64 packed =
        (packedComponent(color.red) << 16) | (packedComponent(color.green) << 8) | packedComponent(color.blue);
    return QStringLiteral("#%1").arg(quint32(packed), 6, 16, QLatin1Char('0'));
}

QString hexString(const QColor& color)
{
    return hexString(RGBAColor::fromQColor(color));
}

RGBAColor adjustBrightness(const RGBAColor& color, double by)
{
    // A NaN or infinite input would spread through the HSB arithmetic, so the colour comes back
    // unchanged. An infinite `by` is fine, because the clamp below brings it to 0 or 1.
    if (!isFinite(color) || std::isnan(by))
        return color;
    HSB hsb = toHSB(color);
    const double brightness = hsb.brightness + by;
    hsb.brightness = std::min(brightness <= 0 ? 0.0 : brightness, 1.0);
    return fromHSB(hsb, color.alpha);
}

bool isLight(const RGBAColor& color)
{
    // Weighted by how bright each primary looks: pure green scores 0.587 and is light, pure red
    // scores 0.299 and is not. Alpha plays no part.
    return 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue > 0.5;
}

RGBAColor blend(const RGBAColor& color1, double intensity1, const RGBAColor& color2, double intensity2)
{
    const double total = intensity1 + intensity2;
    const double share1 = intensity1 / total;
    const double share2 = intensity2 / total;
    // Written as a negated comparison so that NaN is caught too: two zero intensities give 0/0 for
    // both shares, and color2 is returned. Intensities 1 and 3 give shares 0.25 and 0.75.
    if (!(share1 > 0))
        return color2;
    if (!(share2 > 0))
        return color1;
    const auto mix = [&](double a, double b) { return a * share1 + b * share2; };
    return {mix(color1.red, color2.red), mix(color1.green, color2.green), mix(color1.blue, color2.blue),
            mix(color1.alpha, color2.alpha)};
}

void UIColorCodableWrapper::encode(Encoder& encoder) const
{
    // Colour components are stored on a 0...255 scale but alpha on 0...100; decode divides by the
    // same factors.
    KeyedEncodingContainer container = encoder.container();
    container.encode(color.red * 255, redKey);
    container.encode(color.green * 255, greenKey);
    container.encode(color.blue * 255, blueKey);
    container.encode(color.alpha * 100, alphaKey);
}

UIColorCodableWrapper UIColorCodableWrapper::decode(const Decoder& decoder)
{
    // A DecodingError from any of these reads, even a wrong type under one key, abandons the keyed
    // form as a whole. A component without a value counts as 0, alpha included, so an empty object
    // decodes as transparent black.
    try {
        const KeyedDecodingContainer container = decoder.container();
        const double red = container.decodeIfPresent<double>(redKey).value_or(0);
        const double green = container.decodeIfPresent<double>(greenKey).value_or(0);
        const double blue = container.decodeIfPresent<double>(blueKey).value_or(0);
        const double alpha = container.decodeIfPresent<double>(alphaKey).value_or(0);
        return {RGBAColor{red / 255, green / 255, blue / 255, alpha / 100}};
    } catch (const DecodingError&) {
        // Not the keyed form: try the archived one below.
    }
    // The archived form: one data value holding a keyed archive of a platform colour
    // object. The single-value container always opens; the data read fails for a value
    // that is not data, and no archive of that kind can be read here.
    const SingleValueDecodingContainer single = decoder.singleValueContainer();
    (void)single.decode<QByteArray>();
    // Reached only when the data read succeeded, so this second form ends in an error either way.
    throw DecodingError::dataCorrupted({single.codingPath(), QStringLiteral("Invalid object"), {}});
}

} // namespace Fundrel
