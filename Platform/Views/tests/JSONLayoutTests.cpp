/*
 * Runs layout tests described as data: a JSON file supplies view trees, surface sizes and expected
 * frames, and one loop lays out each tree in both directions and compares. Expected frames are
 * written for left to right, and the right-to-left values are computed from them, so a fixture
 * states its numbers once.
 */
#include "ViewFromJSON.h"

#include <Platform/Testing/TestPaths.h>
#include <Platform/Views/Layout.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Platform::Views;

namespace {

// Each fixture: a view tree, the size it is laid out in, and the expected frames of its
// tagged views ("x", "y", "w", "h"; a component left out is not checked). Every fixture runs
// left to right and, mirrored, right to left; "maxMeasures" bounds the pass's measurements.
TEST(JSONLayouts, every_fixture_places_its_tagged_views) {
    QFile file(Platform::Testing::sourceDir() + QStringLiteral("/Platform/Views/tests/fixtures/layouts.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray fixtures = QJsonDocument::fromJson(file.readAll()).array();
    // A file that does not parse also gives an empty array, and without this stop the loop would
    // pass having checked nothing.
    ASSERT_FALSE(fixtures.isEmpty());
    for (const QJsonValue& value : fixtures) {
        const QJsonObject fixture = value.toObject();
        const std::string name = fixture.value(QStringLiteral("name")).toString().toStdString();
        const QJsonArray size = fixture.value(QStringLiteral("size")).toArray();
        const QSizeF bounds(size.at(0).toDouble(), size.at(1).toDouble());
        const View view = viewFromJSON(fixture.value(QStringLiteral("view")));
        for (LayoutDirection direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
            EnvironmentValues env;
            env.layoutDirection = direction;
            const Layout result = layout(view, bounds, env);
            const bool mirrored = direction == LayoutDirection::rightToLeft;
            const QJsonObject frames = fixture.value(QStringLiteral("frames")).toObject();
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                const auto frame = result.frameOf(it.key());
                // Stops the test here, as the optional is dereferenced below.
                ASSERT_TRUE(frame) << name << " " << it.key().toStdString();
                const QJsonObject e = it.value().toObject();
                const std::string where = name + (mirrored ? " (rtl) " : " ") + it.key().toStdString() + "\n" + result.dump().toStdString();
                if (e.contains(QStringLiteral("x")) && e.contains(QStringLiteral("w"))) {
                    const double x = e.value(QStringLiteral("x")).toDouble(), w = e.value(QStringLiteral("w")).toDouble();
                    // Mirroring keeps the distance to the opposite edge: x 10 and w 30 in a width
                    // of 100 become 100 - 10 - 30 = 60. This needs the width, so x is checked only
                    // where the fixture gives w as well.
                    EXPECT_DOUBLE_EQ(frame->x(), mirrored ? bounds.width() - x - w : x) << where;
                }
                // Width, y and height are the same in both directions, so they are compared
                // without conversion.
                auto check = [&](const char* key, double actual) {
                    if (e.contains(QLatin1String(key))) {
                        EXPECT_DOUBLE_EQ(actual, e.value(QLatin1String(key)).toDouble()) << key << " of " << where;
                    }
                };
                check("w", frame->width());
                check("y", frame->y());
                check("h", frame->height());
            }
            if (fixture.contains(QStringLiteral("maxMeasures"))) {
                // The bound applies to each direction separately, since each has its own layout
                // pass and count.
                EXPECT_LE(result.measureCount, fixture.value(QStringLiteral("maxMeasures")).toInt()) << name;
            }
        }
    }
}

} // namespace
