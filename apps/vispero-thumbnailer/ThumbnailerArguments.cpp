#include "ThumbnailerArguments.h"

#include <QFileInfo>

namespace VisperoThumbnailer {

namespace {

constexpr int maximumSize = 4096;

std::variant<int, QString> parseSize(const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < 1 || size > maximumSize) {
        return QStringLiteral("invalid size \"%1\" (1 to %2)").arg(text).arg(maximumSize);
    }
    return size;
}

std::variant<QUrl, QString> parseInput(const QString& text) {
    if (text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        if (!url.isValid() || !url.isLocalFile()) {
            return QStringLiteral("\"%1\" is not a local file URI").arg(text);
        }
        return url;
    }
    const QUrl url(text);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) {
        return QStringLiteral("\"%1\" is not a local file").arg(text);
    }
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

} // namespace

QString usage() {
    return QStringLiteral("usage: vispero-thumbnailer [-s SIZE] INPUT OUTPUT");
}

std::variant<ThumbnailerArguments, QString> parseArguments(const QStringList& arguments) {
    ThumbnailerArguments result;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString sizeText;
        if (argument == QStringLiteral("-s") || argument == QStringLiteral("--size")) {
            if (++i == arguments.size()) {
                return QStringLiteral("%1 needs a value").arg(argument);
            }
            sizeText = arguments[i];
        } else if (argument.startsWith(QStringLiteral("-s")) && argument.size() > 2) {
            sizeText = argument.mid(2);
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return QStringLiteral("unknown option %1").arg(argument);
        } else {
            positional.append(argument);
            continue;
        }
        const auto size = parseSize(sizeText);
        if (const QString* error = std::get_if<QString>(&size)) {
            return *error;
        }
        result.size = std::get<int>(size);
    }
    if (positional.size() != 2) {
        return QStringLiteral("expected INPUT and OUTPUT");
    }
    const auto input = parseInput(positional[0]);
    if (const QString* error = std::get_if<QString>(&input)) {
        return *error;
    }
    result.input = std::get<QUrl>(input);
    result.inputText = positional[0];
    result.output = positional[1];
    return result;
}

} // namespace VisperoThumbnailer
