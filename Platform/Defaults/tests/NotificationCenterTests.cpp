/*
 * Checks that posts are matched by name and stop once a token is reset, and that a token can still
 * be reset after its centre has been destroyed.
 */
#include <Platform/NotificationCenter.h>

#include <gtest/gtest.h>

using Platform::NotificationCenter;

TEST(NotificationCenter, PostReachesObserversOfThatNameUntilTheirTokenEnds) {
    NotificationCenter center;
    int refreshes = 0;
    int others = 0;
    auto token = center.addObserver(QStringLiteral("needRefreshPageMode"),
                                    [&](const QString&, const QVariant&) { ++refreshes; });
    auto otherToken = center.addObserver(QStringLiteral("other"),
                                         [&](const QString&, const QVariant&) { ++others; });
    center.post(QStringLiteral("needRefreshPageMode"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(others, 0);
    token.reset();
    center.post(QStringLiteral("needRefreshPageMode"));
    EXPECT_EQ(refreshes, 1);
}

TEST(NotificationCenter, TokenMayOutliveItsCentre) {
    NotificationCenter::Token token;
    {
        NotificationCenter center;
        token = center.addObserver(QStringLiteral("x"), [](const QString&, const QVariant&) {});
    }
    // The weak reference can no longer be locked, so nothing is erased, yet the id is still
    // cleared and the token tests false.
    token.reset();
    EXPECT_FALSE(token);
}
