// vispero-thumbnailer: the freedesktop thumbnailer over the Vispero extension.
//
//     vispero-thumbnailer -s SIZE INPUT OUTPUT
//
// Writes the cover of INPUT (a path or a file:// URI), fitted in SIZE × SIZE pixels, to the
// PNG file OUTPUT, atomically. Exit status 0 on success; otherwise 1 (2 for a usage error or
// an OUTPUT that is no regular file or whose links loop; 128 + the signal when SIGTERM, SIGINT
// or SIGHUP ends it) and one line on standard error naming the file and the error. "-h"
// prints the usage line.

#include "EndingSignals.h"
#include "ErrorLine.h"
#include "LibraryMessages.h"
#include "PNGFile.h"
#include "PrivateTemporaryFolder.h"
#include "ResourceLimits.h"
#include "ThumbnailerArguments.h"

#include <Platform/ThumbnailHost.h>
#include <Vispero/ThumbnailProvider.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard stream the host was started without (`2>&-`) would be taken by the next
// descriptor opened: Qt's wake-up descriptor, which the capture of the libraries' messages
// then covers (the event loop polling a file that is always ready), and where the error line
// would go. /dev/null holds each such place first.
void fillClosedStandardStreams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free descriptor: this one, as those below it are open.
        const int nowhere = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (nowhere >= 0 && nowhere != descriptor) {
            ::dup2(nowhere, descriptor);
            ::close(nowhere);
        }
    }
}

void printError(const QByteArray& text) {
    VisperoThumbnailer::ErrorLine::write(VisperoThumbnailer::ErrorLine::format(text));
}

QString describe(const Platform::NSError& error) {
    QString text = QStringLiteral("%1 error %2").arg(error.domain()).arg(error.code());
    const QVariant description = error.userInfo().value(Platform::NSLocalizedDescriptionKey);
    if (!description.toString().isEmpty()) {
        text += QStringLiteral(": ") + description.toString();
    }
    return text;
}

// A failure is reported in one line of ours and a success in none: what the pipeline and Qt
// log (a parser's warnings on a damaged book, a cache that could not be written, Qt's chatter
// on a missing XDG_RUNTIME_DIR) belongs to the debug log, as the libraries' own prints do.
// Debug lines only come when QT_LOGGING_RULES turns them on for their category; the other
// levels show with the library messages ("VisperoThumbnailer.LibraryMessages").
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtFatalMsg && !VisperoThumbnailer::LibraryMessages::areShown()) {
        return;
    }
    ::dprintf(VisperoThumbnailer::LibraryMessages::standardError(), "%s: %s\n",
              context.category ? context.category : "default", qPrintable(message));
}

// The request names its file by a QString path, which holds UTF-8 names only: a file named
// otherwise is reached through a link in the private folder, named by the file's extension
// (the formats go by it).
QUrl inputURL(const QByteArray& path, const VisperoThumbnailer::PrivateTemporaryFolder& temporaryFolder) {
    const QString decoded = QFile::decodeName(path);
    if (QFile::encodeName(decoded) == path) {
        return QUrl::fromLocalFile(decoded);
    }
    const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= 32 ? name.mid(dot) : QString();
    const QString link = temporaryFolder.linkTo(path, QStringLiteral("input") + extension);
    return QUrl::fromLocalFile(link.isEmpty() ? decoded : link);
}

} // namespace

int main(int argc, char* argv[]) {
    fillClosedStandardStreams();
    // Past a caller's file size limit a write fails with EFBIG instead of killing the host
    // before it has cleaned up: the request fails, and what it wrote is removed.
    std::signal(SIGXFSZ, SIG_IGN);
    // With TZ unset, the C library checks /etc/localtime again on every local-time conversion
    // (libarchive makes two per ZIP entry: thousands of calls for a large book). Named once,
    // the same zone is read once. Set before any thread starts.
    ::setenv("TZ", ":/etc/localtime", 0);
    // A standard error nobody reads any more (the file manager that started the host has gone)
    // fails the write of the error line, rather than killing the host before it has cleaned up.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments as the system gives them: a file's name is bytes, not always UTF-8, and
    // Qt's list of arguments is decoded text.
    QList<QByteArray> rawArguments;
    for (int i = 0; i < argc; ++i) {
        rawArguments.append(QByteArray(argv[i]));
    }
    qInstallMessageHandler(filterMessages);
    // No window system: images are decoded, drawn and written without one, and a GUI
    // application's start-up (platform plugin, fonts) would cost more than a small cover's
    // whole decode. Pixel scale 1, as an offscreen screen has.
    QCoreApplication application(argc, argv);
    // Qt spreads large fills and conversions over its global thread pool; for one small
    // picture, starting those threads (a thread per core) costs more than the work they share.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const auto parsed = VisperoThumbnailer::parseArguments(rawArguments);
    if (const QByteArray* error = std::get_if<QByteArray>(&parsed)) {
        printError(*error + "; " + VisperoThumbnailer::usage());
        return 2;
    }
    const auto& arguments = std::get<VisperoThumbnailer::ThumbnailerArguments>(parsed);
    if (arguments.help) {
        std::printf("%s\n", VisperoThumbnailer::usage().constData());
        return 0;
    }
    // A path that is not there, or out of reach, says so rather than what a format made of it.
    if (const QByteArray unreadable = VisperoThumbnailer::unreadableInput(arguments.inputPath); !unreadable.isEmpty()) {
        printError(arguments.inputText + ": " + unreadable);
        return 1;
    }
    if (VisperoThumbnailer::outputIsInput(arguments.inputPath, arguments.output)) {
        // Writing there would replace the comic with its own cover.
        printError(arguments.inputText + ": the output is the input itself; " + VisperoThumbnailer::usage());
        return 2;
    }
    // A FIFO, a device or a folder is not a thumbnail's place: the PNG renamed over it would
    // take the node itself away (as root, even a device of /dev). Nor are links that loop,
    // which end at no file: the PNG would replace one of the links.
    if (const QByteArray refusal = VisperoThumbnailer::nonFileOutput(arguments.output); !refusal.isEmpty()) {
        printError(arguments.inputText + ": cannot write " + arguments.output + ": " + refusal);
        return 2;
    }
    // From here a signal that ends the host removes what the request left: handled before
    // the private folder is made, which happens before any thread starts. The folder and
    // what the request left in it go at every return below too.
    VisperoThumbnailer::handleEndingSignals(arguments.inputText);
    const VisperoThumbnailer::PrivateTemporaryFolder temporaryFolder;
    VisperoThumbnailer::LibraryMessages libraryMessages;
    VisperoThumbnailer::limitResources();

    Vispero::ThumbnailProvider provider;
    Platform::ThumbnailHost host(provider);
    Platform::QLFileThumbnailRequest request;
    request.fileURL = inputURL(arguments.inputPath, temporaryFolder);
    request.maximumSize = QSizeF(arguments.size, arguments.size);
    // The host answers once every task of the request has ended and its frame is gone:
    // nothing of the request runs, logs or frees while main returns and static objects go.
    // libpng's own warnings of the write below are captured too, until the end of main.
    const Platform::ThumbnailHost::Outcome outcome = host.run(request);

    // Only one of the main thread and a signal's handler ends the host: the main thread takes
    // the end before it writes its line or returns (a failure may come from the handler's
    // removal of the folder, and the handler then ends the host), once its PNG is in place.
    if (const Platform::NSError* error = std::get_if<Platform::NSError>(&outcome)) {
        VisperoThumbnailer::takeTheEnding();
        printError(arguments.inputText + ": " + describe(*error).toUtf8());
        return 1;
    }
    const QString writeError = VisperoThumbnailer::writePNG(std::get<QImage>(outcome), arguments.output);
    VisperoThumbnailer::takeTheEnding();
    if (!writeError.isEmpty()) {
        printError(arguments.inputText + ": cannot write " + arguments.output + ": " + writeError.toUtf8());
        return 1;
    }
    return 0;
}
