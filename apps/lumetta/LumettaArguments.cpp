/*
 * Turns the words after the program name into one settings value, or into a one-line message at
 * the first word that cannot be accepted. A single left-to-right pass sorts each word as the
 * end-of-options mark, the output folder or an option, and an option also takes the word after it.
 * Values are checked as they are read, so main can use the result without checking ranges again;
 * only the output folder's presence is checked after the pass.
 */
#include "LumettaArguments.h"

#include <algorithm>
#include <cmath>

namespace LumettaHost {

QString usage() {
    return QStringLiteral(
        "usage: lumetta [--family small|medium|large|accessoryCircular|accessoryRectangular]... "
        "[--style classicFit|classicFill|comicBook] [--background blurredCover|solid] [--multiple yes|no] "
        "[--rendering fullColor|accented|vibrant] [--scale N] [--system-version N] [--container DIR] [--] OUTDIR");
}

// The caller tells failure from success by which alternative the variant holds: QString for an
// error, LumettaArguments otherwise, including for help.
std::variant<LumettaArguments, QString> parseArguments(const QStringList& arguments) {
    LumettaArguments parsed;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        // A lone "-" counts as a folder name, not an option. After "--" every word lands here, so
        // "-- -out" gives the folder "-out".
        if (!options || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            if (!parsed.outputFolder.isEmpty()) return QStringLiteral("more than one output folder: %1").arg(argument);
            parsed.outputFolder = argument;
            continue;
        }
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            // A fresh value drops whatever was parsed so far and skips the folder check at the
            // end, so "-h" works without OUTDIR. A bad word before it still wins, as the pass has
            // already returned.
            LumettaArguments help;
            help.help = true;
            return help;
        }
        if (!argument.startsWith(QStringLiteral("--"))) return QStringLiteral("unknown option: %1").arg(argument);
        if (i + 1 >= arguments.size()) return QStringLiteral("%1 needs a value").arg(argument);
        // The next word is taken whatever it looks like, so in "--container -- out" the container
        // is "--" and options stay open. Advancing i here keeps the loop from reading the value
        // again.
        const QString value = arguments.at(++i);
        if (argument == QStringLiteral("--family")) {
            const auto family = Platform::Widget::familyNamed(value);
            if (!family) return QStringLiteral("unknown family: %1").arg(value);
            // A family asked for twice is still drawn once.
            if (std::find(parsed.families.begin(), parsed.families.end(), *family) == parsed.families.end()) {
                parsed.families.push_back(*family);
            }
        } else if (argument == QStringLiteral("--style")) {
            if (value != QStringLiteral("classicFit") && value != QStringLiteral("classicFill") && value != QStringLiteral("comicBook")) {
                return QStringLiteral("unknown style: %1").arg(value);
            }
            // Inserting replaces an earlier value, so the last "--style" wins; without the option
            // the key stays absent from the map.
            parsed.intentParameters.insert(QStringLiteral("style"), value);
        } else if (argument == QStringLiteral("--background")) {
            if (value != QStringLiteral("blurredCover") && value != QStringLiteral("solid")) {
                return QStringLiteral("unknown background: %1").arg(value);
            }
            parsed.intentParameters.insert(QStringLiteral("background"), value);
        } else if (argument == QStringLiteral("--multiple")) {
            if (value != QStringLiteral("yes") && value != QStringLiteral("no")) return QStringLiteral("--multiple takes yes or no");
            // Stored as a bool, unlike the style and background strings.
            parsed.intentParameters.insert(QStringLiteral("showMultiple"), value == QStringLiteral("yes"));
        } else if (argument == QStringLiteral("--rendering")) {
            if (value == QStringLiteral("fullColor")) parsed.renderingMode = Platform::Views::WidgetRenderingMode::fullColor;
            else if (value == QStringLiteral("accented")) parsed.renderingMode = Platform::Views::WidgetRenderingMode::accented;
            else if (value == QStringLiteral("vibrant")) parsed.renderingMode = Platform::Views::WidgetRenderingMode::vibrant;
            else return QStringLiteral("unknown rendering mode: %1").arg(value);
        } else if (argument == QStringLiteral("--scale")) {
            bool ok = false;
            const double scale = value.toDouble(&ok);
            if (!ok || !std::isfinite(scale) || scale < 0.5 || scale > 4) return QStringLiteral("scale must be a number from 0.5 to 4: %1").arg(value);
            parsed.scale = scale;
        } else if (argument == QStringLiteral("--system-version")) {
            bool ok = false;
            const int version = value.toInt(&ok);
            if (!ok || version < 16 || version > 99) return QStringLiteral("system version must be a whole number from 16: %1").arg(value);
            parsed.systemVersion = version;
        } else if (argument == QStringLiteral("--container")) {
            if (value.isEmpty()) return QStringLiteral("--container needs a folder");
            parsed.container = value;
        } else {
            return QStringLiteral("unknown option: %1").arg(argument);
        }
    }
    // An empty word given as the folder leaves outputFolder empty, so it ends here too.
    if (parsed.outputFolder.isEmpty()) return QStringLiteral("no output folder given");
    return parsed;
}

} // namespace LumettaHost
