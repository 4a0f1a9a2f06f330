#include <Fundrel/Colors.h>
#include <Fundrel/JSONCoding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Fundrel;

namespace {

const RGBAColor orange{1.0, 136.0 / 255.0, 0.0, 1.0};

RGBAColor grey(double white)
{
    return {white, white, white, 1};
}

} // namespace

TEST(Colors, ReadsHexText)
{
    const std::pair<QString, std::optional<RGBAColor>> cases[] = {
        {"#FF8800", orange},
        {"ff8800", orange},
        {" #ff8800\n", orange},
        {"0xff8800", orange},
        {"# ff8800", orange},
        {"#ff8800zz", orange},
        {"#F80", RGBAColor{0, 15.0 / 255, 128.0 / 255, 1}},
        {"#FF880080", RGBAColor{0x88 / 255.0, 0, 0x80 / 255.0, 1}},
        {"#FFFFFFFFFFFFFFFFFFFF", RGBAColor{1, 1, 1, 1}},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##ff8800", std::nullopt},
        {"G00000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(colorFromHex(text), expected) << text.toStdString();
}

TEST(Colors, WritesHexText)
{
    EXPECT_EQ(hexString(*colorFromHex(QStringLiteral("#FF8800"))), QStringLiteral("#ff8800"));
    EXPECT_EQ(hexString(RGBAColor{0, 0, 0, 1}), QStringLiteral("#000000"));
    EXPECT_EQ(hexString(RGBAColor{0, 0, 1.0 / 255, 1}), QStringLiteral("#000001"));
    EXPECT_EQ(hexString(RGBAColor{0.9999, 0, 0, 1}), QStringLiteral("#fe0000"));
    EXPECT_EQ(hexString(RGBAColor{1.1, 0, 0, 1}), QStringLiteral("#1180000"));
    EXPECT_EQ(hexString(RGBAColor{std::nan(""), 1, std::numeric_limits<double>::infinity(), 1}), QStringLiteral("#00ff00"));
    EXPECT_EQ(hexString(QColor(255, 136, 0)), QStringLiteral("#ff8800"));
    for (int r = 0; r < 256; ++r) {
        const QString text = QStringLiteral("#%1").arg(r * 0x10101, 6, 16, QLatin1Char('0'));
        ASSERT_EQ(hexString(*colorFromHex(text)), text);
    }
}

TEST(Colors, JudgesLightnessAndBrightness)
{
    EXPECT_FALSE(isLight(grey(0.5)));
    EXPECT_TRUE(isLight(grey(0.5001)));
    const RGBAColor bright = adjustBrightness(RGBAColor{0.9, 0.45, 0.0, 0.5}, 0.2);
    EXPECT_DOUBLE_EQ(bright.red, 1.0);
    EXPECT_DOUBLE_EQ(bright.green, 0.5);
    EXPECT_DOUBLE_EQ(bright.alpha, 0.5);
    const RGBAColor dark = adjustBrightness(RGBAColor{0.9, 0.45, 0.0, 1}, -2);
    EXPECT_EQ(dark, (RGBAColor{0, 0, 0, 1}));
    const RGBAColor broken{std::nan(""), 0, 0, 1};
    EXPECT_TRUE(std::isnan(adjustBrightness(broken, 0.1).red));
}

TEST(Colors, BlendsByProportion)
{
    const RGBAColor black{0, 0, 0, 0};
    const RGBAColor white{1, 1, 1, 1};
    EXPECT_EQ(blend(black, 0, white, 0), white);
    EXPECT_EQ(blend(black, 2, white, 0), black);
    EXPECT_EQ(blend(black, 1, white, 1), (RGBAColor{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(blend(black, 1, white, 3), (RGBAColor{0.75, 0.75, 0.75, 0.75}));
}

TEST(Colors, CodesAsFourNumbers)
{
    EXPECT_EQ(toJSONData(UIColorCodableWrapper{RGBAColor{1, 1, 1, 1}}),
              QByteArray(R"({"alpha":100,"blue":255,"green":255,"red":255})"));
    EXPECT_EQ(decodeJSON<UIColorCodableWrapper>(R"({"red":255,"green":0,"blue":0})").color, (RGBAColor{1, 0, 0, 0}));
    EXPECT_EQ(decodeJSON<UIColorCodableWrapper>("{}").color, (RGBAColor{0, 0, 0, 0}));
    try {
        decodeJSON<UIColorCodableWrapper>("5");
        FAIL() << "decoded a lone number";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.value(), DecodingError::Case::typeMismatch);
        EXPECT_EQ(error.type(), QStringLiteral("Data"));
    }
    try {
        decodeJSON<UIColorCodableWrapper>(R"("aGk=")");
        FAIL() << "decoded an archive";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.value(), DecodingError::Case::dataCorrupted);
        EXPECT_EQ(error.context().debugDescription, QStringLiteral("Invalid object"));
    }
    EXPECT_THROW(decodeJSON<UIColorCodableWrapper>(R"({"red":"x"})"), DecodingError);
}
