/*
 * Checks that painter scopes nest and that drawing reaches just the given rectangle of the current
 * painter. Small in-memory images serve as targets, so results can be read back pixel by pixel.
 */
#include <Platform/GraphicsContext.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace Platform;

TEST(GraphicsContext, ContextsNestAndTheOuterOneReturns) {
    QImage outerTarget(4, 4, QImage::Format_ARGB32);
    QImage innerTarget(4, 4, QImage::Format_ARGB32);
    QPainter outer(&outerTarget);
    QPainter inner(&innerTarget);
    // Creating painters does not make them current; only a scope does.
    EXPECT_EQ(currentContext(), nullptr);
    {
        ScopedCurrentContext a(outer);
        {
            ScopedCurrentContext b(inner);
            EXPECT_EQ(currentContext(), &inner);
        }
        EXPECT_EQ(currentContext(), &outer);
    }
    EXPECT_EQ(currentContext(), nullptr);
}

TEST(GraphicsContext, DrawingFillsTheRectangleAndNeedsAContext) {
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage target(10, 10, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    // No scope is open yet, so a valid image is still refused.
    EXPECT_FALSE(drawInCurrentContext(Image(red), QRectF(0, 0, 10, 10)));
    {
        QPainter painter(&target);
        ScopedCurrentContext current(painter);
        // The 2 by 2 image is stretched over the upper half, rows 0 to 4. The null image after it
        // covers the whole target but must draw nothing.
        EXPECT_TRUE(drawInCurrentContext(Image(red), QRectF(0, 0, 10, 5)));
        EXPECT_FALSE(drawInCurrentContext(Image(), QRectF(0, 0, 10, 10)));
    }
    // Row 2 lies inside the filled half and row 8 below it, where the target must still be
    // transparent.
    EXPECT_EQ(target.pixelColor(5, 2), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(5, 8).alpha(), 0);
}
