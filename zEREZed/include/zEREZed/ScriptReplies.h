#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>

namespace zEREZed {

/// A script's reply as the bridge keeps it: a non-empty string; anything else (no value,
/// an empty string, a number, a Boolean, a list, an object) is no reply.
std::optional<QString> textReply(const QVariant& reply);

/// A base-10 integer: an optional sign and one or more digits, nothing else, within 64 bits.
std::optional<qint64> integerReply(const std::optional<QString>& reply);

/// The leading decimal number of a reply (leading white space skipped), in single precision;
/// 0 when there is none.
double leadingNumber(const std::optional<QString>& reply);

/// A rectangle from "{{x, y}, {width, height}}"; the zero rectangle for any other text.
QRectF rectFromString(const QString& text);

/// What the highlight scripts answer: a JSON array whose first element is an object of
/// strings. Absent for a reply that is not such JSON or lacks an offset; `rect` is the zero
/// rectangle when the object has none (which shows no menu).
struct HighlightReply {
    QRectF rect;
    QString startOffset;
    QString endOffset;
    std::optional<QString> id;
};
std::optional<HighlightReply> parseHighlightReply(const std::optional<QString>& reply);

/// The position of a click reported by a listener: "/clientX=<x>&clientY=<y>" with two
/// base-10 integers; absent for anything else.
std::optional<QPointF> eventTouchPoint(const QString& positionText);

} // namespace zEREZed
