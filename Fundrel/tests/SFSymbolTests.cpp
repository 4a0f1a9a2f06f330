/*
 * These tests tie the symbol enumeration to its names, its JSON form and its pictures. A picture
 * comes from the icon theme when the name maps to a themed icon, and otherwise from a fallback
 * drawing. Pixel checks count dark pixels in chosen areas or compare whole bitmaps. The loops over
 * all symbols cast a counter to SFSymbol, which relies on the values running from 0 without gaps.
 */
#include <Fundrel/JSONCoding.h>
#include <Fundrel/SFSymbol.h>
#include <Fundrel/SymbolIcons.h>

#include <QDir>
#include <QIcon>
#include <QSet>

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

using namespace Fundrel;

// As a rule a capital letter or a number in the identifier starts a new dotted part, and a pair
// such as 3x2 stays together: person2Fill is person.2.fill. The later rows are exceptions that the
// rule would get wrong, such as xMark, which would become x.mark.
TEST(SFSymbol, NamesFollowTheRuleAndItsExceptions)
{
    const std::pair<SFSymbol, const char*> cases[] = {
        {SFSymbol::antennaRadiowavesLeftAndRight, "antenna.radiowaves.left.and.right"},
        {SFSymbol::arrowClockwiseCircle, "arrow.clockwise.circle"},
        {SFSymbol::person2Fill, "person.2.fill"},
        {SFSymbol::rectangleGrid3x2Fill, "rectangle.grid.3x2.fill"},
        {SFSymbol::squareGrid3x1BelowLineGrid1x2, "square.grid.3x1.below.line.grid.1x2"},
        {SFSymbol::at, "at"},
        {SFSymbol::chevronUpDown, "chevron.up.chevron.down"},
        {SFSymbol::sliderHorizontal2squareOnSquare, "slider.horizontal.2.square.on.square"},
        {SFSymbol::testTube2, "testtube.2"},
        {SFSymbol::xMark, "xmark"},
        {SFSymbol::appleIPhone, "iphone"},
        {SFSymbol::appleVisionPro, "visionpro"},
    };
    for (const auto& [symbol, name] : cases)
        EXPECT_EQ(rawValue(symbol), QString::fromLatin1(name));
    // Pins the numeric values of two cases, so that inserting or reordering cases in between is
    // noticed.
    EXPECT_EQ(int(SFSymbol::antennaRadiowavesLeftAndRight), 0);
    EXPECT_EQ(int(SFSymbol::appleVisionPro), 221);
}

// Names must be unique, because two cases with one name could not both be read back from it.
TEST(SFSymbol, EveryNameReadsBackToItsCase)
{
    QSet<QString> seen;
    for (int i = 0; i < sfSymbolCount; ++i) {
        const QString& name = rawValue(SFSymbol(i));
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        EXPECT_EQ(sfSymbol(name), SFSymbol(i));
    }
    // The lookup is exact: neither letter case nor surrounding spaces are normalised.
    EXPECT_EQ(sfSymbol(QStringLiteral("XMARK")), std::nullopt);
    EXPECT_EQ(sfSymbol(QStringLiteral(" xmark")), std::nullopt);
}

TEST(SFSymbol, CodesAsItsName)
{
    // The inner quotes belong to the data, since the symbol is coded as a JSON string.
    EXPECT_EQ(toJSONData(SFSymbol::testTube2), QByteArray(R"("testtube.2")"));
    EXPECT_EQ(decodeJSON<SFSymbol>(R"("arrow.up")"), SFSymbol::arrowUp);
    try {
        // An unknown name is well-formed JSON of the right type, so it is reported as corrupted
        // data and not as a type mismatch.
        decodeJSON<SFSymbol>(R"("no.such.symbol")");
        FAIL() << "decoded an unknown name";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.value(), DecodingError::Case::dataCorrupted);
    }
}

namespace {

/// Pixels drawn in the dark colour of the theme's symbolic icons (or black).
int darkPixels(const QImage& image, QRect area)
{
    // The loops include bottom() and right() because QRect defines them as the last row and column
    // inside: top 14 with height 20 ends at 33. Faint or light pixels, such as smoothed edges, are
    // not counted.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 150 && c.lightness() < 90)
                ++count;
    return count;
}

// Saves a picture for inspection by eye when the environment variable names a folder. The result
// of save() is ignored, so a failed write does not fail a test.
void writePicture(const QImage& image, const QString& name)
{
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

} // namespace

TEST(SFSymbol, ASymbolIsDrawnFromTheIconTheme)
{
    const Platform::Image fallback = image(SFSymbol::squareSplitDiagonal2x2, SymbolConfiguration{48});
    for (const SFSymbol symbol : {SFSymbol::chevronDown, SFSymbol::xMark, SFSymbol::trash}) {
        const Platform::Image picture = image(symbol, SymbolConfiguration{48});
        // The name streamed into each check tells which symbol of the loop failed.
        ASSERT_EQ(picture.size(), QSizeF(48, 48)) << qPrintable(rawValue(symbol));
        const QImage pixels = picture.image();
        EXPECT_GT(darkPixels(pixels, pixels.rect()), 40) << qPrintable(rawValue(symbol));
        EXPECT_NE(pixels, fallback.image()) << qPrintable(rawValue(symbol));
        // The theme's own picture of the icon, at the same size.
        const QImage theme = QIcon::fromTheme(*freedesktopIconName(rawValue(symbol)))
                                 .pixmap(pixels.size(), 1.0)
                                 .toImage()
                                 .convertToFormat(pixels.format());
        // QImage equality also depends on the format, hence the conversion above. The ratio of 1.0
        // keeps the theme's pixmap at the requested pixel count on high-density screens.
        EXPECT_EQ(pixels, theme) << qPrintable(rawValue(symbol));
    }
    const QImage chevron = image(SFSymbol::chevronDown, SymbolConfiguration{48}).image();
    writePicture(chevron, QStringLiteral("fundrel-symbol-chevron-down.png"));
    // Pointing down: drawn in its middle band, nothing in its corners.
    EXPECT_GT(darkPixels(chevron, QRect(8, 14, 32, 20)), 40);
    // The rectangles are the two left corners of the 48-pixel picture; the second covers rows 42
    // to 47. Counts cannot be negative, so a sum of 0 means both are empty.
    EXPECT_EQ(darkPixels(chevron, QRect(0, 0, 6, 6)) + darkPixels(chevron, QRect(0, 42, 6, 6)), 0);
}

TEST(SFSymbol, EveryThemeIconOfTheMapIsInstalled)
{
    int mapped = 0;
    image(SFSymbol::xMark); // sets the theme up
    for (int i = 0; i < sfSymbolCount; ++i) {
        if (const std::optional<QString> icon = freedesktopIconName(rawValue(SFSymbol(i)))) {
            ++mapped;
            EXPECT_TRUE(QIcon::hasThemeIcon(*icon)) << qPrintable(*icon);
        }
    }
    // A lower bound on the map's size; with an empty map the loop above would pass without
    // checking anything.
    EXPECT_GT(mapped, 80);
    EXPECT_FALSE(freedesktopIconName(QStringLiteral("no.such.symbol")));
}

TEST(SFSymbol, ASymbolTheThemeLacksIsTheFallbackDrawing)
{
    const Platform::Image missing = image(SFSymbol::bubblesAndSparkles, SymbolConfiguration{40});
    const Platform::Image fallback = image(SFSymbol::squareSplitDiagonal2x2, SymbolConfiguration{40});
    ASSERT_EQ(missing.size(), QSizeF(40, 40));
    // Compares pixels, as the two pictures are requested separately.
    EXPECT_EQ(missing.image(), fallback.image());
    const QImage pixels = fallback.image();
    writePicture(pixels, QStringLiteral("fundrel-symbol-fallback.png"));
    // A square with both diagonals: its centre, the diagonals and the outline are drawn, the
    // middles of the four triangles are not.
    EXPECT_GT(darkPixels(pixels, QRect(18, 18, 4, 4)), 8);
    // A 3 x 3 area on the falling diagonal, between the outline and the centre; more than 3 of its
    // 9 pixels must be dark.
    EXPECT_GT(darkPixels(pixels, QRect(9, 9, 3, 3)), 3);
    EXPECT_GT(darkPixels(pixels, QRect(18, 2, 4, 4)), 3);
    // Rows 9 to 11 lie inside the top triangle, below the outline and above the crossing. The next
    // check does the same for the left triangle.
    EXPECT_EQ(darkPixels(pixels, QRect(18, 9, 4, 3)), 0);
    EXPECT_EQ(darkPixels(pixels, QRect(9, 18, 3, 4)), 0);
}

// Qt allows QPixmap, and with it themed icons, on the GUI thread, while painting into a QImage
// works on other threads too. On a worker symbolPicture therefore gives nothing for a themed name,
// and image() answers with the fallback drawing instead.
TEST(SFSymbol, OffTheMainThreadOnlyOurOwnDrawingsAreUsed)
{
    std::optional<Platform::Image> themed;
    std::optional<Platform::Image> own;
    Platform::Image fallback;
    std::thread worker([&] {
        themed = symbolPicture(QStringLiteral("xmark"), 20);
        own = symbolPicture(QStringLiteral("square.split.diagonal.2x2"), 20);
        fallback = image(SFSymbol::xMark, SymbolConfiguration{20});
    });
    // The join also makes the worker's writes to the three variables visible here, so they need no
    // lock.
    worker.join();
    EXPECT_FALSE(themed);
    ASSERT_TRUE(own);
    EXPECT_EQ(fallback.image(), own->image());
    // The same drawing made on the main thread must match the worker's pixel for pixel.
    EXPECT_EQ(own->image(), symbolPicture(QStringLiteral("square.split.diagonal.2x2"), 20)->image());
}

// Zero, negative, NaN and enormous sides are refused before anything is drawn. NaN deserves its
// own case because every ordering comparison with it is false, so a plain "side <= 0" would let it
// through.
TEST(SFSymbol, AnUnusableSizeGivesNoPicture)
{
    for (const double side : {0.0, -4.0, std::nan(""), 1e9})
        EXPECT_FALSE(symbolPicture(QStringLiteral("xmark"), side)) << side;
}
