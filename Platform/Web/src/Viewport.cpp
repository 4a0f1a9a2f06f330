/*
 * Finds the size a page declares in its viewport `meta` tag, by pattern search over the HTML text,
 * and works out the scale at which that size fits a view whole. A height of 0 stands for one not
 * declared, in both functions.
 */
#include <Platform/Web/Viewport.h>

#include <QRegularExpression>

#include <algorithm>

namespace Platform::Web {

namespace {

// A number given for `key` in a declaration's content ("width=1474, height=2324"); none for
// a word ("device-width") or nothing.
std::optional<double> valueOf(const QString& content, const QString& key) {
    // The key must start the content or follow a separator, so "min-width=500" gives no width. The
    // number must not run on into letters, digits, dots or dashes: "width=100px" gives none,
    // rather than 100 or a shortened 10.
    const QRegularExpression entry(QStringLiteral("(?:^|[,;\\s])%1\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)(?![0-9a-z.-])")
                                       .arg(QRegularExpression::escape(key)),
                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = entry.match(content);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double value = match.captured(1).toDouble();
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<QSizeF> declaredViewport(const QString& html) {
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("\\bname\\s*=\\s*([\"'])\\s*viewport\\s*\\1"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression content(QStringLiteral("\\bcontent\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto tags = meta.globalMatch(html);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        if (!name.match(tag).hasMatch()) {
            continue;
        }
        const auto found = content.match(tag);
        // Double-quoted content is in group 2, single-quoted in group 3; the group not used is
        // null.
        const QString text = found.captured(2).isNull() ? found.captured(3) : found.captured(2);
        const std::optional<double> width = valueOf(text, QStringLiteral("width"));
        // The first viewport tag decides: without a usable width in it, later ones are not looked
        // at.
        if (!width) {
            return std::nullopt;
        }
        return QSizeF(*width, valueOf(text, QStringLiteral("height")).value_or(0));
    }
    return std::nullopt;
}

// The smaller ratio wins, so that neither side overflows: 1474 x 2324 in a view of 737 x 1000
// gives min(0.5, 0.43) = 0.43. Without a declared height the width alone decides; a side without
// width gives 1, which also avoids dividing by zero.
double viewportScale(QSizeF declared, QSizeF view) {
    if (declared.width() <= 0 || view.width() <= 0) {
        return 1;
    }
    double scale = view.width() / declared.width();
    if (declared.height() > 0 && view.height() > 0) {
        scale = std::min(scale, view.height() / declared.height());
    }
    return scale;
}

} // namespace Platform::Web
