#include <Utilities/SymbolImages.h>

#include <Utilities/CrashReportable.h>
#include <Utilities/UIError.h>

#include <Platform/SystemVersion.h>

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>

#include <cmath>

namespace Utilities {

namespace {

const QString fallbackSymbol = QStringLiteral("square.split.diagonal.2x2");

/// System symbol names and the freedesktop icons that stand for them.
const QHash<QString, QString>& iconNames() {
    static const QHash<QString, QString> names{
    {"arrow.clockwise.circle", "view-refresh-symbolic"},
    {"arrow.counterclockwise", "edit-undo-symbolic"},
    {"arrow.backward", "go-previous-symbolic"},
    {"arrow.down", "go-down-symbolic"},
    {"arrow.forward", "go-next-symbolic"},
    {"arrow.left", "go-previous-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"arrowshape.turn.up.right", "mail-forward-symbolic"},
    {"arrow.down.forward.and.arrow.up.backward", "view-restore-symbolic"},
    {"arrow.up.backward.and.arrow.down.forward", "view-fullscreen-symbolic"},
    {"bookmark.slash", "bookmark-new-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"camera.filters", "image-x-generic-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"chevron.compact.up", "pan-up-symbolic"},
    {"chevron.compact.down", "pan-down-symbolic"},
    {"chevron.compact.left", "pan-start-symbolic"},
    {"chevron.compact.right", "pan-end-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.forward", "pan-end-symbolic"},
    {"chevron.left", "pan-start-symbolic"},
    {"chevron.right", "pan-end-symbolic"},
    {"chevron.up", "pan-up-symbolic"},
    {"clock.arrow.2.circlepath", "document-open-recent-symbolic"},
    {"delete.left", "edit-clear-symbolic"},
    {"delete.left.fill", "edit-clear-symbolic"},
    {"desktopcomputer", "computer-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"doc.text.image", "x-office-document-symbolic"},
    {"envelope", "mail-unread-symbolic"},
    {"envelope.fill", "mail-unread-symbolic"},
    {"ellipsis", "view-more-horizontal-symbolic"},
    {"eye", "view-reveal-symbolic"},
    {"eye.fill", "view-reveal-symbolic"},
    {"eye.slash", "view-conceal-symbolic"},
    {"eye.slash.fill", "view-conceal-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"externaldrive", "drive-harddisk-symbolic"},
    {"film", "video-x-generic-symbolic"},
    {"folder", "folder-symbolic"},
    {"folder.fill", "folder-symbolic"},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"info", "dialog-information-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"key", "dialog-password-symbolic"},
    {"key.fill", "dialog-password-symbolic"},
    {"list.dash", "view-list-symbolic"},
    {"lock", "changes-prevent-symbolic"},
    {"lock.fill", "changes-prevent-symbolic"},
    {"lock.open", "changes-allow-symbolic"},
    {"lock.open.fill", "changes-allow-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"minus", "list-remove-symbolic"},
    {"multiply", "window-close-symbolic"},
    {"network", "network-wired-symbolic"},
    {"network.slash", "network-offline-symbolic"},
    {"paperplane", "document-send-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"photo.fill", "image-x-generic-symbolic"},
    {"pencil", "document-edit-symbolic"},
    {"person", "avatar-default-symbolic"},
    {"person.crop.circle", "avatar-default-symbolic"},
    {"plus", "list-add-symbolic"},
    {"questionmark.circle", "help-about-symbolic"},
    {"slider.horizontal.3", "preferences-system-symbolic"},
    {"square.and.arrow.down", "document-save-symbolic"},
    {"square.and.arrow.up", "send-to-symbolic"},
    {"star", "non-starred-symbolic"},
    {"star.fill", "starred-symbolic"},
    {"star.lefthalf.fill", "semi-starred-symbolic"},
    {"stop.fill", "media-playback-stop-symbolic"},
    {"pause.circle.fill", "media-playback-pause-symbolic"},
    {"sun.max", "weather-clear-symbolic"},
    {"moon.stars", "weather-clear-night-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"trash.fill", "user-trash-full-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
    {"x.circle.fill", "window-close-symbolic"},
    {"wifi.slash", "network-wireless-offline-symbolic"},
    {"iphone", "phone-symbolic"},
    {"ipad", "computer-apple-ipad-symbolic"},
    {"cloud", "weather-overcast-symbolic"},
    {"cloud.fill", "weather-overcast-symbolic"},
    {"icloud", "weather-overcast-symbolic"},
    {"icloud.fill", "weather-overcast-symbolic"},
    {"gamecontroller", "input-gaming-symbolic"},
    };
    return names;
}

double screenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

double pointSize(const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    return configuration.value_or(Fundrel::SymbolConfiguration{}).pointSize;
}

/// Our own fallback symbol: a square split into four by its diagonals.
Platform::Image drawFallback(double side) {
    const double scale = screenScale();
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const double line = std::max(1.0, side * 0.08);
    const QRectF box(line, line, side - 2 * line, side - 2 * line);
    painter.setPen(QPen(Qt::black, line));
    painter.drawRoundedRect(box, side * 0.18, side * 0.18);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.end();
    return Platform::Image(image, scale);
}

std::optional<Platform::Image> themeIcon(const QString& iconName, double side) {
    useSymbolIconTheme();
    if (!QIcon::hasThemeIcon(iconName))
        return std::nullopt;
    const double scale = screenScale();
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    const QPixmap pixmap = QIcon::fromTheme(iconName).pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull())
        return std::nullopt;
    QImage picture = pixmap.toImage();
    if (picture.size() != QSize(pixels, pixels))
        picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Platform::Image(picture, scale);
}

} // namespace

std::optional<QString> freedesktopIconName(const QString& symbolName) {
    const auto it = iconNames().constFind(symbolName);
    if (it == iconNames().constEnd())
        return std::nullopt;
    return it.value();
}

void useSymbolIconTheme() {
    // The offscreen platform and bare window managers name no theme (or one that is not
    // installed): then the symbols come from Debian's Adwaita.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    // The offscreen platform also searches no system folder: add the freedesktop data folders.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataFolders = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    if (dataFolders.isEmpty())
        dataFolders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    dataFolders.prepend(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    for (const QString& folder : dataFolders)
        if (const QString icons = folder + QStringLiteral("/icons"); !paths.contains(icons))
            paths << icons;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("pan-down-symbolic")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

std::optional<Platform::Image> systemImageNamed(const QString& name,
                                                const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    const double side = pointSize(configuration);
    if (name == fallbackSymbol)
        return drawFallback(side).asSymbolImage();
    if (const std::optional<QString> icon = freedesktopIconName(name))
        if (std::optional<Platform::Image> picture = themeIcon(*icon, side))
            return picture->asSymbolImage();
    return std::nullopt;
}

Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    const QString& name = Fundrel::rawValue(symbol);
    if (std::optional<Platform::Image> picture = systemImageNamed(name, configuration))
        return *picture;
    const QVariantMap userInfo{{QStringLiteral("symbol"), name},
                               {QStringLiteral("os version"), Platform::SystemVersion::current().toString()}};
    TrackNonFatal(std::make_shared<const UIError>(UIError::Code::sfSymbolDoesNotExist, QStringLiteral("SFSymbols"), userInfo),
                  {}, std::nullopt);
    return *systemImageNamed(fallbackSymbol, configuration);
}

Platform::Image image(Fundrel::SFSymbol symbol, const std::optional<QColor>& color,
                      const std::optional<Fundrel::SymbolConfiguration>& configuration) {
    Platform::Image picture = Utilities::image(symbol, configuration);
    return color ? tinted(picture, *color) : picture;
}

Platform::Image tinted(const Platform::Image& image, const QColor& color) {
    QImage pixels = image.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixels.rect(), color);
    painter.end();
    return image.withPixels(pixels);
}

} // namespace Utilities
