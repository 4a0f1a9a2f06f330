/*
 * Tests the family table, the environment round trip and the reload policy texts. The family loop
 * runs over allFamilies(), so a new table row is covered without a change here.
 */
#include <Platform/Widget/Widget.h>

#include <gtest/gtest.h>

using namespace Platform::Widget;

TEST(WidgetFamilies, names_round_trip_and_short_names_are_accepted) {
    for (WidgetFamily family : allFamilies()) {
        EXPECT_EQ(familyNamed(familyName(family)), family);
        EXPECT_GT(familySize(family).width(), 0);
    }
    EXPECT_EQ(familyNamed(QStringLiteral("small")), WidgetFamily::systemSmall);
    EXPECT_EQ(familyNamed(QStringLiteral("rectangular")), WidgetFamily::accessoryRectangular);
    // Matching is case-sensitive, and a null name matches no row.
    EXPECT_FALSE(familyNamed(QStringLiteral("Small")));
    EXPECT_FALSE(familyNamed(QString()));
}

TEST(WidgetFamilies, the_family_travels_in_the_environment) {
    Platform::Views::EnvironmentValues env;
    EXPECT_EQ(widgetFamily(env), WidgetFamily::systemSmall);
    // Starts as the fallback value, so only a family that really arrived can turn it into
    // systemLarge.
    WidgetFamily seen = WidgetFamily::systemSmall;
    const auto reader = Platform::Views::EnvironmentReader([&seen](const Platform::Views::EnvironmentValues& e) {
        seen = widgetFamily(e);
        return Platform::Views::EmptyView();
    });
    // Layout is what runs the reader's closure; the view on its own leaves `seen` untouched.
    Platform::Views::layout(withWidgetFamily(reader, WidgetFamily::systemLarge), {10, 10});
    EXPECT_EQ(seen, WidgetFamily::systemLarge);
}

TEST(ReloadPolicies, describe_themselves) {
    EXPECT_EQ(ReloadPolicy::never().description(), QStringLiteral("never"));
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_EQ(ReloadPolicy::after(at).description(), QStringLiteral("after 2026-01-02T03:04:05Z"));
    EXPECT_EQ(ReloadPolicy::after(at), ReloadPolicy::after(at));
    EXPECT_FALSE(ReloadPolicy::never() == ReloadPolicy::atEnd());
}
