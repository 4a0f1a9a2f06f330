/*
 * Exercises the Theme value through its accessors and through JSON. Themes are built in memory by
 * plainTheme, which leaves the optional colours unset, so the first tests can check what
 * derivation fills in from the background, the main colours and the lightness. The later tests
 * turn a theme into a JSON object, alter chosen keys and decode it again, which shows that
 * decoding takes the stored values as they are and reports bad ones as a DecodingError. The tests
 * share no state.
 */
#include "ThemeTestSupport.h"

#include <Fundrel/CodingError.h>

#include <gtest/gtest.h>

#include <cmath>

namespace KaviroUI {
namespace {

using Testing::decodeObject;
using Testing::jsonObject;
using Testing::plainTheme;

// The text carries no opacity, so two colours that differ just in alpha compare equal through it;
// alpha needs its own check.
QString hex(const Color& color) { return Fundrel::hexString(color); }

TEST(ThemeModel, derivesTheLeftOutColoursOfALightTheme)
{
    const Theme theme = plainTheme(QStringLiteral("t"), Palette::white());
    EXPECT_TRUE(theme.isLight());
    // White darkened by 0.05 is 0.95, and 0.95 * 255 = 242.25 gives 0xf2.
    EXPECT_EQ(hex(theme.staticTableBackground()), "#f2f2f2");
    EXPECT_NEAR(theme.staticTableBackground().alpha, 1.0, 1e-12);
    EXPECT_EQ(theme.staticCellBackground(), theme.backgroundColor());
    // green3 is the tint colour that plainTheme passes, and blue6 below is its secondary colour;
    // the derived colours reuse them at low opacity.
    EXPECT_EQ(theme.selectedStaticCellBackground(), withAlpha(Palette::green3(), 0.1));
    EXPECT_EQ(theme.emptyCellBackgroundColor(), withAlpha(Palette::blue6(), 0.1));
    EXPECT_EQ(theme.separatorColor(), withAlpha(Palette::blue6(), 0.3));
    EXPECT_EQ(theme.miscColor(), Palette::grey2());
    EXPECT_EQ(theme.sidebarBackgroundColor(), theme.staticTableBackground());
}

TEST(ThemeModel, derivesTheLeftOutColoursOfADarkTheme)
{
    const Theme theme = plainTheme(QStringLiteral("t"), Palette::black());
    EXPECT_FALSE(theme.isLight());
    // Black is brightened instead: 0.05 * 255 = 12.75 is cut to 12, which is 0x0c; rounding would
    // give 0x0d.
    EXPECT_EQ(hex(theme.staticTableBackground()), "#0c0c0c");
    EXPECT_EQ(theme.miscColor(), Palette::white());
    EXPECT_EQ(theme.sidebarBackgroundColor(), Palette::appDark());
}

TEST(ThemeModel, lightnessIsStrictlyAboveHalfAndAGivenValueWins)
{
    // Sits exactly on the threshold, so a comparison with >= would turn this theme light.
    const Color halfGrey{0.5, 0.5, 0.5, 1};
    EXPECT_FALSE(plainTheme(QStringLiteral("t"), halfGrey).isLight());

    // A light theme on black: brightness -0.05 clamps at 0, and the light rules follow.
    const Theme forcedLight = plainTheme(QStringLiteral("t"), Palette::black(), true);
    EXPECT_TRUE(forcedLight.isLight());
    EXPECT_EQ(hex(forcedLight.staticTableBackground()), "#000000");
    EXPECT_EQ(forcedLight.miscColor(), Palette::grey2());
    EXPECT_EQ(forcedLight.sidebarBackgroundColor(), forcedLight.staticTableBackground());
}

TEST(ThemeModel, aGivenTableBackgroundFeedsTheLightSidebar)
{
    // Shows that the light sidebar copies the final table background, given or derived, and not
    // the value that white would have produced.
    Theme::Arguments arguments{.id = QStringLiteral("t"),
                               .backgroundColor = Palette::white(),
                               .staticTableBackground = Palette::gold3()};
    EXPECT_EQ(Theme(arguments).sidebarBackgroundColor(), Palette::gold3());
}

TEST(ThemeModel, encodesTheTwentyOneKeysWithOpaqueHexColours)
{
    // The slash is legal in a theme's id here; the limit on ids belongs to the repository, which
    // makes file names from them.
    const Theme theme = plainTheme(QStringLiteral("my/theme"));
    const QJsonObject object = jsonObject(theme);
    // Four plain keys (id, version, name, isLight) plus 17 colour roles.
    EXPECT_EQ(object.size(), 21);
    EXPECT_EQ(object["id"].toString(), "my/theme");
    EXPECT_EQ(object["version"].toInt(), 7);
    EXPECT_EQ(object["name"].toString(), "Name of my/theme");
    EXPECT_EQ(object["isLight"].toBool(), true);
    for (ColorRole role : allColorRoles())
        EXPECT_EQ(object[colorRoleName(role)].toString(), hex(theme.color(role))) << colorRoleName(role).toStdString();
    // The derived tint at alpha 0.1 is written opaque and reads back at full opacity.
    EXPECT_EQ(object["selectedStaticCellBackground"].toString(), "#69d386");
    const Theme read = decodeObject<Theme>(object);
    EXPECT_EQ(read.selectedStaticCellBackground(), Palette::green3());
    EXPECT_EQ(Testing::roleHexes(read), Testing::roleHexes(theme));
}

TEST(ThemeModel, readsTheDocumentAsItStandsWithoutDeriving)
{
    QJsonObject object = jsonObject(plainTheme(QStringLiteral("t"), Palette::white()));
    // Changing the background after encoding separates reading from deriving: a light theme on
    // black would derive #000000 for the table, yet the stored #f2f2f2 has to survive. The unknown
    // key must not stop the decoding.
    object["backgroundColor"] = "#000000";
    object["isLight"] = true;
    object["extra"] = 12;
    const Theme read = decodeObject<Theme>(object);
    EXPECT_TRUE(read.isLight());
    EXPECT_EQ(hex(read.backgroundColor()), "#000000");
    EXPECT_EQ(hex(read.staticTableBackground()), "#f2f2f2");
}

TEST(ThemeModel, readsColourTexts)
{
    struct Case {
        const char* text;
        Color expected;
    };
    // The digits are read as one hexadecimal number whose low 24 bits are the colour. "#fff" is
    // therefore 0x000fff, giving red 0, green 15 and blue 255, not the CSS shorthand for white.
    // With eight digits the leading pair drops out, so "#aabbccdd" yields bb, cc, dd, and reading
    // stops at the first character that is not a hex digit.
    const Case cases[] = {
        {"#FFFFFF", {1, 1, 1, 1}},
        {"ffffff", {1, 1, 1, 1}},
        {"0xffffff", {1, 1, 1, 1}},
        {"  #ffffff \n", {1, 1, 1, 1}},
        {"#fff", {0, 15 / 255.0, 1, 1}},
        {"#aabbccdd", {0xbb / 255.0, 0xcc / 255.0, 0xdd / 255.0, 1}},
        {"#12ab34zz", {0x12 / 255.0, 0xab / 255.0, 0x34 / 255.0, 1}},
    };
    QJsonObject object = jsonObject(plainTheme(QStringLiteral("t")));
    for (const Case& c : cases) {
        object["mainColor"] = c.text;
        const Color read = decodeObject<Theme>(object).mainColor();
        EXPECT_NEAR(read.red, c.expected.red, 1e-12) << c.text;
        EXPECT_NEAR(read.green, c.expected.green, 1e-12) << c.text;
        EXPECT_NEAR(read.blue, c.expected.blue, 1e-12) << c.text;
        EXPECT_EQ(read.alpha, 1.0) << c.text;
    }
}

TEST(ThemeModel, refusesMalformedDocuments)
{
    using Case = Fundrel::DecodingError::Case;
    struct Malformed {
        const char* key;
        QJsonValue value; // undefined: the key is removed
        Case expected;
    };
    // A wrong JSON type is a typeMismatch, with no conversion from 1 or "true" to a bool. A string
    // that holds no colour has the right type, so it counts as dataCorrupted instead.
    const Malformed cases[] = {
        {"sidebarBackgroundColor", QJsonValue(QJsonValue::Undefined), Case::keyNotFound},
        {"id", QJsonValue(QJsonValue::Undefined), Case::keyNotFound},
        {"mainColor", 12, Case::typeMismatch},
        {"version", "3", Case::typeMismatch},
        {"isLight", 1, Case::typeMismatch},
        {"isLight", "true", Case::typeMismatch},
        {"tintColor", "", Case::dataCorrupted},
        {"tintColor", "purple", Case::dataCorrupted},
    };
    const QJsonObject valid = jsonObject(plainTheme(QStringLiteral("t")));
    for (const Malformed& m : cases) {
        // A fresh copy for each case keeps exactly one fault in the document, so the reported
        // error can come from nothing else.
        QJsonObject object = valid;
        if (m.value.isUndefined())
            object.remove(m.key);
        else
            object[m.key] = m.value;
        try {
            decodeObject<Theme>(object);
            // Reached when decoding did not throw; without it an accepted bad document would pass
            // unnoticed.
            ADD_FAILURE() << "decoded with a bad " << m.key;
        } catch (const Fundrel::DecodingError& error) {
            EXPECT_EQ(error.value(), m.expected) << m.key;
            // The error names the key.
            const QString named = error.value() == Case::keyNotFound
                ? error.key().stringValue
                : (error.context().codingPath.isEmpty() ? QString() : error.context().codingPath.last().stringValue);
            // A missing key is carried by the error itself, while the other cases name it as the
            // last step of the coding path. An empty path becomes an empty string, so it fails
            // this comparison rather than calling last() on an empty list.
            EXPECT_EQ(named, m.key);
        }
    }
}

} // namespace
} // namespace KaviroUI
