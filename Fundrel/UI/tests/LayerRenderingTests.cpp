/*
 * Renders a red 10 by 10 widget onto a 20 by 20 canvas and checks that it is painted at its own
 * size, not stretched, with the rest of the image transparent.
 */
#include <Fundrel/LayerRendering.h>

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Fundrel;

TEST(LayerRendering, DrawsTheWidgetAtItsOwnSize)
{
    QWidget widget;
    widget.resize(10, 10);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget.setPalette(palette);
    const Platform::Image image = renderImage(widget, QSizeF(20, 20));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSizeF(20, 20));
    EXPECT_EQ(image.image().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.image().pixelColor(15, 15).alpha(), 0);
}
