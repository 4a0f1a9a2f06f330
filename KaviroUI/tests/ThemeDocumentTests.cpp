/*
 * Checks how ThemeDocument is written to JSON and read back. It wraps a theme with a version, an
 * editor and an optional creator. The tests start from a document that was written by the code
 * itself, alter its JSON object and decode it again, which shows what is taken as it stands, what
 * is ignored and what is refused with a DecodingError.
 */
#include "ThemeTestSupport.h"

#include <KaviroUI/ThemeDocument.h>

#include <Fundrel/CodingError.h>

#include <gtest/gtest.h>

namespace KaviroUI {
namespace {

using Testing::decodeObject;
using Testing::jsonObject;

TEST(ThemeDocument, isWrittenWithVersionEditorAndThemeAndACreatorOnlyWhenKnown)
{
    const QJsonObject plain = jsonObject(ThemeDocument(Theme::midnight()));
    // QJsonObject returns its keys sorted, so the order here says nothing about the writer. The
    // list also shows that there is no creator key.
    EXPECT_EQ(plain.keys(), (QStringList{"editor", "theme", "version"}));
    EXPECT_EQ(plain["version"].toInt(), 1);
    EXPECT_EQ(plain["editor"].toString(), "Kaviro");
    EXPECT_EQ(plain["theme"].toObject(), jsonObject(Theme::midnight()));

    const QJsonObject signed_ = jsonObject(ThemeDocument(Theme::midnight(), QStringLiteral("Ana")));
    EXPECT_EQ(signed_["creator"].toString(), "Ana");
}

TEST(ThemeDocument, readsOtherVersionsAndEditorsAsTheyStand)
{
    QJsonObject object = jsonObject(ThemeDocument(Theme::sakura(), QStringLiteral("Ana")));
    object["version"] = 2;
    object["editor"] = "Other Editor";
    object["unknown"] = QJsonArray{1, 2};
    const ThemeDocument read = decodeObject<ThemeDocument>(object);
    // The stored values must win over the 1 and "Kaviro" that a newly made document gets, and the
    // unknown key must not stop the reading.
    EXPECT_EQ(read.version(), 2);
    EXPECT_EQ(read.editor(), "Other Editor");
    EXPECT_EQ(read.creator(), "Ana");
    EXPECT_EQ(read.theme().id(), "kaviro_Sakura");
    EXPECT_EQ(read.theme().name(), "Sakura");
    EXPECT_EQ(read.theme().version(), 4);
    EXPECT_TRUE(read.theme().isLight());
    EXPECT_EQ(Testing::roleHexes(read.theme()), Testing::roleHexes(Theme::sakura()));
    // Every colour reads back opaque, the separator at 0.4 included.
    EXPECT_EQ(read.theme().separatorColor(), Palette::pink2());

    // A null creator reads as none and is left out when written again.
    object["creator"] = QJsonValue::Null;
    const ThemeDocument anonymous = decodeObject<ThemeDocument>(object);
    EXPECT_FALSE(anonymous.creator());
    EXPECT_FALSE(jsonObject(anonymous).contains("creator"));
}

TEST(ThemeDocument, refusesAMissingPartOrAMistypedValue)
{
    // Valid in all its parts, so each case below fails only through the one thing it changes.
    const QJsonObject valid = jsonObject(ThemeDocument(Theme::noir(), QStringLiteral("Ana")));
    QJsonObject themeWithoutColour = valid["theme"].toObject();
    // Breaks the document one level down: the theme is still an object but lacks one colour.
    themeWithoutColour.remove("folderColor");

    // An undefined value means that the key is removed. Creator appears only with a wrong type,
    // because having none is allowed. The text "1" must be refused as a version, not converted.
    const std::pair<const char*, QJsonValue> cases[] = {
        {"version", QJsonValue(QJsonValue::Undefined)},
        {"editor", QJsonValue(QJsonValue::Undefined)},
        {"theme", QJsonValue(QJsonValue::Undefined)},
        {"version", "1"},
        {"editor", 1},
        {"creator", 5},
        {"theme", "kaviro_Noir"},
        {"theme", themeWithoutColour},
    };
    for (const auto& [key, value] : cases) {
        // A new copy for each case, so that one case's damage does not carry over to the next.
        QJsonObject object = valid;
        if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
        EXPECT_THROW(decodeObject<ThemeDocument>(object), Fundrel::DecodingError) << key;
    }
}

} // namespace
} // namespace KaviroUI
