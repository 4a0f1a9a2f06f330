// vispero-thumbnailer: the freedesktop thumbnailer over the Vispero extension.
//
//     vispero-thumbnailer -s SIZE INPUT OUTPUT
//
// Writes the cover of INPUT (a path or a file:// URI), fitted in SIZE × SIZE pixels, to the
// PNG file OUTPUT, atomically. Exit status 0 on success; otherwise 1 (2 for a usage error)
// and one line on standard error naming the file and the error. "-h" prints the usage line.

#include "LibraryMessages.h"
#include "PNGFile.h"
#include "PrivateTemporaryFolder.h"
#include "ResourceLimits.h"
#include "ThumbnailerArguments.h"

#include <Platform/ThumbnailHost.h>
#include <Vispero/ThumbnailProvider.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

void printError(const QString& line) {
    ::dprintf(VisperoThumbnailer::LibraryMessages::standardError(), "vispero-thumbnailer: %s\n", qPrintable(line));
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

} // namespace

int main(int argc, char* argv[]) {
    // With TZ unset, the C library checks /etc/localtime again on every local-time conversion
    // (libarchive makes two per ZIP entry: thousands of calls for a large book). Named once,
    // the same zone is read once. Set before any thread starts.
    ::setenv("TZ", ":/etc/localtime", 0);
    qInstallMessageHandler(filterMessages);
    // No window system: images are decoded, drawn and written without one, and a GUI
    // application's start-up (platform plugin, fonts) would cost more than a small cover's
    // whole decode. Pixel scale 1, as an offscreen screen has.
    QCoreApplication application(argc, argv);
    // Qt spreads large fills and conversions over its global thread pool; for one small
    // picture, starting those threads (a thread per core) costs more than the work they share.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const auto parsed = VisperoThumbnailer::parseArguments(application.arguments());
    if (const QString* error = std::get_if<QString>(&parsed)) {
        printError(*error + QStringLiteral("; ") + VisperoThumbnailer::usage());
        return 2;
    }
    const auto& arguments = std::get<VisperoThumbnailer::ThumbnailerArguments>(parsed);
    if (arguments.help) {
        std::printf("%s\n", qPrintable(VisperoThumbnailer::usage()));
        return 0;
    }
    // A path that is not there, or out of reach, says so rather than what a format made of it.
    if (const QString unreadable = VisperoThumbnailer::unreadableInput(arguments.input); !unreadable.isEmpty()) {
        printError(QStringLiteral("%1: %2").arg(arguments.inputText, unreadable));
        return 1;
    }
    if (VisperoThumbnailer::outputIsInput(arguments.input, arguments.output)) {
        // Writing there would replace the comic with its own cover.
        printError(QStringLiteral("%1: the output is the input itself; %2").arg(arguments.inputText, VisperoThumbnailer::usage()));
        return 2;
    }
    // Made before any thread starts; removed, with what the request left in it, at every
    // return below and by the limits' handler.
    const VisperoThumbnailer::PrivateTemporaryFolder temporaryFolder;
    VisperoThumbnailer::LibraryMessages libraryMessages;
    VisperoThumbnailer::limitResources(arguments.inputText);

    Vispero::ThumbnailProvider provider;
    Platform::ThumbnailHost host(provider);
    Platform::QLFileThumbnailRequest request;
    request.fileURL = arguments.input;
    request.maximumSize = QSizeF(arguments.size, arguments.size);
    // The host answers once every task of the request has ended and its frame is gone:
    // nothing of the request runs, logs or frees while main returns and static objects go.
    // libpng's own warnings of the write below are captured too, until the end of main.
    const Platform::ThumbnailHost::Outcome outcome = host.run(request);

    if (const Platform::NSError* error = std::get_if<Platform::NSError>(&outcome)) {
        printError(QStringLiteral("%1: %2").arg(arguments.inputText, describe(*error)));
        return 1;
    }
    const QString writeError = VisperoThumbnailer::writePNG(std::get<QImage>(outcome), arguments.output);
    if (!writeError.isEmpty()) {
        printError(QStringLiteral("%1: cannot write %2: %3").arg(arguments.inputText, arguments.output, writeError));
        return 1;
    }
    return 0;
}
