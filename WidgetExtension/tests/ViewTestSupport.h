/*
 * Gives the view tests one shared way to turn a view into a layout or a picture. Both paths first
 * put the widget family into the view and use an environment whose named images come from the
 * bundle. layOut takes its size from the family, while render takes it from the caller, so a test
 * that compares frames with pixels must pass familySize(family) to render.
 */
#pragma once

#include "Strings.h"

#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Views/ImageRenderer.h>
#include <Platform/Views/Layout.h>
#include <Platform/Widget/Widget.h>

#include <QImage>

namespace LumettaTesting {

using Platform::Views::View;
using Platform::Widget::WidgetFamily;

inline Platform::Views::EnvironmentValues widgetEnvironment(Platform::Views::WidgetRenderingMode mode = Platform::Views::WidgetRenderingMode::fullColor) {
    Platform::Views::EnvironmentValues env;
    env.imageNamed = [](const QString& name) { return Lumetta::bundleImage(name); };
    env.widgetRenderingMode = mode;
    return env;
}

/// The view drawn for `family` at one pixel per point, container backgrounds included.
inline QImage render(const View& view, QSizeF size, WidgetFamily family = WidgetFamily::systemSmall,
                     Platform::Views::EnvironmentValues env = widgetEnvironment()) {
    Platform::Views::ImageRenderer renderer(Platform::Widget::withWidgetFamily(view, family));
    renderer.setScale(1.0);
    renderer.setEnvironment(std::move(env));
    // ARGB32 keeps the alpha channel, so a test can tell drawn pixels from a surface left clear.
    return renderer.render(size).convertToFormat(QImage::Format_ARGB32);
}

inline Platform::Views::Layout layOut(const View& view, WidgetFamily family, Platform::Views::EnvironmentValues env = widgetEnvironment()) {
    return Platform::Views::layout(Platform::Widget::withWidgetFamily(view, family), Platform::Widget::familySize(family), env);
}

// RGB32 stores no alpha, so the image is opaque whatever the alpha of `color`.
inline Platform::Image filled(QColor color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return Platform::Image(std::move(image));
}

/// A comic whose cover is the shipped sample "orla1" (400 by 600).
inline Lumetta::ComicWidgetInfo tallComic(const QString& id = QStringLiteral("a"), double progress = 0.5) {
    return {id, id + QStringLiteral(".cbz"), QUrl(QStringLiteral("file:///covers/orla1")), QStringLiteral("Title ") + id, progress};
}

} // namespace LumettaTesting
