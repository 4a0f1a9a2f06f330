/*
 * Renders a dictionary as indented text. describe() chooses the form by the value's type, and
 * describeMap() and describeList() call it back for their items, four spaces deeper each time.
 */
#include "PropertyListDescription.h"

#include <Platform/NSError.h>

#include <QRegularExpression>

namespace Utilities::detail {

namespace {

// Plain words stay bare; an empty text does not match and becomes a pair of quotes.
QString quoted(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_$]+$"));
    if (plain.match(text).hasMatch()) {
        return text;
    }
    QString escaped = text;
    // Backslashes go first, or those added for quotes and newlines would be doubled.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString describe(const QVariant& value, int indent);

// QVariantMap iterates in key order, so equal maps give equal text. The opening brace follows the
// caller's text, which is why only the closing one is indented.
QString describeMap(const QVariantMap& map, int indent) {
    const QString inner(indent + 4, QLatin1Char(' '));
    QString text = QStringLiteral("{\n");
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        text += inner + quoted(it.key()) + QStringLiteral(" = ") + describe(it.value(), indent + 4) +
                QStringLiteral(";\n");
    }
    return text + QString(indent, QLatin1Char(' ')) + QLatin1Char('}');
}

QString describeList(const QVariantList& list, int indent) {
    const QString inner(indent + 4, QLatin1Char(' '));
    QStringList items;
    for (const QVariant& item : list) {
        items << inner + describe(item, indent + 4);
    }
    // Commas stand between items only, while a map ends each entry with a semicolon. The extra
    // newline is left out for an empty list, as "(\n" already supplies it.
    return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) +
           (items.isEmpty() ? QString() : QStringLiteral("\n")) + QString(indent, QLatin1Char(' ')) +
           QLatin1Char(')');
}

QString describe(const QVariant& value, int indent) {
    if (value.metaType() == QMetaType::fromType<Platform::NSError>()) {
        const auto error = value.value<Platform::NSError>();
        return QStringLiteral("\"Error Domain=%1 Code=%2\" UserInfo=%3")
            .arg(error.domain())
            .arg(error.code())
            .arg(describeMap(error.userInfo(), indent));
    }
    // Containers are matched by exact type before the string conversion below, since a QStringList
    // can also convert to a string.
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        return describeMap(value.toMap(), indent);
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>() ||
        value.metaType() == QMetaType::fromType<QStringList>()) {
        return describeList(value.toList(), indent);
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return quoted(value.toString());
    }
    if (!value.isValid()) {
        return QStringLiteral("<null>");
    }
    // Numbers and booleans take this path, so 42 prints bare and 1.5 is quoted for its dot.
    if (value.canConvert<QString>()) {
        return quoted(value.toString());
    }
    // Values without a text form show their type, such as QSize.
    return quoted(QString::fromLatin1(value.typeName()));
}

} // namespace

QString propertyListDescription(const QVariantMap& dictionary) {
    return describeMap(dictionary, 0);
}

} // namespace Utilities::detail
