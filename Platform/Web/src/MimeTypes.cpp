/*
 * Finds a file's content type from the suffix of its name alone, without reading the file. A path
 * whose suffix is not in the table gets no type, and `SchemeHandler` then denies the request
 * before it looks for the file.
 */
#include <Platform/Web/MimeTypes.h>

#include <QFileInfo>
#include <QHash>

namespace Platform::Web {

std::optional<QByteArray> mimeTypeForPath(const QString& path) {
    // Built on the first call and kept. The keys must be in lower case, as the suffix is lowered
    // before the lookup.
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("xhtml"), "application/xhtml+xml"},
        {QStringLiteral("xht"), "application/xhtml+xml"},
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("avif"), "image/avif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("ttf"), "font/ttf"},
        {QStringLiteral("otf"), "font/otf"},
        {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("m4a"), "audio/mp4"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("opus"), "audio/ogg"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("txt"), "text/plain"},
    };
    // Only what follows the last dot counts: "Images/Cover.JPG" gives "jpg" and so image/jpeg,
    // while a name without a dot gives an empty suffix, which no key matches.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto found = types.constFind(suffix);
    if (found == types.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace Platform::Web
