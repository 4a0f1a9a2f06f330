#include "ThumbnailerArguments.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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
        // Qt reads "file://host/path" as "//host/path", which this system takes for "/host/path":
        // a file of this machine has no host (or "localhost") and an absolute path.
        const QUrl url(text);
        const QString host = url.host();
        if (!url.isValid() || !url.isLocalFile() ||
            (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) ||
            !url.path().startsWith(QLatin1Char('/'))) {
            return QStringLiteral("\"%1\" is not a local file URI").arg(text);
        }
        return QUrl::fromLocalFile(url.path());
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
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString sizeText;
        if (!options) {
            positional.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            ThumbnailerArguments help;
            help.help = true;
            return help;
        }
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
    if (positional[0].isEmpty() || positional[1].isEmpty()) {
        return QStringLiteral("INPUT and OUTPUT must not be empty");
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

QString unreadableInput(const QUrl& input) {
    const QByteArray path = QFile::encodeName(input.toLocalFile());
    struct stat status {};
    int error = 0;
    if (::stat(path.constData(), &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) {
        // What is neither (a FIFO, a device) is left to the provider, which refuses it unopened.
        if (::access(path.constData(), S_ISDIR(status.st_mode) ? R_OK | X_OK : R_OK) != 0) {
            error = errno;
        }
    }
    if (error == 0) {
        return {};
    }
    return QStringLiteral("NSPOSIXErrorDomain error %1: %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

bool outputIsInput(const QUrl& input, const QString& output) {
    struct stat in {};
    struct stat out {};
    return ::stat(QFile::encodeName(input.toLocalFile()).constData(), &in) == 0 &&
           ::stat(QFile::encodeName(output).constData(), &out) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

} // namespace VisperoThumbnailer
