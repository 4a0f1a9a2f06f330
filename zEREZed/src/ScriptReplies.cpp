/*
 * Turns the text that page scripts and touch events deliver into typed values. Text, integer,
 * highlight and touch readers return none for input they cannot use, while leadingNumber falls
 * back to 0 and rectFromString to a null rectangle, which a caller cannot tell from a real zero.
 * parseHighlightReply relies on rectFromString, and eventTouchPoint on integerReply.
 */
#include <zEREZed/ScriptReplies.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zEREZed {

std::optional<QString> textReply(const QVariant& reply) {
    if (reply.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    QString text = reply.toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<qint64> integerReply(const std::optional<QString>& reply) {
    if (!reply) {
        return std::nullopt;
    }
    // The anchors demand digits from end to end, so "12px" and " 12" give none. A number too large
    // for 64 bits passes the pattern and is refused by the ok flag below.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(*reply).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = reply->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

double leadingNumber(const std::optional<QString>& reply) {
    if (!reply) {
        return 0;
    }
    // Only the front of the text has to be a number: "12.5px" gives 12.5 and "auto" gives 0.
    static const QRegularExpression number(
        QStringLiteral("\\A\\s*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch match = number.match(*reply);
    if (!match.hasMatch()) {
        return 0;
    }
    // Going through float rounds to single precision, so "0.1" comes back as about 0.100000001.
    return static_cast<double>(match.captured(1).toFloat());
}

QRectF rectFromString(const QString& text) {
    // "{{10, 20}, {30, 40}}" gives x 10, y 20, width 30 and height 40; one unreadable number
    // discards all four.
    static const QRegularExpression rect(QStringLiteral(
        "\\A\\s*\\{\\s*\\{\\s*([^,{}]+),\\s*([^,{}]+)\\}\\s*,\\s*\\{\\s*([^,{}]+),\\s*([^,{}]+)\\}\\s*\\}\\s*\\z"));
    const QRegularExpressionMatch match = rect.match(text);
    if (!match.hasMatch()) {
        return {};
    }
    double values[4] = {};
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        values[index] = match.captured(index + 1).trimmed().toDouble(&ok);
        if (!ok) {
            return {};
        }
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<HighlightReply> parseHighlightReply(const std::optional<QString>& reply) {
    if (!reply) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().isEmpty() ||
        !document.array().first().isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.array().first().toObject();
    const QJsonValue start = object.value(QStringLiteral("startOffset"));
    const QJsonValue end = object.value(QStringLiteral("endOffset"));
    // Both offsets must be JSON strings, so a bare number rejects the whole reply. A missing rect
    // or id does not: the rect becomes null, which makes PageWebView::setMenuVisible hide the
    // menu, and the id stays unset.
    if (!start.isString() || !end.isString()) {
        return std::nullopt;
    }
    HighlightReply parsed;
    parsed.rect = rectFromString(object.value(QStringLiteral("rect")).toString());
    parsed.startOffset = start.toString();
    parsed.endOffset = end.toString();
    if (const QJsonValue id = object.value(QStringLiteral("id")); id.isString()) {
        parsed.id = id.toString();
    }
    return parsed;
}

std::optional<QPointF> eventTouchPoint(const QString& positionText) {
    QString text = positionText;
    // "/clientX=12&clientY=34" is reduced to "12&34" and gives the point (12, 34); a fractional
    // coordinate gives none.
    text.remove(QStringLiteral("/clientX="));
    text.remove(QStringLiteral("clientY="));
    const QStringList parts = text.split(QLatin1Char('&'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const auto x = integerReply(parts[0]);
    const auto y = integerReply(parts[1]);
    if (!x || !y) {
        return std::nullopt;
    }
    return QPointF(static_cast<double>(*x), static_cast<double>(*y));
}

} // namespace zEREZed
