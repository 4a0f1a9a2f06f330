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
    bool help = false;                                       // "-h" or "--help": only the usage
    std::vector<Platform::Widget::WidgetFamily> families;   // empty: every supported family, each once
    QVariantMap intentParameters;                            // "style", "background", "showMultiple"
    std::optional<int> systemVersion;
    std::optional<QString> container;
    Platform::Views::WidgetRenderingMode renderingMode = Platform::Views::WidgetRenderingMode::fullColor;
    double scale = 2.0;
    QString outputFolder;
};

/// The arguments after the program name, or one line saying what is wrong. "--" ends the
/// options (an output folder may start with a dash after it); any other word that starts
/// with a dash is an option.
std::variant<LumettaArguments, QString> parseArguments(const QStringList& arguments);
QString usage();

} // namespace LumettaHost
