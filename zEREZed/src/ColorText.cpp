/*
 * Converts colours to and from "#" hexadecimal text and derives a pale highlight from a colour.
 * Text that cannot be read gives opaque black and a message on standard output, so callers cannot
 * tell it from a real black by the result.
 */
#include <zEREZed/ColorText.h>

#include <cstdio>

namespace zEREZed {

namespace {

QColor reportedBlack(const char* message) {
    std::fputs(message, stdout);
    std::fflush(stdout);
    return QColor::fromRgbF(0, 0, 0, 1);
}

} // namespace

QColor colorFromRGBA(const QString& rgba) {
    if (!rgba.startsWith(u'#')) {
        return reportedBlack("Invalid RGB string, missing '#' as prefix");
    }
    const QString digits = rgba.mid(1);
    // Scan as a hexadecimal scanner does: from the start, up to the first non-digit.
    qsizetype scanned = 0;
    // Sixteen digits are as many as the 64-bit value below can hold.
    while (scanned < digits.size() && scanned < 16 && isxdigit(digits.at(scanned).toLatin1()) &&
           digits.at(scanned).unicode() < 128) {
        ++scanned;
    }
    if (scanned == 0) {
        return reportedBlack("Scan hex error\n");
    }
    const quint64 v = digits.left(scanned).toULongLong(nullptr, 16);
    auto nibble = [&](int shift) { return float((v >> shift) & 0xF) / 15; };
    auto byte = [&](int shift) { return float((v >> shift) & 0xFF) / 255; };
    // The length of the whole text picks the layout, not the digits scanned. "#F80" gives 15/15,
    // 8/15 and 0; "#12G" still counts as three long, but is read as 0x12, giving 0, 1/15 and 2/15.
    switch (digits.size()) {
    case 3:
        return QColor::fromRgbF(nibble(8), nibble(4), nibble(0), 1);
    case 4:
        return QColor::fromRgbF(nibble(12), nibble(8), nibble(4), nibble(0));
    case 6:
        return QColor::fromRgbF(byte(16), byte(8), byte(0), 1);
    case 8:
        return QColor::fromRgbF(byte(24), byte(16), byte(8), byte(0));
    default:
        return reportedBlack(
            "Invalid RGB string, number of characters after '#' should be either 3, 4, 6 or 8");
    }
}

// Components are cut down, not rounded: 0.5 becomes 127, "7F". An invalid colour is written as
// zeros, alpha included.
QString hexString(const QColor& color, bool includeAlpha) {
    float r = 0, g = 0, b = 0, a = 0;
    if (color.isValid()) {
        color.toRgb().getRgbF(&r, &g, &b, &a);
    }
    auto component = [](float value) { return QStringLiteral("%1").arg(int(value * 255), 2, 16, QLatin1Char('0')).toUpper(); };
    QString text = u'#' + component(r) + component(g) + component(b);
    if (includeAlpha) {
        text += component(a);
    }
    return text;
}

QColor highlightColor(const QColor& color) {
    if (!color.isValid()) {
        return color;
    }
    float h = 0, s = 0, v = 0, a = 0;
    color.toHsv().getHsvF(&h, &s, &v, &a);
    // Only hue and alpha survive, so dark and light shades of one hue share a highlight.
    return QColor::fromHsvF(h, 0.3f, 1.0f, a);
}

} // namespace zEREZed
