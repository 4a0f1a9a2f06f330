#include <Fundrel/JSONCoding.h>
#include <Fundrel/SFSymbol.h>

#include <QSet>

#include <gtest/gtest.h>

using namespace Fundrel;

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
    EXPECT_EQ(int(SFSymbol::antennaRadiowavesLeftAndRight), 0);
    EXPECT_EQ(int(SFSymbol::appleVisionPro), 221);
}

TEST(SFSymbol, EveryNameReadsBackToItsCase)
{
    QSet<QString> seen;
    for (int i = 0; i < sfSymbolCount; ++i) {
        const QString& name = rawValue(SFSymbol(i));
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        EXPECT_EQ(sfSymbol(name), SFSymbol(i));
    }
    EXPECT_EQ(sfSymbol(QStringLiteral("XMARK")), std::nullopt);
    EXPECT_EQ(sfSymbol(QStringLiteral(" xmark")), std::nullopt);
}

TEST(SFSymbol, CodesAsItsName)
{
    EXPECT_EQ(toJSONData(SFSymbol::testTube2), QByteArray(R"("testtube.2")"));
    EXPECT_EQ(decodeJSON<SFSymbol>(R"("arrow.up")"), SFSymbol::arrowUp);
    try {
        decodeJSON<SFSymbol>(R"("no.such.symbol")");
        FAIL() << "decoded an unknown name";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.value(), DecodingError::Case::dataCorrupted);
    }
}

TEST(SFSymbol, AlwaysGivesAnImage)
{
    const Platform::Image picture = image(SFSymbol::xMark, SymbolConfiguration{24});
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSizeF(24, 24));
}
