#pragma once

#include <WidgetShared/ComicWidgetInfo.h>

#include <QString>
#include <QUrl>

#include <optional>

namespace WidgetShared {

/// The "widget-deeplink" links a tap on the widget opens: "widget-deeplink:///<id>" or
/// "widget-deeplink:///<id>/<index>". The identifier is one path component: every character
/// a path segment cannot hold as itself ("/", "?", "#", "%", spaces, non-ASCII letters) is
/// percent-encoded when the link is built and decoded when it is read, so any identifier
/// comes back unchanged. The host is never read; doubled slashes make no difference.
namespace WidgetDeepLink {

struct ComicIndexAndID {
    QString id;
    std::optional<qint64> index;
    bool operator==(const ComicIndexAndID&) const = default;
};

QUrl url(const QString& identifier, std::optional<qint64> index = std::nullopt);
QUrl url(const ComicWidgetInfo& comic, std::optional<qint64> index = std::nullopt);
/// The identifier and index of a link; none for another scheme (case-sensitive) or a link
/// without a non-empty component. A second component that is not a whole decimal number
/// within 64 bits (optional sign) gives no index; further components are ignored.
std::optional<ComicIndexAndID> comicIndexAndID(const QUrl& url);
std::optional<QString> comicID(const QUrl& url);
/// The same read from the link's text, where the scheme's case is still as written: a scheme
/// written in another case gives none. (A parsed `QUrl` lowers its scheme, as the URL standard
/// allows, so the `QUrl` forms accept any case.)
std::optional<ComicIndexAndID> comicIndexAndID(const QString& linkText);
std::optional<QString> comicID(const QString& linkText);

} // namespace WidgetDeepLink

} // namespace WidgetShared
