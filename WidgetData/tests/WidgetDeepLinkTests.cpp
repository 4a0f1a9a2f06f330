/*
 * Checks that a comic's identifier and optional index survive being written as a widget link and
 * read back, and fixes what the reader accepts. The first test goes from values to link to values,
 * reading both the QUrl and its encoded text. The second starts from hand-written links and
 * compares each result with a table. The tests share no state.
 */
#include <WidgetShared/WidgetDeepLink.h>

#include <gtest/gtest.h>

using namespace WidgetShared;
using WidgetDeepLink::ComicIndexAndID;

namespace {

TEST(WidgetDeepLinks, identifiers_survive_a_round_trip) {
    // Each entry holds characters that could be lost or misread in a URL path: separators, query
    // and fragment marks, or a dot segment. "%2F" must come back as those three characters, so
    // escapes may be decoded only once.
    const QString identifiers[] = {QStringLiteral("3f2a9c"), QStringLiteral("with space"), QStringLiteral("Ünïcødé"),
                                   QStringLiteral("a/b"), QStringLiteral("q?x=1"), QStringLiteral("frag#1"),
                                   QStringLiteral("100%"), QStringLiteral("%2F"), QStringLiteral("/lead"), QStringLiteral("..")};
    for (const QString& id : identifiers) {
        // A missing index must stay missing rather than become 0, and a negative one keeps its
        // sign.
        for (std::optional<qint64> index : {std::optional<qint64>(), std::optional<qint64>(2), std::optional<qint64>(-7)}) {
            const QUrl link = WidgetDeepLink::url(id, index);
            EXPECT_EQ(link.scheme(), QStringLiteral("widget-deeplink"));
            EXPECT_EQ(WidgetDeepLink::comicIndexAndID(link), (ComicIndexAndID{id, index})) << link.toString().toStdString();
            EXPECT_EQ(WidgetDeepLink::comicIndexAndID(link.toString(QUrl::FullyEncoded)), (ComicIndexAndID{id, index}));
        }
    }
    // The third slash leaves the host empty. With two, "3f2a9c" would be the host and "2" would be
    // read as the identifier.
    EXPECT_EQ(WidgetDeepLink::url(QStringLiteral("3f2a9c"), 2).toString(), QStringLiteral("widget-deeplink:///3f2a9c/2"));
    EXPECT_EQ(WidgetDeepLink::url(QStringLiteral("3f2a9c")).toString(), QStringLiteral("widget-deeplink:///3f2a9c"));
}

TEST(WidgetDeepLinks, reading_follows_the_grammar) {
    struct Case { const char* link; std::optional<ComicIndexAndID> expected; };
    // Empty path segments are skipped and those after the index ignored. An index that is not a
    // whole number or exceeds 64 bits is dropped, but the identifier still counts: "a/2.5" gives
    // "a" alone.
    const Case cases[] = {
        {"widget-deeplink:///3f2a9c", ComicIndexAndID{QStringLiteral("3f2a9c"), std::nullopt}},
        {"widget-deeplink:////3f2a9c/2", ComicIndexAndID{QStringLiteral("3f2a9c"), 2}},
        {"widget-deeplink:///3f2a9c/2/", ComicIndexAndID{QStringLiteral("3f2a9c"), 2}},
        {"widget-deeplink://3f2a9c/2", ComicIndexAndID{QStringLiteral("2"), std::nullopt}},
        {"widget-deeplink:///a/x2", ComicIndexAndID{QStringLiteral("a"), std::nullopt}},
        {"widget-deeplink:///a/2.5", ComicIndexAndID{QStringLiteral("a"), std::nullopt}},
        {"widget-deeplink:///a/+2", ComicIndexAndID{QStringLiteral("a"), 2}},
        {"widget-deeplink:///a/-1", ComicIndexAndID{QStringLiteral("a"), -1}},
        {"widget-deeplink:///a/9223372036854775807", ComicIndexAndID{QStringLiteral("a"), 9223372036854775807LL}},
        {"widget-deeplink:///a/9223372036854775808", ComicIndexAndID{QStringLiteral("a"), std::nullopt}},
        {"widget-deeplink:///a/1/2/3", ComicIndexAndID{QStringLiteral("a"), 1}},
        {"widget-deeplink:///a%20b/1", ComicIndexAndID{QStringLiteral("a b"), 1}},
        {"widget-deeplink://", std::nullopt},
        {"widget-deeplink:///", std::nullopt},
        {"other:///a/1", std::nullopt},
        {"Widget-Deeplink:///a/1", std::nullopt},
        {"a/1", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.link);
        EXPECT_EQ(WidgetDeepLink::comicIndexAndID(text), c.expected) << c.link;
        // The identifier alone must be found exactly when the pair is, even if the index was
        // dropped.
        EXPECT_EQ(WidgetDeepLink::comicID(text), c.expected ? std::optional<QString>(c.expected->id) : std::nullopt) << c.link;
    }
    EXPECT_FALSE(WidgetDeepLink::comicIndexAndID(WidgetDeepLink::url(QString())));
}

} // namespace
