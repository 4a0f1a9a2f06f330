// lumetta: the home-screen widget system on Linux, for the Lumetta widget extension.
//
//     lumetta [--family F]... [--style S] [--background B] [--system-version N] [--container DIR] OUTDIR
//
// Renders the current entry of each widget kind and family to OUTDIR/<kind>-<family>.png and
// prints each file with the entry's deep links and reload policy. Exit status 0 when every
// picture was written; 1 when one could not be; 2 and one line on standard error for bad input.
// "-h" prints the usage line.

#include "LumettaArguments.h"

#include <Lumetta/CoverImage.h>
#include <Lumetta/Widgets.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/TaskTracker.h>
#include <Platform/SystemVersion.h>
#include <Platform/Views/ImageRenderer.h>
#include <WidgetShared/AppGroup.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

namespace Views = Platform::Views;
namespace Widget = Platform::Widget;

void printError(const QString& line) { std::fprintf(stderr, "lumetta: %s\n", qPrintable(line)); }

void print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QLatin1String category(context.category ? context.category : "default");
    if (type == QtDebugMsg || type == QtInfoMsg || category == QLatin1String("default") || category.startsWith(QLatin1String("qt."))) return;
    std::fprintf(stderr, "%s: %s\n", context.category, qPrintable(message));
}

bool isAccessory(Widget::WidgetFamily family) {
    return family == Widget::WidgetFamily::accessoryCircular || family == Widget::WidgetFamily::accessoryRectangular
        || family == Widget::WidgetFamily::accessoryInline;
}

bool writePNG(const QImage& image, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    // Read before the application takes out the options it knows itself ("-style", …).
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    QGuiApplication application(argc, argv);

    const auto parsed = LumettaHost::parseArguments(words);
    if (const QString* error = std::get_if<QString>(&parsed)) {
        printError(*error + QStringLiteral("; ") + LumettaHost::usage());
        return 2;
    }
    const auto& arguments = std::get<LumettaHost::LumettaArguments>(parsed);
    if (arguments.help) {
        print(LumettaHost::usage());
        return 0;
    }
    if (!QDir().mkpath(arguments.outputFolder)) {
        printError(QStringLiteral("cannot create the output folder %1").arg(arguments.outputFolder));
        return 2;
    }
    std::optional<Platform::SystemVersion::Override> version;
    if (arguments.systemVersion) version.emplace(Platform::SystemVersion{*arguments.systemVersion, 0});
    if (arguments.container) WidgetShared::setContainerOverride(QDir(*arguments.container).absolutePath());

    const QDir output(arguments.outputFolder);
    int failures = 0;
    int written = 0;
    // Every task the drawing starts (a cover decode's bound among them) ends before the process.
    const Platform::TaskTracker drawing;
    const auto tracking = drawing.track();
    for (const Widget::WidgetConfiguration& widget : Lumetta::KaviroWidgets().widgets) {
        const std::vector<Widget::WidgetFamily>& families =
            arguments.families.empty() ? widget.supportedFamilies : arguments.families;
        for (Widget::WidgetFamily family : families) {
            if (!widget.supports(family)) continue;
            const auto context = Widget::TimelineProviderContext::forFamily(family);
            const Widget::RenderableTimeline timeline = Platform::blockingWait(widget.timeline(arguments.intentParameters, context));
            if (timeline.entries.empty()) continue;
            Views::ImageRenderer renderer(Widget::withWidgetFamily(timeline.entries.front().view, family));
            renderer.setScale(arguments.scale);
            Views::EnvironmentValues env;
            env.widgetRenderingMode = arguments.renderingMode;
            // The tinted and vibrant home and lock screens are dark.
            const bool dark = arguments.renderingMode != Views::WidgetRenderingMode::fullColor;
            if (dark) env.colorScheme = Views::ColorScheme::dark;
            renderer.setEnvironment(env);
            QImage image = renderer.renderLoaded(Widget::familySize(family));
            if (!isAccessory(family)) {
                // Home-screen widgets stand on the system's own background where they draw none.
                QImage backed(image.size(), QImage::Format_ARGB32_Premultiplied);
                backed.setDevicePixelRatio(image.devicePixelRatio());
                backed.fill(dark ? QColor(28, 28, 30) : QColor(Qt::white));
                QPainter painter(&backed);
                painter.drawImage(0, 0, image);
                painter.end();
                image = backed;
            }

            const QString path = output.filePath(widget.kind + QLatin1Char('-') + Widget::familyName(family) + QStringLiteral(".png"));
            QString error;
            if (!writePNG(image, path, &error)) {
                printError(QStringLiteral("cannot write %1: %2").arg(path, error));
                ++failures;
                continue;
            }
            ++written;
            print(path);
            const Views::Layout& layout = renderer.lastLayout();
            const auto url = layout.widgetURL();
            print(QStringLiteral("  tap: %1").arg(url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("(opens the application)")));
            for (const auto& [frame, link] : layout.links()) print(QStringLiteral("  link: %1").arg(link.toString(QUrl::FullyEncoded)));
            print(QStringLiteral("  reload: %1").arg(timeline.policy.description()));
        }
    }
    drawing.wait();
    int status = failures == 0 ? 0 : 1;
    if (written == 0 && failures == 0) {
        printError(QStringLiteral("no widget supports the families asked for"));
        status = 2;
    }
    if (Lumetta::runningCoverDecodes() > 0) {
        // A cover's decode given up past its bound still runs, inside a decoder that cannot be
        // stopped: end without the exit handlers, which would tear down what it is using.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}
