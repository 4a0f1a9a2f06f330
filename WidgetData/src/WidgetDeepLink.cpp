#include <WidgetShared/WidgetDeepLink.h>

#include <QRegularExpression>
#include <QStringList>

namespace WidgetShared::WidgetDeepLink {

namespace {

const QString kScheme = QStringLiteral("widget-deeplink");

// The components of the link's path, each percent-decoded; split before decoding so that an
// encoded "/" stays inside its component.
QStringList components(const QUrl& url) {
    const QString encoded = url.path(QUrl::FullyEncoded);
    QStringList parts;
    for (const QString& part : encoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        parts << QUrl::fromPercentEncoding(part.toUtf8());
    }
    return parts;
}

std::optional<qint64> wholeNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

QUrl url(const QString& identifier, std::optional<qint64> index) {
    QString path = QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(identifier));
    if (index) path += QLatin1Char('/') + QString::number(*index);
    // An empty authority ("//") keeps the form "widget-deeplink:///<id>".
    return QUrl(kScheme + QStringLiteral("://") + path, QUrl::StrictMode);
}

QUrl url(const ComicWidgetInfo& comic, std::optional<qint64> index) { return url(comic.identifier, index); }

std::optional<ComicIndexAndID> comicIndexAndID(const QUrl& link) {
    if (link.scheme() != kScheme) return std::nullopt;
    const QStringList parts = components(link);
    if (parts.isEmpty()) return std::nullopt;
    ComicIndexAndID result{parts.at(0), std::nullopt};
    if (parts.size() >= 2) result.index = wholeNumber(parts.at(1));
    return result;
}

std::optional<ComicIndexAndID> comicIndexAndID(const QString& linkText) {
    // A parsed URL has lost the case its scheme was written in; the text still has it.
    if (!linkText.startsWith(kScheme + QLatin1Char(':'))) return std::nullopt;
    return comicIndexAndID(QUrl(linkText, QUrl::StrictMode));
}

std::optional<QString> comicID(const QString& linkText) {
    const auto pair = comicIndexAndID(linkText);
    return pair ? std::optional<QString>(pair->id) : std::nullopt;
}

std::optional<QString> comicID(const QUrl& link) {
    const auto pair = comicIndexAndID(link);
    return pair ? std::optional<QString>(pair->id) : std::nullopt;
}

} // namespace WidgetShared::WidgetDeepLink
