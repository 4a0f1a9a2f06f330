#pragma once

#include <Fundrel/Coding.h>

#include <QColor>
#include <QString>

#include <optional>

// Colours in double precision, the hex colour text of the theme documents, brightness,
// light or dark, and blending. Pure; any thread.
namespace Fundrel {

/// A colour as red, green, blue and alpha in double precision, normally each in 0...1
/// (values outside that range are kept: extended-range colours).
struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    /// The components of a Qt colour; an invalid colour gives all zeros.
    static RGBAColor fromQColor(const QColor& color);
    /// The Qt colour (extended-range when a component lies outside 0...1).
    QColor toQColor() const;

    friend bool operator==(const RGBAColor&, const RGBAColor&) = default;
};

/// The colour of hex text ('#ff8800', 'FF8800', '0xff8800', ' #ff8800\n'), fully opaque.
/// White space around the text, letter case and one leading "#" are ignored; the number is
/// read up to the first character that is not a hex digit, and only its lowest 24 bits
/// count ('#F80' is 0x000F80, not a short form). No colour when the text holds no hex
/// number.
std::optional<RGBAColor> colorFromHex(const QString& hex);

/// "#" and the packed number R·65536 + G·256 + B in at least six lower-case hex digits,
/// each component times 255 cut toward zero; alpha is dropped. A component that is not a
/// finite number counts as 0. Components outside 0...1 are packed as they are (the low 32
/// bits of the result are written).
QString hexString(const RGBAColor& color);
QString hexString(const QColor& color);

/// The colour with its brightness (HSB) moved by `by`, kept within 0...1, hue, saturation
/// and alpha unchanged. A colour with a component that is not a finite number, or a change
/// that is not a number, comes back unchanged.
RGBAColor adjustBrightness(const RGBAColor& color, double by);

/// True when the colour's grey level (0.299 R + 0.587 G + 0.114 B) is above 0.5.
bool isLight(const RGBAColor& color);

/// The two colours mixed in proportion to their weights; color2 when color1's share is not
/// above 0 (weights adding up to 0 included), color1 when color2's share is not.
RGBAColor blend(const RGBAColor& color1, double intensity1, const RGBAColor& color2, double intensity2);

/// A colour stored as four numbers: "red", "green", "blue" (times 255) and "alpha" (times
/// 100). Decoding reads absent values as 0 and neither clamps nor rounds.
struct UIColorCodableWrapper {
    RGBAColor color;

    static QString codingTypeName() { return QStringLiteral("UIColorCodableWrapper"); }
    void encode(Encoder& encoder) const;
    /// The keyed form; when that fails, the archived form of a single data value. A data
    /// value holds no colour this system can read back, so that form fails with
    /// dataCorrupted "Invalid object"; a value that is not data fails with the data read's
    /// error.
    static UIColorCodableWrapper decode(const Decoder& decoder);
};

} // namespace Fundrel
