#include "ThumbnailerArguments.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

constexpr int maximumSize = 4096;

// Why an INPUT is not a file of this machine.
struct InputRefusal {
    QByteArray text;
};

std::variant<int, QByteArray> parseSize(const QByteArray& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < 1 || size > maximumSize) {
        return "invalid size \"" + text + "\" (1 to " + QByteArray::number(maximumSize) + ')';
    }
    return size;
}

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Whether the text starts with a URI scheme of two letters or more ("C:" is a drive, not one).
bool hasScheme(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && isSchemeCharacter(text[i], i == 0)) {
        ++i;
    }
    return i > 1 && i < text.size() && text[i] == ':';
}

// A file:// URI's path, percent-decoded to the bytes it names. The authority may only be
// empty or "localhost": "file://host/path" is another machine's file (and not "/host/path").
std::variant<QByteArray, InputRefusal> parseFileURI(const QByteArray& text) {
    const InputRefusal refusal {'"' + text + "\" is not a local file URI"};
    QByteArray path = text.mid(5);
    if (path.startsWith("//")) {
        const qsizetype slash = path.indexOf('/', 2);
        const QByteArray host = path.mid(2, slash < 0 ? -1 : slash - 2);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) {
            return refusal;
        }
        path = slash < 0 ? QByteArray() : path.mid(slash);
    }
    // What follows "?" or "#" is a query or a fragment, not the path's.
    const qsizetype end = path.indexOf('?') >= 0 && (path.indexOf('#') < 0 || path.indexOf('?') < path.indexOf('#'))
                              ? path.indexOf('?')
                              : path.indexOf('#');
    path.truncate(end >= 0 ? end : path.size());
    if (!path.startsWith('/')) {
        return refusal;
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    // The system would read the name only up to the NUL, and the formats after it.
    if (decoded.contains('\0')) {
        return InputRefusal {refusal.text + " (its path holds a NUL byte)"};
    }
    return decoded;
}

std::variant<QByteArray, InputRefusal> parseInput(const QByteArray& text) {
    if (text.left(5).compare("file:", Qt::CaseInsensitive) == 0) {
        return parseFileURI(text);
    }
    if (hasScheme(text)) {
        return InputRefusal {'"' + text + "\" is not a local file"};
    }
    if (text.startsWith('/')) {
        return text;
    }
    char* folder = ::getcwd(nullptr, 0);
    if (folder == nullptr) {
        return text; // relative to a working folder that has no path any more: as it is
    }
    QByteArray absolute = QByteArray(folder) + '/' + text;
    std::free(folder);
    return absolute;
}

QByteArray describeError(int error) {
    return "NSPOSIXErrorDomain error " + QByteArray::number(error) + ": " + std::strerror(error);
}

} // namespace

QByteArray usage() {
    return "usage: vispero-thumbnailer [-s SIZE] INPUT OUTPUT";
}

std::variant<ThumbnailerArguments, QByteArray> parseArguments(const QList<QByteArray>& arguments) {
    ThumbnailerArguments result;
    QList<QByteArray> positional;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        QByteArray sizeText;
        if (!options) {
            positional.append(argument);
            continue;
        }
        if (argument == "--") {
            options = false;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            ThumbnailerArguments help;
            help.help = true;
            return help;
        }
        if (argument == "-s" || argument == "--size") {
            if (++i == arguments.size()) {
                return argument + " needs a value";
            }
            sizeText = arguments[i];
        } else if (argument.startsWith("-s") && argument.size() > 2) {
            sizeText = argument.mid(2);
        } else if (argument.startsWith('-') && argument.size() > 1) {
            return "unknown option " + argument;
        } else {
            positional.append(argument);
            continue;
        }
        const auto size = parseSize(sizeText);
        if (const QByteArray* error = std::get_if<QByteArray>(&size)) {
            return *error;
        }
        result.size = std::get<int>(size);
    }
    if (positional.size() != 2) {
        return QByteArray("expected INPUT and OUTPUT");
    }
    if (positional[0].isEmpty() || positional[1].isEmpty()) {
        return QByteArray("INPUT and OUTPUT must not be empty");
    }
    const auto input = parseInput(positional[0]);
    if (const InputRefusal* refusal = std::get_if<InputRefusal>(&input)) {
        return refusal->text;
    }
    result.inputPath = std::get<QByteArray>(input);
    result.inputText = positional[0];
    result.output = positional[1];
    return result;
}

QByteArray unreadableInput(const QByteArray& inputPath) {
    struct stat status {};
    int error = 0;
    if (::stat(inputPath.constData(), &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) {
        // What is neither (a FIFO, a device) is left to the provider, which refuses it unopened.
        if (::access(inputPath.constData(), S_ISDIR(status.st_mode) ? R_OK | X_OK : R_OK) != 0) {
            error = errno;
        }
    }
    return error == 0 ? QByteArray() : describeError(error);
}

bool outputIsInput(const QByteArray& inputPath, const QByteArray& output) {
    struct stat in {};
    struct stat out {};
    return ::stat(inputPath.constData(), &in) == 0 && ::stat(output.constData(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

QByteArray nonFileOutput(const QByteArray& output) {
    struct stat status {};
    if (::stat(output.constData(), &status) != 0) {
        // Links that loop lead to no file at all; the write would replace one of them.
        return errno == ELOOP ? QByteArray(std::strerror(ELOOP)) : QByteArray();
    }
    if (S_ISREG(status.st_mode)) {
        return {};
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(status.st_mode)) {
        return "it is a FIFO";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "it is a device";
    }
    return "it is not a regular file";
}

} // namespace VisperoThumbnailer
