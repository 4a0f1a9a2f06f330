/*
 * Pins the table of media types and the two ways of looking one up, by name and by file name. The
 * table test flattens each type to a line of text, so that a change in content or order shows up
 * as a readable difference. The lookup tests then show where the two ways differ: a name can
 * produce a new type, while a file name finds a known one or nothing.
 */
#include <zEREZed/MediaType.h>

#include <gtest/gtest.h>

using zEREZed::ePUB::MediaType;

TEST(MediaType, TheTwentyOneKnownTypesArePinnedInLookupOrder) {
    const QStringList expected{
        "application/xhtml+xml xhtml htm,html,xhtml,xml",
        "application/epub+zip epub ",
        "application/x-dtbncx+xml ncx ",
        "application/oebps-package+xml opf ",
        "image/jpeg jpg jpg,jpeg",
        "image/png png ",
        "image/gif gif ",
        "text/javascript js ",
        "text/css css ",
        "image/svg+xml svg ",
        "application/x-font-ttf ttf ",
        "application/x-font-truetype ttf ",
        "application/x-truetype-font ttf ",
        "application/vnd.ms-opentype otf ",
        "application/font-woff woff ",
        "audio/mpeg mp3 ",
        "audio/mp4 mp4 ",
        "audio/ogg ogg ",
        "application/smil+xml smil ",
        "application/adobe-page-template+xml xpgt ",
        "application/pls+xml pls ",
    };
    QStringList actual;
    for (const MediaType& type : MediaType::allTypes()) {
        // Fields are separated by one space, so a type without an extension list ends in a space.
        // The expected lines need that trailing space too.
        actual.append(type.name() + u' ' + type.defaultExtension() + u' ' + type.extensions().join(u','));
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(MediaType::imageTypes(),
              (QList<MediaType>{MediaType::jpg(), MediaType::png(), MediaType::gif(), MediaType::svg()}));
    EXPECT_EQ(MediaType::smil().name(), "application/smil+xml");
    EXPECT_EQ(MediaType::pls().name(), "application/pls+xml");
}

TEST(MediaType, ByNamePrefersTheKnownTypeElseMakesOneFromTheFileExtension) {
    // A known name settles the result, so the capitals in the file's extension do not matter.
    EXPECT_EQ(MediaType::by(QStringLiteral("image/png"), QStringLiteral("a/b.PNG")), MediaType::png());
    const MediaType webp = MediaType::by(QStringLiteral("image/webp"), QStringLiteral("img/p1.webp"));
    EXPECT_EQ(webp.name(), "image/webp");
    EXPECT_EQ(webp.defaultExtension(), "webp");
    EXPECT_TRUE(webp.extensions().isEmpty());
    // An empty name is not filled in from the extension: "xhtml" becomes the default extension,
    // but the result equals none of the known types.
    const MediaType unnamed = MediaType::by(QString(), QStringLiteral("text/ch1.xhtml"));
    EXPECT_EQ(unnamed.defaultExtension(), "xhtml");
    for (const MediaType& known : MediaType::allTypes()) {
        EXPECT_FALSE(unnamed == known);
    }
    EXPECT_EQ(MediaType::by(QStringLiteral("x/y"), std::nullopt).defaultExtension(), "");
}

TEST(MediaType, ByFileNameLooksOnlyAtExtensionLists) {
    struct Case {
        const char* fileName;
        std::optional<MediaType> expected;
    };
    // The default extension is not searched, so "opf" finds nothing although a known type has it.
    // The comparison keeps case, so "XHTML" is not found either.
    const Case cases[] = {
        {"OEBPS/content.opf", std::nullopt},
        {"page.jpeg", MediaType::jpg()},
        {"ch1.xml", MediaType::xhtml()},
        {"ch1.XHTML", std::nullopt},
        {"noextension", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaType::by(QString::fromUtf8(c.fileName)), c.expected) << c.fileName;
    }
}

TEST(MediaType, EqualityComparesAllThreeFields) {
    // The ttf types share extension and list, so only the name tells them apart. The next pair
    // differs in the list alone.
    EXPECT_FALSE(MediaType::fontTrueType() == MediaType::trueTypeFont());
    EXPECT_FALSE(MediaType(QStringLiteral("a"), QStringLiteral("b"), {QStringLiteral("c")}) ==
                 MediaType(QStringLiteral("a"), QStringLiteral("b")));
    // Leaving out the list means an empty one, which is what the known PNG type has.
    EXPECT_EQ(MediaType(QStringLiteral("image/png"), QStringLiteral("png")), MediaType::png());
}
