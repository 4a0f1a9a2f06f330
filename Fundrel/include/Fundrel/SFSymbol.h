#pragma once

#include <Fundrel/Coding.h>

#include <Platform/Image.h>

#include <QHash>
#include <QString>

#include <optional>

namespace Fundrel {

/// The system symbols the product names, by case; each case's raw value is the symbol's
/// name ("xmark", "person.2.fill"). Cases are numbered 0 to 221 in this order.
enum class SFSymbol {
    antennaRadiowavesLeftAndRight,
    antennaRadiowavesLeftAndRightSlash,
    appsIphone,
    arrowClockwiseCircle,
    arrowClockwiseCircleFill,
    arrowClockwiseIcloud,
    arrowCounterclockwise,
    arrowBackward,
    arrowDown,
    arrowForward,
    arrowLeft,
    arrowRight,
    arrowLeftSquare,
    arrowRightSquare,
    arrowRightDocOnClipboard,
    arrowShapeTurnUpRight,
    arrowShapeTurnUpRightFill,
    arrowDownForwardAndArrowUpBackward,
    arrowUpBackwardAndArrowDownForward,
    arrowUp,
    at,
    bandage,
    book,
    bookFill,
    bookCircle,
    bookClosed,
    bookClosedFill,
    bookPages,
    booksVertical,
    booksVerticalFill,
    bookmarkSlash,
    bubblesAndSparkles,
    calendar,
    calendarBadgeClock,
    calendarBadgeExclamationmark,
    car,
    cart,
    cameraFilters,
    candybarPhone,
    characterBookClosed,
    checkmark,
    checkmarkCircle,
    checkmarkCircleFill,
    chevronCompactUp,
    chevronCompactDown,
    chevronCompactLeft,
    chevronCompactRight,
    chevronDown,
    chevronForward,
    chevronLeft,
    chevronRight,
    chevronUp,
    chevronUpDown,
    clockArrow2Circlepath,
    cloud,
    cloudFill,
    circle,
    circleDotted,
    circleDashed,
    circleFill,
    circleHexagonGrid,
    creditcard,
    cubeBox,
    deleteLeft,
    deleteLeftFill,
    deleteRight,
    deleteRightFill,
    desktopComputer,
    docAppend,
    docAppendFill,
    docOnDoc,
    docTextImage,
    dollarsignCircle,
    envelope,
    envelopeBadge,
    envelopeFill,
    ellipsis,
    ellipsisCircle,
    eye,
    eyeFill,
    eyeglasses,
    eyeglassesSlash,
    eyeSlash,
    eyeSlashFill,
    exclamationmarkArrowTriangle2Circlepath,
    exclamationmarkTriangle,
    exclamationmarkTriangleFill,
    exclamationmarkBubbleFill,
    externaldrive,
    externaldriveBadgeTimemachine,
    externaldriveBadgeCheckmark,
    externaldriveTriangleBadgeExclamationMark,
    film,
    folder,
    folderFill,
    folderBadgePlus,
    folderBadgeMinus,
    gameController,
    gearshape,
    globe,
    gift,
    giftFill,
    handTap,
    handRaised,
    hourglassCircleFill,
    info,
    infoCircle,
    key,
    keyFill,
    ladybug,
    ladybugFill,
    lassoBadgeSparkles,
    lassoAndSparkles,
    listDash,
    lock,
    lockFill,
    lockSlash,
    lockSlashFill,
    lockOpen,
    lockOpenFill,
    mailAndTextMagnifyingglass,
    magnifyingGlass,
    magnifyingGlassCircleFill,
    magnifyingGlassCircle,
    minus,
    multiply,
    network,
    networkSlash,
    paperPlane,
    photo,
    photoFill,
    photoOnRectangle,
    paintbrush,
    paintpalette,
    paintbrushFill,
    pauseCircleFill,
    pencil,
    person,
    personCropCircle,
    personCropCircleFillBadgeCheckmark,
    person2Fill,
    person3,
    platterFilledTopAndArrowUpIphone,
    plus,
    plusAppFill,
    questionMarkCircle,
    rectangleAndTextMagnifyingGlass,
    rectangleConnectedToLineBelow,
    rectangleGrid3x2Fill,
    rectangleLefthalfInsetFilledArrowLeft,
    rectanglePortraitAndArrowForward,
    rectanglePortraitAndArrowRight,
    rectangleRighthalfInsetFilledArrowRight,
    rectangleStack,
    rectangleStackBadgeMinus,
    rectangleStackPersonCrop,
    serverRack,
    sliderHorizontal3,
    sliderHorizontal2squareOnSquare,
    sparklesRectangleStack,
    sparkles,
    squareAndArrowDown,
    squareAndArrowDownOnSquare,
    squareAndArrowUp,
    squareAndArrowUpOnSquare,
    squareGrid3x2,
    squareGrid3x1BelowLineGrid1x2,
    squareGrid3x3Fill,
    squareSplit2x1,
    squareSplitDiagonal2x2,
    squareStack3DUp,
    squareStack3DUpSlash,
    timelapse,
    textViewfinder,
    sidebarRight,
    star,
    starCircle,
    starCircleFill,
    starFill,
    starSlash,
    starSlashFill,
    starLeftHalfFill,
    stopFill,
    storefront,
    sunMax,
    moonStars,
    textBadgeCheckmark,
    textBadgeMinus,
    textBadgeXMark,
    textformatSize,
    testTube2,
    theatermaskAndPaintbrush,
    trash,
    trashFill,
    tray,
    trayFill,
    tray2,
    trayAndArrowDown,
    wave3Right,
    xCircleFill,
    xMarkBin,
    xMark,
    xmarkCircleFill,
    wifiSlash,
    widgetSmall,
    appleIPhone,
    appleIPhoneGen2,
    appleIPhoneGen3,
    appleIPhoneLandscape,
    appleIPhoneGen2Landscape,
    appleIPhoneGen3Landscape,
    appleIPad,
    appleIPadAndIPhone,
    appleIPadLandscape,
    appleIPadGen2,
    appleIPadGen2Landscape,
    appleTV,
    iCloud,
    iCloudSlash,
    iCloudFill,
    iCloudSlashFill,
    appleVisionPro,
};

inline constexpr int sfSymbolCount = 222;

/// The symbol's name.
const QString& rawValue(SFSymbol symbol);

/// The case whose name is exactly `rawValue`; no case for any other text.
std::optional<SFSymbol> sfSymbol(const QString& rawValue);

/// A symbol hashes as its name.
inline size_t qHash(SFSymbol symbol, size_t seed = 0)
{
    return ::qHash(rawValue(symbol), seed);
}

/// Drawing options of a symbol image.
struct SymbolConfiguration {
    /// The symbol's side in points.
    double pointSize = 17;
};

/// The image of the symbol, of `configuration`'s point size at the screen's scale: the icon
/// theme's symbolic icon that stands for it, else our own drawing of it, else the fallback
/// symbol "square.split.diagonal.2x2" (see SymbolIcons.h). Never null for a finite positive
/// size. The theme is read on the main thread of a graphical program; elsewhere only our own
/// drawings are used.
Platform::Image image(SFSymbol symbol, const std::optional<SymbolConfiguration>& configuration = std::nullopt);

/// A symbol codes as one text, its name; a name outside the catalogue fails decoding with
/// dataCorrupted.
template <>
struct CodingTraits<SFSymbol> {
    static QString name() { return QStringLiteral("SFSymbol"); }
    static void encode(Encoder& encoder, SFSymbol symbol) { encoder.encodeString(rawValue(symbol)); }
    static SFSymbol decode(const Decoder& decoder);
};

} // namespace Fundrel
