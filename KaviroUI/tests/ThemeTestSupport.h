#pragma once

#include <KaviroUI/Theme.h>

#include <Fundrel/JSONCoding.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace KaviroUI::Testing {

/// The "#rrggbb" text of every role, in field order.
inline QStringList roleHexes(const Theme& theme)
{
    QStringList hexes;
    for (ColorRole role : allColorRoles())
        hexes.append(Fundrel::hexString(theme.color(role)));
    return hexes;
}

/// A theme with every optional colour left to the derivation rule.
inline Theme plainTheme(const QString& id, const Color& background = Palette::white(),
                        std::optional<bool> isLight = std::nullopt)
{
    return Theme(Theme::Arguments{
        .id = id,
        .version = 7,
        .name = QStringLiteral("Name of ") + id,
        .isLight = isLight,
        .backgroundColor = background,
        .mainColor = Palette::red1(),
        .secondaryColor = Palette::blue6(),
        .tintColor = Palette::green3(),
        .accentColor = Palette::pink2(),
        .destructiveColor = Palette::red4(),
        .warningColor = Palette::orange1(),
        .activeColor = Palette::gold1(),
        .successColor = Palette::green1(),
        .folderColor = Palette::blue9(),
    });
}

/// The JSON object of a codable value.
template <class T>
QJsonObject jsonObject(const T& value)
{
    return QJsonDocument::fromJson(Fundrel::toJSONData(value)).object();
}

template <class T>
T decodeObject(const QJsonObject& object)
{
    return Fundrel::decodeJSON<T>(QJsonDocument(object).toJson());
}

} // namespace KaviroUI::Testing
