/*
 * Supplies the building blocks shared by the widget looks: cover fitting, redaction, the progress
 * bar, the logo and text that suits its background. Redaction is decided in one place,
 * RedactingView, which reads the environment while drawing; the bar's fill and the logo overlay
 * both go through it. Text colour and percentages come from the helpers declared with the cover
 * loading.
 */
#include <Lumetta/Components.h>
#include <Lumetta/CoverImage.h>

#include <Platform/Views/Environment.h>

#include <cmath>

namespace Lumetta {

namespace Views = Platform::Views;
using Views::Font;

View WidgetContentModeModifier(const View& content, ContentMode mode) {
    if (mode == ContentMode::aspectFill) return content.aspectRatio(std::nullopt, Views::ContentMode::fill);
    // The darkening starts three quarters of the way across and is full at the edge, so a fitted
    // cover runs into black instead of ending in a hard line. The next gradient does the same
    // downwards.
    const View darkenRight = Views::LinearGradient(std::vector<QColor>{Qt::transparent, Qt::black}, {0.75, 0.5}, {1.0, 0.5});
    const View darkenBottom = Views::LinearGradient(std::vector<QColor>{Qt::transparent, Qt::black}, {0.5, 0.75}, {0.5, 1.0});
    const View fitted = content.aspectRatio(std::nullopt, Views::ContentMode::fit)
                            .overlay(darkenRight.ignoresSafeArea())
                            .overlay(darkenBottom.ignoresSafeArea());
    // The cover comes first: it takes the whole height (or width) it fits into, the spacers
    // only what it leaves.
    return Views::VStack({Views::HStack({fitted.layoutPriority(1), Views::Spacer()}).layoutPriority(1), Views::Spacer()});
}

View RedactingView(const View& content, const std::function<View(const View&)>& modifier) {
    return Views::EnvironmentReader([content, modifier](const Views::EnvironmentValues& env) {
        // Any redaction reason counts, not just the placeholder one.
        const bool redacted = env.redactionReasons != 0;
        // Both branches are built as arguments, so the modifier is called only when redacted and
        // an empty view stands in otherwise.
        return Views::ConditionalContent(!redacted, content, redacted ? modifier(content) : View());
    });
}

View withRedactedLogo(const View& content) {
    return RedactingView(content, [](const View& v) {
        // The logo is marked unredacted because it would otherwise inherit the redaction that
        // makes it appear.
        return v.overlay(TopRightLogo({15, 15}).unredacted(), Views::Alignment::center());
    });
}

double drawnFraction(double progress) {
    // NaN must be caught first: its comparisons are all false, so clamp would hand it back and it
    // would become a frame width. Infinity is clamped to 1.
    if (std::isnan(progress)) return 0;
    return std::clamp(progress, 0.0, 1.0);
}

View SimpleProgressBar(double progress) {
    const double fraction = drawnFraction(progress);
    return Views::GeometryReader([fraction](const Views::GeometryProxy& proxy) {
        const double w = proxy.size.width();
        const double h = proxy.size.height();
        // A radius of half the height gives fully round ends. At 200 points wide and a progress of
        // 0.35 the fill is 70 wide, laid over the track from the leading edge.
        const Views::Shape shape = Views::Shape::roundedRectangle(h * 0.5, Views::RoundedCornerStyle::continuous);
        const View fill = Views::ShapeView(shape, Views::ShapeStyle::color(Qt::white)).frame(w * fraction, h);
        return Views::ZStack(Views::Alignment::leading(), {
            Views::ShapeView(shape, Views::ShapeStyle::color(Qt::white).opacity(0.4)).frame(w, h).tag(QStringLiteral("progress.track")),
            RedactingView(fill, [](const View& v) { return v.opacity(0.2); }).tag(QStringLiteral("progress.fill")),
        });
    });
}

View TopRightLogo(QSizeF size) {
    const View logo = Views::NamedImage(QStringLiteral("logo")).resizable()
                          .aspectRatio(std::nullopt, Views::ContentMode::fit)
                          .frame(size.width(), size.height())
                          .opacity(0.8)
                          .tag(QStringLiteral("logo"));
    // One spacer pushes the logo right, the other pushes it up.
    return Views::HStack({Views::Spacer(), Views::VStack({logo, Views::Spacer()})}).padding();
}

View AdaptiveText(const QString& text, Font font, Font::Weight fontWeight, int lineLimit, const Platform::Image& backgroundImage,
                  WidgetBackground background) {
    const View line = Views::Text(text).font(font).fontWeight(fontWeight).lineLimit(lineLimit);
    // A solid background leaves the picture unexamined; otherwise its pixels are averaged on every
    // call.
    if (background == WidgetBackground::solid) return line.foregroundStyle(Views::ShapeStyle::primary());
    return line.foregroundStyle(contrastingTextColor(backgroundImage));
}

// Unlike the bar, the label is not clamped: 0.456 gives "46%" and 1.2 gives "120%". A value
// without a percentage, such as NaN, gives the dash.
QString percentLabel(double progress) {
    const auto percent = progressPercent(progress);
    return percent ? QString::number(*percent) + QLatin1Char('%') : QStringLiteral("–%");
}

} // namespace Lumetta
