/*
 * Links symbol cases to their names and produces a picture for each. The names array is the single
 * source: a case's number is its index there, and casesByName inverts the array for lookups by
 * text. Drawing goes from case to name to a file in the symbol folder beside the library, and
 * falls back to a drawn outline when no file can be read. Decoding reads a string and accepts only
 * names in the table.
 */
#include <Fundrel/SFSymbol.h>

#include "detail/Rendering.h"

#include <Platform/Bundle.h>

#include <QDir>
#include <QImageReader>

#include <array>
#include <cmath>

namespace Fundrel {

namespace {

// Names in the order of the cases.
const std::array<QString, sfSymbolCount> names{
    QStringLiteral("antenna.radiowaves.left.and.right"),
    QStringLiteral("antenna.radiowaves.left.and.right.slash"),
    QStringLiteral("apps.iphone"),
    QStringLiteral("arrow.clockwise.circle"),
    QStringLiteral("arrow.clockwise.circle.fill"),
    QStringLiteral("arrow.clockwise.icloud"),
    QStringLiteral("arrow.counterclockwise"),
    QStringLiteral("arrow.backward"),
    QStringLiteral("arrow.down"),
    QStringLiteral("arrow.forward"),
    QStringLiteral("arrow.left"),
    QStringLiteral("arrow.right"),
    QStringLiteral("arrow.left.square"),
    QStringLiteral("arrow.right.square"),
    QStringLiteral("arrow.right.doc.on.clipboard"),
    QStringLiteral("arrowshape.turn.up.right"),
    QStringLiteral("arrowshape.turn.up.right.fill"),
    QStringLiteral("arrow.down.forward.and.arrow.up.backward"),
    QStringLiteral("arrow.up.backward.and.arrow.down.forward"),
    QStringLiteral("arrow.up"),
    QStringLiteral("at"),
    QStringLiteral("bandage"),
    QStringLiteral("book"),
    QStringLiteral("book.fill"),
    QStringLiteral("book.circle"),
    QStringLiteral("book.closed"),
    QStringLiteral("book.closed.fill"),
    QStringLiteral("book.pages"),
    QStringLiteral("books.vertical"),
    QStringLiteral("books.vertical.fill"),
    QStringLiteral("bookmark.slash"),
    QStringLiteral("bubbles.and.sparkles"),
    QStringLiteral("calendar"),
    QStringLiteral("calendar.badge.clock"),
    QStringLiteral("calendar.badge.exclamationmark"),
    QStringLiteral("car"),
    QStringLiteral("cart"),
    QStringLiteral("camera.filters"),
    QStringLiteral("candybarphone"),
    QStringLiteral("character.book.closed"),
    QStringLiteral("checkmark"),
    QStringLiteral("checkmark.circle"),
    QStringLiteral("checkmark.circle.fill"),
    QStringLiteral("chevron.compact.up"),
    QStringLiteral("chevron.compact.down"),
    QStringLiteral("chevron.compact.left"),
    QStringLiteral("chevron.compact.right"),
    QStringLiteral("chevron.down"),
    QStringLiteral("chevron.forward"),
    QStringLiteral("chevron.left"),
    QStringLiteral("chevron.right"),
    QStringLiteral("chevron.up"),
    QStringLiteral("chevron.up.chevron.down"),
    QStringLiteral("clock.arrow.2.circlepath"),
    QStringLiteral("cloud"),
    QStringLiteral("cloud.fill"),
    QStringLiteral("circle"),
    QStringLiteral("circle.dotted"),
    QStringLiteral("circle.dashed"),
    QStringLiteral("circle.fill"),
    QStringLiteral("circle.hexagongrid"),
    QStringLiteral("creditcard"),
    QStringLiteral("cube.box"),
    QStringLiteral("delete.left"),
    QStringLiteral("delete.left.fill"),
    QStringLiteral("delete.right"),
    QStringLiteral("delete.right.fill"),
    QStringLiteral("desktopcomputer"),
    QStringLiteral("doc.append"),
    QStringLiteral("doc.append.fill"),
    QStringLiteral("doc.on.doc"),
    QStringLiteral("doc.text.image"),
    QStringLiteral("dollarsign.circle"),
    QStringLiteral("envelope"),
    QStringLiteral("envelope.badge"),
    QStringLiteral("envelope.fill"),
    QStringLiteral("ellipsis"),
    QStringLiteral("ellipsis.circle"),
    QStringLiteral("eye"),
    QStringLiteral("eye.fill"),
    QStringLiteral("eyeglasses"),
    QStringLiteral("eyeglasses.slash"),
    QStringLiteral("eye.slash"),
    QStringLiteral("eye.slash.fill"),
    QStringLiteral("exclamationmark.arrow.triangle.2.circlepath"),
    QStringLiteral("exclamationmark.triangle"),
    QStringLiteral("exclamationmark.triangle.fill"),
    QStringLiteral("exclamationmark.bubble.fill"),
    QStringLiteral("externaldrive"),
    QStringLiteral("externaldrive.badge.timemachine"),
    QStringLiteral("externaldrive.badge.checkmark"),
    QStringLiteral("externaldrive.trianglebadge.exclamationmark"),
    QStringLiteral("film"),
    QStringLiteral("folder"),
    QStringLiteral("folder.fill"),
    QStringLiteral("folder.badge.plus"),
    QStringLiteral("folder.badge.minus"),
    QStringLiteral("gamecontroller"),
    QStringLiteral("gearshape"),
    QStringLiteral("globe"),
    QStringLiteral("gift"),
    QStringLiteral("gift.fill"),
    QStringLiteral("hand.tap"),
    QStringLiteral("hand.raised"),
    QStringLiteral("hourglass.circle.fill"),
    QStringLiteral("info"),
    QStringLiteral("info.circle"),
    QStringLiteral("key"),
    QStringLiteral("key.fill"),
    QStringLiteral("ladybug"),
    QStringLiteral("ladybug.fill"),
    QStringLiteral("lasso.badge.sparkles"),
    QStringLiteral("lasso.and.sparkles"),
    QStringLiteral("list.dash"),
    QStringLiteral("lock"),
    QStringLiteral("lock.fill"),
    QStringLiteral("lock.slash"),
    QStringLiteral("lock.slash.fill"),
    QStringLiteral("lock.open"),
    QStringLiteral("lock.open.fill"),
    QStringLiteral("mail.and.text.magnifyingglass"),
    QStringLiteral("magnifyingglass"),
    QStringLiteral("magnifyingglass.circle.fill"),
    QStringLiteral("magnifyingglass.circle"),
    QStringLiteral("minus"),
    QStringLiteral("multiply"),
    QStringLiteral("network"),
    QStringLiteral("network.slash"),
    QStringLiteral("paperplane"),
    QStringLiteral("photo"),
    QStringLiteral("photo.fill"),
    QStringLiteral("photo.on.rectangle"),
    QStringLiteral("paintbrush"),
    QStringLiteral("paintpalette"),
    QStringLiteral("paintbrush.fill"),
    QStringLiteral("pause.circle.fill"),
    QStringLiteral("pencil"),
    QStringLiteral("person"),
    QStringLiteral("person.crop.circle"),
    QStringLiteral("person.crop.circle.fill.badge.checkmark"),
    QStringLiteral("person.2.fill"),
    QStringLiteral("person.3"),
    QStringLiteral("platter.filled.top.and.arrow.up.iphone"),
    QStringLiteral("plus"),
    QStringLiteral("plus.app.fill"),
    QStringLiteral("questionmark.circle"),
    QStringLiteral("rectangle.and.text.magnifyingglass"),
    QStringLiteral("rectangle.connected.to.line.below"),
    QStringLiteral("rectangle.grid.3x2.fill"),
    QStringLiteral("rectangle.lefthalf.inset.filled.arrow.left"),
    QStringLiteral("rectangle.portrait.and.arrow.forward"),
    QStringLiteral("rectangle.portrait.and.arrow.right"),
    QStringLiteral("rectangle.righthalf.inset.filled.arrow.right"),
    QStringLiteral("rectangle.stack"),
    QStringLiteral("rectangle.stack.badge.minus"),
    QStringLiteral("rectangle.stack.person.crop"),
    QStringLiteral("server.rack"),
    QStringLiteral("slider.horizontal.3"),
    QStringLiteral("slider.horizontal.2.square.on.square"),
    QStringLiteral("sparkles.rectangle.stack"),
    QStringLiteral("sparkles"),
    QStringLiteral("square.and.arrow.down"),
    QStringLiteral("square.and.arrow.down.on.square"),
    QStringLiteral("square.and.arrow.up"),
    QStringLiteral("square.and.arrow.up.on.square"),
    QStringLiteral("square.grid.3x2"),
    QStringLiteral("square.grid.3x1.below.line.grid.1x2"),
    QStringLiteral("square.grid.3x3.fill"),
    QStringLiteral("square.split.2x1"),
    QStringLiteral("square.split.diagonal.2x2"),
    QStringLiteral("square.stack.3d.up"),
    QStringLiteral("square.stack.3d.up.slash"),
    QStringLiteral("timelapse"),
    QStringLiteral("text.viewfinder"),
    QStringLiteral("sidebar.right"),
    QStringLiteral("star"),
    QStringLiteral("star.circle"),
    QStringLiteral("star.circle.fill"),
    QStringLiteral("star.fill"),
    QStringLiteral("star.slash"),
    QStringLiteral("star.slash.fill"),
    QStringLiteral("star.lefthalf.fill"),
    QStringLiteral("stop.fill"),
    QStringLiteral("storefront"),
    QStringLiteral("sun.max"),
    QStringLiteral("moon.stars"),
    QStringLiteral("text.badge.checkmark"),
    QStringLiteral("text.badge.minus"),
    QStringLiteral("text.badge.xmark"),
    QStringLiteral("textformat.size"),
    QStringLiteral("testtube.2"),
    QStringLiteral("theatermask.and.paintbrush"),
    QStringLiteral("trash"),
    QStringLiteral("trash.fill"),
    QStringLiteral("tray"),
    QStringLiteral("tray.fill"),
    QStringLiteral("tray.2"),
    QStringLiteral("tray.and.arrow.down"),
    QStringLiteral("wave.3.right"),
    QStringLiteral("x.circle.fill"),
    QStringLiteral("xmark.bin"),
    QStringLiteral("xmark"),
    QStringLiteral("xmark.circle.fill"),
    QStringLiteral("wifi.slash"),
    QStringLiteral("widget.small"),
    QStringLiteral("iphone"),
    QStringLiteral("iphone.gen2"),
    QStringLiteral("iphone.gen3"),
    QStringLiteral("iphone.landscape"),
    QStringLiteral("iphone.gen2.landscape"),
    QStringLiteral("iphone.gen3.landscape"),
    QStringLiteral("ipad"),
    QStringLiteral("ipad.and.iphone"),
    QStringLiteral("ipad.landscape"),
    QStringLiteral("ipad.gen2"),
    QStringLiteral("ipad.gen2.landscape"),
    QStringLiteral("appletv"),
    QStringLiteral("icloud"),
    QStringLiteral("icloud.slash"),
    QStringLiteral("icloud.fill"),
    QStringLiteral("icloud.slash.fill"),
    QStringLiteral("visionpro"),
};

// The reverse of the names array, shared by all lookups. It is filled on the first call, and the
// language makes simultaneous first calls wait for that one to finish.
const QHash<QString, SFSymbol>& casesByName()
{
    static const QHash<QString, SFSymbol> cases = [] {
        QHash<QString, SFSymbol> map;
        // The cast relies on the cases being numbered from 0 without gaps, in the order of the
        // array: index 2 is "apps.iphone". A case inserted in the middle needs its name at the
        // same place, or the names after it shift to the wrong cases. Names must also be distinct,
        // because inserting one twice keeps only the later case.
        for (int i = 0; i < sfSymbolCount; ++i)
            map.insert(names[size_t(i)], SFSymbol(i));
        return map;
    }();
    return cases;
}

// Its address names this library's code when the folder next to it is looked up.
const char symbolSetFinder = 0;

// The path of the picture shipped for a name, or nothing when the library's bundle or the file is
// not found. Only existence is checked here; whether the file can be decoded shows when image
// reads it.
std::optional<QString> shippedSymbolFile(const QString& name)
{
    const std::optional<Platform::Bundle> library = Platform::Bundle::containing(&symbolSetFinder);
    if (!library)
        return std::nullopt;
    // The folder is looked up relative to the bundle that holds this code, so it has to be
    // installed at this place under this name.
    const QDir symbolSet(library->bundlePath() + QStringLiteral("/Fundrel_Symbols.bundle"));
    // The order is a preference: the SVG is taken when both exist, since it can be drawn at any
    // size without blurring.
    for (const QString& extension : {QStringLiteral("svg"), QStringLiteral("png")}) {
        // The dots of a symbol name belong to the file name, so "star.fill" is looked up as
        // "star.fill.svg".
        const QString path = symbolSet.filePath(name + u'.' + extension);
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

} // namespace

// The reference points into the static array, so it stays valid while the program runs. The index
// is not checked: the value must be one of the declared cases, not an arbitrary number cast to the
// type.
const QString& rawValue(SFSymbol symbol)
{
    return names[size_t(symbol)];
}

// The match is exact and depends on case, so "Star" finds nothing while "star" does. For names in
// the table this undoes rawValue.
std::optional<SFSymbol> sfSymbol(const QString& rawValue)
{
    // Both calls return the same map, which is what makes the iterator comparable with its end.
    const auto it = casesByName().constFind(rawValue);
    if (it == casesByName().constEnd())
        return std::nullopt;
    return it.value();
}

// Always square, with the configured point size as its side. A shipped file is preferred; without
// one, or when it cannot be decoded, an outline is drawn, so a missing picture does not make the
// call fail. Both results are marked as symbol images, so callers can treat them alike.
Platform::Image image(SFSymbol symbol, const std::optional<SymbolConfiguration>& configuration)
{
    // Without a configuration the point size is that of a default SymbolConfiguration.
    const double side = configuration.value_or(SymbolConfiguration{}).pointSize;
    const double scale = detail::screenScale();
    if (const std::optional<QString> file = shippedSymbolFile(rawValue(symbol))) {
        QImageReader reader(*file);
        // Has to be set before read(), which then delivers the picture at this size. Side 20 at
        // scale 2 asks for 40 by 40 pixels, and giving the image scale 2 brings it back to 20
        // points. A fraction is rounded up: side 17 at scale 1.5 is 25.5 and becomes 26.
        reader.setScaledSize(QSize(int(std::ceil(side * scale)), int(std::ceil(side * scale))));
        // A null picture means the file could not be decoded, for example because Qt has no reader
        // for the format; control then falls through to the outline.
        const QImage picture = reader.read();
        if (!picture.isNull())
            return Platform::Image(picture, scale).asSymbolImage();
    }
    return detail::render(QSizeF(side, side), scale, [side](QPainter& painter) {
        // The line is centred on the edge of the square, so half its width lies outside; the
        // margin leaves room for that half, 0.8 of the 2 at side 20.
        const double inset = side * 0.1;
        // At least 1 wide, so that the outline stays visible when small: at side 10 the share
        // would be only 0.8.
        painter.setPen(QPen(Qt::black, std::max(1.0, side * 0.08)));
        painter.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side * 0.2, side * 0.2);
    }).asSymbolImage();
}

// Reads a symbol stored under its name rather than its number, so stored data survives a
// reordering of the cases but not a renamed symbol.
SFSymbol CodingTraits<SFSymbol>::decode(const Decoder& decoder)
{
    const QString text = decoder.decodeString();
    const std::optional<SFSymbol> symbol = sfSymbol(text);
    // An unknown name is reported as corrupted data, with the text in the message, instead of
    // being replaced by some default symbol.
    if (!symbol)
        throw decoder.dataCorrupted(QStringLiteral("Cannot initialize SFSymbol from invalid String value %1").arg(text));
    return *symbol;
}

} // namespace Fundrel
