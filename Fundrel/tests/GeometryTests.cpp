#include <Fundrel/GeometryPoint.h>
#include <Fundrel/GeometryRect.h>
#include <Fundrel/GeometrySize.h>
#include <Fundrel/PageFormType.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Fundrel;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Exact comparison: QSizeF's own is fuzzy.
void expectSize(QSizeF actual, QSizeF expected)
{
    EXPECT_EQ(actual.width(), expected.width());
    EXPECT_EQ(actual.height(), expected.height());
}

// A one-page PDF whose media box is 612 x 792 points, turned by `rotation` degrees.
} // namespace

TEST(GeometrySize, FitsTheLongerSideToTheBox)
{
    const std::tuple<QSizeF, double, QSizeF> cases[] = {
        {{400, 300}, 100, {100, 75}}, {{300, 400}, 100, {75, 100}}, {{3, 2}, 100, {100, 67}},
        {{200, 200}, 100, {100, 100}}, {{50, 20}, 100, {100, 40}}, {{3, 2}, 3, {3, 2}},
        {{2, 3}, 3, {2, 3}}, {{4, 1}, 2, {2, 1}},
    };
    for (const auto& [size, box, expected] : cases)
        expectSize(fitIn(size, box), expected);
}

TEST(GeometrySize, ClassifiesAndMeasures)
{
    EXPECT_EQ(formType(QSizeF(10, 10)), PageFormType::squared);
    EXPECT_EQ(formType(QSizeF(10, 5)), PageFormType::horizontal);
    EXPECT_EQ(formType(QSizeF(5, 10)), PageFormType::vertical);
    EXPECT_EQ(formType(QSizeF(notANumber, 10)), PageFormType::vertical);
    EXPECT_FALSE(isSquared(QSizeF(notANumber, 10)) || isHorizontal(QSizeF(notANumber, 10)) || isVertical(QSizeF(notANumber, 10)));
    EXPECT_TRUE(isFormType(QRectF(0, 0, 10, 5), PageFormType::horizontal));

    EXPECT_EQ(ratio(QSizeF(0, 0)), 0);
    EXPECT_EQ(ratio(QSizeF(5, 0)), infinity);
    EXPECT_TRUE(fitsInSize(QSizeF(100, 50), QSizeF(60, 120)));
    EXPECT_FALSE(fitsInSize(QSizeF(100, 50), QSizeF(60, 90)));
    expectSize(nonNegative(QSizeF(-1, 5)), QSizeF(0, 5));
    expectSize(nonNegative(QSizeF(notANumber, 5)), QSizeF(0, 5));
    expectSize(ceiled(QSizeF(1.2, 2.7)), QSizeF(2, 3));
    expectSize(floored(QSizeF(1.2, 2.7)), QSizeF(1, 2));
    EXPECT_TRUE(notEqualTo(QSizeF(1, 2), QSizeF(1, 2.000000000001)));
    EXPECT_EQ(rangedBetween(notANumber, 1, 5), 1);
    EXPECT_EQ(rangedBetween(9, 1, 5), 5);
    EXPECT_EQ(rangedBetween(-9, 1, 5), 1);
}

TEST(GeometryPoint, ComputesComponentWise)
{
    EXPECT_EQ(substract(QPointF(5, 5), QPointF(2, 1)), QPointF(3, 4));
    EXPECT_EQ(module(QPointF(3, 4)), 5);
    EXPECT_EQ(divide(QPointF(6, 8), QPointF(2, 4)), QPointF(3, 2));
    EXPECT_TRUE(containsInfinite(divide(QPointF(1, 1), 0.0)));
    EXPECT_TRUE(containsNaN(QPointF(notANumber, 0)));
}

TEST(GeometryRect, BuildsAndStandardises)
{
    EXPECT_EQ(rect(QList<QPointF>{}), QRectF(0, 0, 0, 0));
    EXPECT_EQ(rect(QList<QPointF>{{3, 4}}), QRectF(3, 4, 0, 0));
    EXPECT_EQ(rect(QList<QPointF>{{3, 4}, {-1, 10}, {2, 0}}), QRectF(-1, 0, 4, 10));
    EXPECT_EQ(rect(QPointF(10, 10), QSizeF(4, 2)), QRectF(8, 9, 4, 2));
    EXPECT_EQ(center(QRectF(10, 0, -4, 2)), QPointF(8, 1));
    EXPECT_EQ(translating(QRectF(10, 0, -4, 2), 1, 1), QRectF(7, 1, 4, 2));
    EXPECT_EQ(scaledFromCenterBy(QRectF(0, 0, 10, 10), 2), QRectF(-5, -5, 20, 20));
    const auto corners = vertices(QRectF(0, 0, 2, 1));
    EXPECT_EQ(corners[1], QPointF(2, 0));
    EXPECT_EQ(corners[3], QPointF(0, 1));
}

TEST(GeometryRect, DescribesTheStandardisedRectangle)
{
    EXPECT_EQ(description(QRectF(0, 0, 10, 20)), QStringLiteral("x: 0.0, y: 0.0, width: 10.0, height: 20.0"));
    EXPECT_EQ(description(QRectF(10, 0, -4, 2)), QStringLiteral("x: 6.0, y: 0.0, width: 4.0, height: 2.0"));
    const std::pair<double, const char*> numbers[] = {
        {0.1, "0.1"}, {-2.5, "-2.5"}, {1e16, "1e+16"}, {1.5e-5, "1.5e-05"}, {0.0001, "0.0001"},
        {123456.789, "123456.789"}, {1e15, "1000000000000000.0"}, {notANumber, "nan"}, {-infinity, "-inf"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(doubleDescription(value), QString::fromLatin1(text));
}
