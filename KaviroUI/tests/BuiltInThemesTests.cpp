/*
 * Checks the built-in themes against a table written by hand, so a change to an id, a name, a
 * version, the lightness or the order fails a test. The builtIns array is the shared expectation:
 * one test walks it beside Theme::builtInThemes(), another cuts it in two by version. The
 * remaining tests look at chosen colours, at the JSON round trip and at the Palette that supplies
 * the expected colours.
 */
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace KaviroUI {
namespace {

// One expected row. The function pointer holds the theme's static accessor, so a single loop can
// compare both the list entry and the accessor's result with the same values.
struct BuiltIn {
    const Theme& (*member)();
    const char* id;
    const char* name;
    int version;
    bool isLight;
};

// The fixed order, ids, names, versions and (derived) lightness of the built-in themes.
const BuiltIn builtIns[] = {
    {&Theme::light, "kaviro_Light", "Light", 3, true},
    {&Theme::dark, "kaviro_Dark", "Dark", 3, false},
    {&Theme::pastelBlue, "kaviro_Pastel", "Pastel", 3, true},
    {&Theme::pastelMonochrome, "kaviro_PastelMono", "Pastel Mono", 3, true},
    {&Theme::midnight, "kaviro_Midnight", "Midnight", 3, false},
    {&Theme::hacker, "kaviro_Hacker", "Hacker", 3, false},
    {&Theme::cobalt, "kaviro_Cobalt", "Cobalt", 3, false},
    {&Theme::ayu, "kaviro_Ayu", "Ayu", 3, true},
    {&Theme::frostedGlass, "kaviro_FrostedGlass", "Frosted Glass", 4, true},
    {&Theme::cottonCandy, "kaviro_CottonCandy", "Cotton Candy", 4, true},
    {&Theme::noir, "kaviro_Noir", "Noir", 4, false},
    {&Theme::crimsonNight, "kaviro_CrimsonNight", "Crimson Night", 4, false},
    {&Theme::gotham, "kaviro_Gotham", "Gotham", 4, false},
    {&Theme::sakura, "kaviro_Sakura", "Sakura", 4, true},
    {&Theme::arcade, "kaviro_Arcade", "Arcade", 4, false},
    {&Theme::webslinger, "kaviro_Webslinger", "Webslinger", 4, false},
    {&Theme::celeste, "kaviro_Celeste", "Celeste", 4, true},
    {&Theme::ember, "kaviro_Ember", "Ember", 4, false},
    {&Theme::citrus, "kaviro_Citrus", "Citrus", 4, true},
    {&Theme::orchid, "kaviro_Orchid", "Orchid", 4, false},
};

TEST(BuiltInThemes, areTheTwentyInTheirFixedOrder)
{
    const QList<Theme> themes = Theme::builtInThemes();
    // The loop below indexes builtIns by the list's size, so a mismatch has to end the test here;
    // a longer list would read past the array.
    ASSERT_EQ(themes.size(), std::size(builtIns));
    for (int i = 0; i < themes.size(); ++i) {
        const BuiltIn& expected = builtIns[i];
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(themes[i].id(), expected.id);
        EXPECT_EQ(themes[i].name(), expected.name);
        EXPECT_EQ(themes[i].version(), expected.version);
        EXPECT_EQ(themes[i].isLight(), expected.isLight);
        EXPECT_EQ(expected.member().id(), expected.id);
        // Two calls must give the same address, which shows that the accessor returns a reference
        // to one stored theme.
        EXPECT_EQ(&expected.member(), &expected.member()) << "made once";
        EXPECT_TRUE(Theme::isBuiltInID(expected.id));
    }
    // Differs from kaviro_Light only in the case of one letter, so the id check has to be
    // case-sensitive.
    EXPECT_FALSE(Theme::isBuiltInID("kaviro_light"));
}

TEST(BuiltInThemes, splitByVersionInBuiltInOrder)
{
    QStringList three, four;
    for (const Theme& theme : Theme::kaviro3Themes())
        three.append(theme.id());
    for (const Theme& theme : Theme::kaviro4Themes())
        four.append(theme.id());
    QStringList all;
    for (const BuiltIn& b : builtIns)
        all.append(b.id);
    // Rows 0 to 7 of the table have version 3 and rows 8 to 19 have version 4, so cutting at 8
    // gives 8 and 12 ids.
    EXPECT_EQ(three, all.mid(0, 8));
    EXPECT_EQ(four, all.mid(8));
}

TEST(BuiltInThemes, takeTheirColoursFromThePaletteAndTheDerivation)
{
    // The Light theme written out: separator at 0.6 alpha loses it, the background is white.
    const QJsonObject light = Testing::jsonObject(Theme::light());
    EXPECT_EQ(light["separatorColor"].toString(), "#cccccc");
    EXPECT_EQ(light["backgroundColor"].toString(), "#ffffff");
    // In memory the separator keeps its 0.6 alpha; the loss seen above belongs to the written
    // form.
    EXPECT_EQ(Theme::light().separatorColor(), withAlpha(Palette::appLightGrey(), 0.6));
    EXPECT_EQ(Theme::light().sidebarBackgroundColor(), Palette::appTableBackground());

    // Cobalt does not use cobaltMisc: its misc colour is derived (dark: white).
    EXPECT_EQ(Theme::cobalt().miscColor(), Palette::white());
    EXPECT_EQ(Theme::ayu().miscColor(), Palette::grey2());
    EXPECT_EQ(Theme::orchid().sidebarBackgroundColor(), Palette::appDark());
    EXPECT_EQ(Theme::celeste().sidebarBackgroundColor(), Palette::paleCloudBlue());
    EXPECT_EQ(Theme::webslinger().separatorColor(), withAlpha(Palette::white(), 0.05));
    EXPECT_EQ(Theme::webslinger().emptyCellBackgroundColor(), withAlpha(Palette::darkNavy(), 0.15));
    EXPECT_EQ(Theme::arcade().mainColor(), Palette::white());
}

TEST(BuiltInThemes, surviveTheirJSONForm)
{
    for (const Theme& theme : Theme::builtInThemes()) {
        const Theme read = Testing::decodeObject<Theme>(Testing::jsonObject(theme));
        EXPECT_EQ(read.id(), theme.id());
        EXPECT_EQ(read.isLight(), theme.isLight());
        // Compared as hex text, not as Color values: JSON drops alpha, so a translucent separator
        // reads back opaque and would not equal the original.
        EXPECT_EQ(Testing::roleHexes(read), Testing::roleHexes(theme)) << theme.id().toStdString();
    }
}

TEST(Palette, holdsTheHundredAndOneColoursInDeclarationOrder)
{
    const QList<Palette::NamedColor> colors = Palette::all();
    // Has to hold before first() and last(), which need a non-empty list.
    ASSERT_EQ(colors.size(), 101);
    EXPECT_EQ(colors.first().name, "appDark");
    EXPECT_EQ(colors.last().name, "lightPink");
    EXPECT_EQ(Fundrel::hexString(Palette::appDark()), "#1e1e1e");
    EXPECT_EQ(Fundrel::hexString(Palette::violet()), "#9013fe");
    EXPECT_EQ(&Palette::appDark(), &Palette::appDark());

    // A set drops duplicates, so a final size of 101 proves that no two colours share a name.
    QSet<QString> names;
    for (const Palette::NamedColor& named : colors) {
        names.insert(named.name);
        EXPECT_EQ(named.color.alpha, 1.0);
        // Every channel is n/255, so the hex text reads back to the same colour.
        const std::optional<Color> back = Fundrel::colorFromHex(Fundrel::hexString(named.color));
        // Ends the test before an empty optional could be dereferenced on the next line.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, named.color) << named.name.toStdString();
    }
    EXPECT_EQ(names.size(), 101);
}

} // namespace
} // namespace KaviroUI
