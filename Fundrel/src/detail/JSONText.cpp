// JSON text for any value, top-level numbers, texts, Booleans and null included (Qt's
// document reads and writes only objects and arrays at the top).
#include <Fundrel/JSONCoding.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace Fundrel::detail {

QJsonValue parseJSONText(const QByteArray& text)
{
    // A one-element array around the text: only a text that is exactly one JSON value
    // gives an array of one element.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return document.array().first();
    const QString reason = error.error == QJsonParseError::NoError ? QStringLiteral("more than one value")
                                                                   : error.errorString();
    const Platform::NSError underlying(QStringLiteral("NSCocoaErrorDomain"), 3840,
                                       {{Platform::NSLocalizedDescriptionKey,
                                         QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")},
                                        {QStringLiteral("NSDebugDescription"), reason}});
    throw DecodingError::dataCorrupted(
        {{}, QStringLiteral("The given data was not valid JSON."),
         std::make_exception_ptr(Platform::NSErrorException(underlying))});
}

QByteArray writeJSONText(const QJsonValue& value, bool prettyPrinted)
{
    const QJsonDocument::JsonFormat format = prettyPrinted ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace Fundrel::detail
