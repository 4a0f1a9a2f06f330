/*
 * Converts between the bytes of "widget.json" and the list of comics. Decoding walks from the root
 * into each comic and hands a path such as "comics[1]" down, so that the shared failure function
 * can name the place of a fault; since that function throws, no half-filled record is returned.
 * Encoding assembles the text itself but borrows Qt's JSON writer for string quoting and number
 * formatting.
 */
#include <WidgetShared/ComicWidgetInfo.h>

#include <Platform/Error.h>
#include <Platform/Files/FileErrors.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace WidgetShared {

namespace {

// The platform's coder error codes (NSCocoaErrorDomain).
constexpr qint64 kCoderReadCorrupt = 4864;   // wrong type, corrupt data
constexpr qint64 kCoderValueNotFound = 4865; // missing key, null
constexpr qint64 kCoderInvalidValue = 4866;  // a value the format cannot hold

// Never returning is what lets callers use a value straight after its check. With code 4864, path
// "comics[1].progress" and "Expected a number", the debug text is "Expected a number at
// comics[1].progress", and the description carries it in parentheses.
[[noreturn]] void fail(qint64 code, const QString& path, const QString& what) {
    const QString description = code == kCoderValueNotFound
        ? QStringLiteral("The data couldn't be read because it is missing.")
        : code == kCoderInvalidValue ? QStringLiteral("The data couldn't be written because it isn't in the correct format.")
                                     : QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    const QString debug = path.isEmpty() ? what : QStringLiteral("%1 at %2").arg(what, path);
    throw Platform::NSErrorException(Platform::NSError(
        Platform::NSCocoaErrorDomain, code,
        {{Platform::NSLocalizedDescriptionKey, description + QStringLiteral(" (") + debug + QLatin1Char(')')},
         {QStringLiteral("NSDebugDescription"), debug}}));
}

// A missing key is reported at the object that lacks it, since the key has no place of its own.
QJsonValue required(const QJsonObject& object, const QString& key, const QString& path) {
    const auto found = object.constFind(key);
    if (found == object.constEnd()) fail(kCoderValueNotFound, path, QStringLiteral("No value for key \"%1\"").arg(key));
    // Nulls are caught here, before the callers test the type, or they would be reported as a
    // wrong type (4864) instead of a missing value (4865).
    if (found->isNull()) fail(kCoderValueNotFound, path + QLatin1Char('.') + key, QStringLiteral("Null where a value is expected"));
    return *found;
}

QString string(const QJsonObject& object, const QString& key, const QString& path) {
    const QJsonValue value = required(object, key, path);
    // The type is tested first because toString() quietly turns a non-string into an empty string.
    if (!value.isString()) fail(kCoderReadCorrupt, path + QLatin1Char('.') + key, QStringLiteral("Expected a string"));
    return value.toString();
}

ComicWidgetInfo decodeComic(const QJsonValue& value, const QString& path) {
    // A null list element counts as a missing value, and other non-objects as a wrong type.
    if (!value.isObject()) fail(value.isNull() ? kCoderValueNotFound : kCoderReadCorrupt, path, QStringLiteral("Expected an object"));
    const QJsonObject object = value.toObject();
    ComicWidgetInfo comic;
    comic.identifier = string(object, QStringLiteral("identifier"), path);
    comic.filename = string(object, QStringLiteral("filename"), path);
    const QString cover = string(object, QStringLiteral("cover"), path);
    // Strict mode refuses malformed text instead of repairing it. A relative text such as
    // "samples/orla1" is still a valid URL and passes.
    comic.cover = QUrl(cover, QUrl::StrictMode);
    if (cover.isEmpty() || !comic.cover.isValid()) {
        fail(kCoderReadCorrupt, path + QStringLiteral(".cover"), QStringLiteral("Invalid URL string"));
    }
    comic.comicName = string(object, QStringLiteral("comicName"), path);
    const QJsonValue progress = required(object, QStringLiteral("progress"), path);
    if (!progress.isDouble()) fail(kCoderReadCorrupt, path + QStringLiteral(".progress"), QStringLiteral("Expected a number"));
    comic.progress = progress.toDouble();
    // The same finite rule holds in appendNumber, so a progress that was read can also be written
    // back.
    if (!std::isfinite(comic.progress)) {
        fail(kCoderReadCorrupt, path + QStringLiteral(".progress"), QStringLiteral("Number is not representable"));
    }
    return comic;
}

} // namespace

ReadingNowWidgetInfo decodeWidgetInfo(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Tested before the document's shape: a failed parse leaves a null document, which would
    // otherwise be reported as "Expected an object" and lose the parser's message.
    if (error.error != QJsonParseError::NoError) {
        fail(kCoderReadCorrupt, QString(), QStringLiteral("The given data was not valid JSON: %1").arg(error.errorString()));
    }
    if (!document.isObject()) fail(kCoderReadCorrupt, QString(), QStringLiteral("Expected an object"));
    const QJsonObject root = document.object();
    const QJsonValue comics = required(root, QStringLiteral("comics"), QString());
    if (!comics.isArray()) fail(kCoderReadCorrupt, QStringLiteral("comics"), QStringLiteral("Expected an array"));
    ReadingNowWidgetInfo info;
    const QJsonArray list = comics.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Indexes in paths count from zero, so a fault in the second comic is found at
        // "comics[1]".
        info.comics.push_back(decodeComic(list.at(i), QStringLiteral("comics[%1]").arg(i)));
    }
    return info;
}

namespace {

// JSON text of a string as the platform's encoder writes it (forward slashes escaped).
void appendString(QByteArray& out, const QString& text) {
    // The text is wrapped in a one-element array to form a document, and the outer brackets are
    // then cut off: a/b becomes ["a/b"], then "a/b" with its quotes.
    QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    quoted = quoted.mid(1, quoted.size() - 2);
    // Done after quoting, otherwise the added backslash would itself be escaped.
    quoted.replace("/", "\\/");
    out += quoted;
}

void appendNumber(QByteArray& out, double value, const QString& path) {
    // Qt's writer would put null for such a number, which decoding then refuses, so it is stopped
    // here.
    if (!std::isfinite(value)) fail(kCoderInvalidValue, path, QStringLiteral("Unable to encode %1 directly in JSON").arg(value));
    QByteArray number = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out += number.mid(1, number.size() - 2);
}

} // namespace

QByteArray encodeWidgetInfo(const ReadingNowWidgetInfo& info) {
    // Written by hand: keys in field order, compact, as the platform's encoder gives them.
    QByteArray out = "{\"comics\":[";
    for (std::size_t i = 0; i < info.comics.size(); ++i) {
        const ComicWidgetInfo& comic = info.comics[i];
        // The comma goes before each comic but the first, so an empty list gives {"comics":[]}.
        if (i > 0) out += ',';
        out += "{\"identifier\":";
        appendString(out, comic.identifier);
        out += ",\"filename\":";
        appendString(out, comic.filename);
        out += ",\"cover\":";
        // The fully encoded form keeps escapes such as "%20", which the strict parse in
        // decodeComic needs.
        appendString(out, comic.cover.toString(QUrl::FullyEncoded));
        out += ",\"comicName\":";
        appendString(out, comic.comicName);
        out += ",\"progress\":";
        appendNumber(out, comic.progress, QStringLiteral("comics[%1].progress").arg(i));
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace WidgetShared
