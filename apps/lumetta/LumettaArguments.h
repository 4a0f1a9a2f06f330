#pragma once

#include <Platform/Views/Environment.h>
#include <Platform/Widget/Widget.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <variant>
#include <vector>

namespace LumettaHost {

struct LumettaArguments {
    std::vector<Platform::Widget::WidgetFamily> families;   // empty: every supported family
    QVariantMap intentParameters;                            // "style", "background", "showMultiple"
    std::optional<int> systemVersion;
    std::optional<QString> container;
    Platform::Views::WidgetRenderingMode renderingMode = Platform::Views::WidgetRenderingMode::fullColor;
    double scale = 2.0;
    QString outputFolder;
};

/// The arguments after the program name, or one line saying what is wrong.
std::variant<LumettaArguments, QString> parseArguments(const QStringList& arguments);
QString usage();

} // namespace LumettaHost
