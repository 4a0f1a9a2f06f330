/*
 * Turns a system symbol name and a point size into a picture. symbolPicture works out the pixel
 * size, then tries the desktop icon theme through the name table, and falls back to a drawing
 * embedded here. The theme is read only on the application's thread, after useSymbolIconTheme has
 * set up search paths and theme name once for the process; the embedded drawing needs neither. An
 * absent result means that the size was refused or that neither source knows the symbol.
 */
#include <Fundrel/SymbolIcons.h>

#include "detail/Rendering.h"

#include <Fundrel/ImageMemoryGuard.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace Fundrel {

namespace {

/// System symbol names and the freedesktop icons that stand for them.
const QHash<QString, QString>& iconNames()
{
    // Several symbols can share one icon, as "arrow.left" and "arrow.backward" do, so the table
    // cannot be read backwards. The table is built on the first call and then reused.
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

/// Our own drawings, for symbols the theme has nothing for, in the colour of the theme's
/// symbolic icons.
const QHash<QString, QByteArray>& ownDrawings()
{
    // Keys are symbol names, not freedesktop names, because ownDrawing looks them up without going
    // through iconNames.
    static const QHash<QString, QByteArray> drawings{
        // The fallback symbol: a rounded square split into four by its diagonals.
        {QStringLiteral("square.split.diagonal.2x2"),
         QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                           R"(<g fill="none" stroke="#2e3436" stroke-width="1.5" stroke-linecap="round">)"
                           R"(<rect x="1.75" y="1.75" width="12.5" height="12.5" rx="2.5"/>)"
                           R"(<path d="M2.5 2.5 13.5 13.5M13.5 2.5 2.5 13.5"/></g></svg>)")},
    };
    return drawings;
}

/// The side in pixels of a picture `pointSize` points square, or nothing for a size that
/// cannot be drawn.
std::optional<int> pixelSide(double pointSize, double scale)
{
    // Rounding up keeps a fractional size from losing its edge: 17 points at scale 1.5 are 25.5
    // pixels and become 26.
    const double pixels = std::ceil(pointSize * scale);
    // The negated comparison also refuses NaN, for which `pixels < 1` would be false. The upper
    // limit stops infinity and keeps the conversion to int below in range.
    if (!(pixels >= 1) || pixels > 16384 || !imageFitsInMemory(QSizeF(pixels, pixels), 1.0))
        return std::nullopt;
    return int(pixels);
}

std::optional<Platform::Image> themeIcon(const QString& iconName, int pixels, double scale)
{
    // This has to come before the lookup, which would otherwise search without the added paths and
    // the fallback theme.
    useSymbolIconTheme();
    if (!QIcon::hasThemeIcon(iconName))
        return std::nullopt;
    // The size is already in device pixels, so the ratio is fixed at 1.0; passing `scale` here
    // would apply it twice. It is attached only to the finished image below.
    const QPixmap pixmap = QIcon::fromTheme(iconName).pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull())
        return std::nullopt;
    QImage picture = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QIcon can return a pixmap smaller than requested, so it is enlarged here. The aspect ratio
    // is kept, so a 16 by 8 picture requested at 32 becomes 32 by 16, not a square.
    if (picture.size() != QSize(pixels, pixels))
        picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Platform::Image(std::move(picture), scale);
}

std::optional<Platform::Image> ownDrawing(const QString& symbolName, int pixels, double scale)
{
    const auto it = ownDrawings().constFind(symbolName);
    if (it == ownDrawings().constEnd())
        return std::nullopt;
    // The buffer reads from this array and the reader from the buffer, so the three are declared
    // in this order and live until the read is done.
    QByteArray svg = it.value();
    QBuffer buffer(&svg);
    QImageReader reader(&buffer, "svg");
    // Set before reading, so that the vector drawing is rendered at the final size instead of
    // being enlarged from its own 16 by 16.
    reader.setScaledSize(QSize(pixels, pixels));
    QImage picture = reader.read();
    if (picture.isNull()) {
        // Without Qt's SVG reader the symbol is still an image of its size, if an empty one.
        picture = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    return Platform::Image(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), scale);
}

} // namespace

std::optional<QString> freedesktopIconName(const QString& symbolName)
{
    // The lookup is exact and case-sensitive, and it says nothing about whether the current theme
    // has the icon; themeIcon checks that.
    const auto it = iconNames().constFind(symbolName);
    if (it == iconNames().constEnd())
        return std::nullopt;
    return it.value();
}

bool canReadIconTheme()
{
    // The cast gives null both without an application object and with a plain QCoreApplication, so
    // a console program counts as unable to read icons. The thread check is there because QPixmap
    // belongs to the GUI thread.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}

void useSymbolIconTheme()
{
    if (!canReadIconTheme())
        return;
    // The flag comes after the thread check, so a call from another thread does not use up the
    // single setup. As only the application's thread gets this far, a plain bool needs no lock.
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    // An unset or empty XDG_DATA_DIRS gives an empty list, which the defaults of the XDG base
    // directory specification then replace.
    QStringList dataFolders = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    if (dataFolders.isEmpty())
        dataFolders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The user's own data folder goes first, so its icons are searched before those of the shared
    // folders added with it.
    dataFolders.prepend(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Paths that Qt already had keep their place in front, and duplicates are left out. With
    // "/opt/share:/usr/share" the candidates are the user's icons folder, "/opt/share/icons" and
    // "/usr/share/icons", in that order.
    for (const QString& folder : dataFolders)
        if (const QString icons = folder + QStringLiteral("/icons"); !paths.contains(icons))
            paths << icons;
    // The paths must be in place before the check below, since hasThemeIcon searches them;
    // otherwise a usable theme could look incomplete and be replaced.
    QIcon::setThemeSearchPaths(paths);
    // Bare window managers and the offscreen platform name no theme, or one without the
    // symbolic icons.
    if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("pan-down-symbolic")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

std::optional<Platform::Image> symbolPicture(const QString& symbolName, double pointSize)
{
    // The same scale serves to compute the pixels and to label the image, so the picture keeps
    // about the requested size in points.
    const double scale = detail::screenScale();
    const std::optional<int> pixels = pixelSide(pointSize, scale);
    if (!pixels)
        return std::nullopt;
    // Each step can fail separately: wrong thread, no entry in the table, or no such icon in the
    // theme. All of them lead on to the embedded drawing rather than ending the search.
    if (canReadIconTheme())
        if (const std::optional<QString> icon = freedesktopIconName(symbolName))
            if (std::optional<Platform::Image> picture = themeIcon(*icon, *pixels, scale))
                return picture->asSymbolImage();
    // This path uses QImage and no QPixmap, so it also serves callers on other threads.
    // "square.split.diagonal.2x2" has no entry in the name table and therefore always arrives
    // here.
    if (std::optional<Platform::Image> picture = ownDrawing(symbolName, *pixels, scale))
        return picture->asSymbolImage();
    return std::nullopt;
}

} // namespace Fundrel
