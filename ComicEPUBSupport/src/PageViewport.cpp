/*
 * Holds the text side of page measuring: it rewrites a page's viewport declaration, builds the
 * calls to the page script, parses the script's reply and derives the page size from it. The
 * functions keep no state besides the shared logger, so each result depends only on the arguments.
 * A measurement passes through them in order: scaleScript(), sizeQueryScript(), readSizeReply(),
 * then derivePageSize(). Since the measurements come from page content, they are checked on
 * reading and bounded again before they become whole sizes.
 */
#include <ComicEPUBSupport/PageViewport.h>

#include <Fundrel/GeometryRect.h>
#include <Fundrel/StringSortKey.h>

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ComicEPUBSupport {

namespace {

// Names no width or height, so it suits pages whose declaration gives no usable numbers.
const QString fixedViewport = QStringLiteral(
    R"(<meta name="viewport" content="initial-scale=1, maximum-scale=1, minimum-scale=1, user-scalable=no"/>)");

std::optional<QString> firstMatch(const QString& text, const QString& pattern) {
    const auto found = Fundrel::matches(text, pattern);
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found.first());
}

// The digits after "width" or "height" in a declaration, when both stages match.
std::optional<QString> dimensionDigits(const QString& declaration, const QString& pattern) {
    // Two stages: "width=1200, height=1600" first yields "width=1200", then "1200".
    // "width=device-width" has no digits after the word and yields none.
    const auto match = firstMatch(declaration, pattern);
    return match ? firstMatch(*match, QStringLiteral(R"(\d+)")) : std::nullopt;
}

// A part reads as a double only in full: no white space before it, nothing after it.
std::optional<double> readDouble(const QString& part) {
    const QByteArray bytes = part.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars() does not accept a leading plus, so it is skipped here. A second sign is
    // refused, or "+-5" would read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // An empty part fails, and so does "12px", where reading stops before the end. "nan" and "inf"
    // do read as doubles, so dimensions need validDimension() as well.
    if (begin == end || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// NaN fails both comparisons and infinity is not below the largest double, so one range test
// covers them. Zero is allowed.
bool validDimension(double value) {
    return value >= 0 && value < std::numeric_limits<double>::max();
}

QString quotedList(const QStringList& parts) {
    QStringList quoted;
    for (const auto& part : parts) {
        quoted << QStringLiteral("\"%1\"").arg(part);
    }
    return QStringLiteral("[%1]").arg(quoted.join(QStringLiteral(", ")));
}

} // namespace

const Platform::Logger& pageViewLogger() {
    static const Platform::Logger logger(QStringLiteral("ComicEPUBSupport"), QStringLiteral("EPUBPageView"));
    return logger;
}

QString rewriteViewport(const QString& html) {
    const auto& logger = pageViewLogger();
    const auto declaration = firstMatch(html, QStringLiteral(R"(<meta[^>]*name="viewport"[^>]*>)"));
    QString result = html;
    if (!declaration) {
        logger.debug(QStringLiteral("=== VIEWPORT INJECTION ==="));
        logger.debug(QStringLiteral("No existing viewport found, injecting: %s"), fixedViewport);
        // The search is for this exact spelling; a page without it comes back unchanged.
        return result.replace(QStringLiteral("</head>"), fixedViewport + QStringLiteral("\n</head>"));
    }
    const auto width = dimensionDigits(*declaration, QStringLiteral(R"(width[=\s]*(\d+))"));
    const auto height = dimensionDigits(*declaration, QStringLiteral(R"(height[=\s]*(\d+))"));
    // Both numbers are needed: a declaration with only a width is treated like one with neither.
    if (width && height) {
        const QString replacement = QStringLiteral(R"(<meta name="viewport" content="width=)") + *width +
                                    QStringLiteral(", height=") + *height +
                                    QStringLiteral(R"(, initial-scale=1, maximum-scale=1, minimum-scale=1, user-scalable=no"/>)");
        logger.debug(QStringLiteral("=== VIEWPORT REPLACEMENT (WITH DIMENSIONS) ==="));
        logger.debug(QStringLiteral("Original viewport: %s"), *declaration);
        logger.debug(QStringLiteral("New viewport: %s"), replacement);
        logger.debug(QStringLiteral("Preserved dimensions: %sx%s"), *width, *height);
        // The replacement goes by text, so identical copies of the first declaration change with
        // it, while a differently written second one stays.
        return result.replace(*declaration, replacement);
    }
    logger.debug(QStringLiteral("=== VIEWPORT REPLACEMENT (NO DIMENSIONS) ==="));
    logger.debug(QStringLiteral("Original viewport: %s"), *declaration);
    logger.debug(QStringLiteral("New viewport: %s"), fixedViewport);
    return result.replace(*declaration, fixedViewport);
}

QString resetScript() {
    return QStringLiteral("kaviroResetLogs();");
}

// The flag tells the script whether the page is a comic. A text page without a container gives
// "kaviroAdjustContentScale(null, false);".
QString scaleScript(std::optional<double> width, PageRenderingMode mode) {
    const QString argument = width ? Fundrel::doubleDescription(*width) : QStringLiteral("null");
    return QStringLiteral("kaviroAdjustContentScale(") + argument +
           (mode == PageRenderingMode::comic ? QStringLiteral(", true);") : QStringLiteral(", false);"));
}

// The order and the "#" separator must match readSizeReply(), which takes the parts by position,
// as in "800#1200#400#600#0.5".
QString sizeQueryScript() {
    return QStringLiteral("`${kaviroPageContentWidth}#${kaviroPageContentHeight}#${kaviroPageScaledContentWidth}#"
                          "${kaviroPageScaledContentHeight}#${kaviroPageScale}`;");
}

std::optional<PageSizeValues> readSizeReply(const std::optional<QString>& reply) {
    const auto& logger = pageViewLogger();
    logger.debug(QStringLiteral("=== SIZE CALCULATION FROM JS ==="));
    logger.debug(QStringLiteral("Values string: %s"), reply.value_or(QStringLiteral("nil")));
    const QStringList parts = reply ? reply->split(QLatin1Char('#')) : QStringList();
    std::optional<PageSizeValues> values;
    // Parts after the fifth are ignored. An empty reply splits into one empty part and so counts
    // as short.
    if (reply && parts.size() >= 5) {
        std::optional<double> read[5];
        for (int i = 0; i < 5; ++i) {
            read[i] = readDouble(parts[i]);
        }
        // All five parts must be readable, but only the first four are dimensions with a range to
        // keep; the scale is taken as read.
        if (std::all_of(std::begin(read), std::end(read), [](const auto& v) { return v.has_value(); }) &&
            std::all_of(std::begin(read), std::begin(read) + 4, [](const auto& v) { return validDimension(*v); })) {
            values = PageSizeValues{*read[0], *read[1], *read[2], *read[3], *read[4]};
        }
    }
    if (values) {
        logger.debug(QStringLiteral("✅ Calculated sizes - width: %f, height: %f, scale: %f"), values->width,
                     values->height, values->scale);
        return values;
    }
    logger.error(QStringLiteral("❌ Unable to calculate page content size"));
    logger.error(QStringLiteral("Values: %s"), reply ? quotedList(parts) : QStringLiteral("nil"));
    if (reply) {
        // A short reply has fewer than five parts, so missing ones are logged as "nil" instead of
        // being read past the end of the list.
        const auto part = [&](int i) { return i < parts.size() ? parts[i] : QStringLiteral("nil"); };
        logger.error(QStringLiteral("Raw values: width=%s, height=%s, scaledW=%s, scaledH=%s, scale=%s"), part(0),
                     part(1), part(2), part(3), part(4));
    }
    return std::nullopt;
}

double wholeNumber(double value) {
    // The largest double below 2^63; NaN counts as 0.
    constexpr double largest = 9223372036854774784.0;
    // Tested first because clamp() would let NaN through.
    if (std::isnan(value)) {
        return 0;
    }
    // 812.9 becomes 812 and -3.7 becomes -3; 1e300 is cut to the limit.
    return std::trunc(std::clamp(value, -largest, largest));
}

DerivedPageSize derivePageSize(const PageSizeValues& values, PageRenderingMode mode,
                               std::optional<QSizeF> containerSize) {
    DerivedPageSize derived;
    if (mode == PageRenderingMode::comic) {
        derived.pageSize = QSizeF(wholeNumber(values.width), wholeNumber(values.height));
    } else if (containerSize) {
        derived.pageSize = *containerSize;
    } else {
        // The height comes from the unrounded width: 501.9 gives 501 by 803, where starting from
        // 501 would give 801.
        derived.pageSize = QSizeF(wholeNumber(values.width), wholeNumber(1.6 * values.width));
    }
    // The scaled size is cut to whole numbers in both modes, while the scale keeps its fraction.
    derived.scaledSize = QSizeF(wholeNumber(values.scaledWidth), wholeNumber(values.scaledHeight));
    derived.scale = values.scale;
    return derived;
}

} // namespace ComicEPUBSupport
