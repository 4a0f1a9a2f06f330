/*
 * Renders the cover, avatar and stack views off screen and checks them by the frames of tagged
 * parts and by single pixels. Plain coloured pictures make it clear which layer a pixel belongs
 * to. The pixel positions are derived from the measured frames, so each test renders first and
 * then reads the layout of that render. The URL tests use files in a temporary folder for loading
 * and failing.
 */
#include <KaviroUI/ComicCoverView.h>
#include <KaviroUI/PublisherAvatarView.h>

#include <Platform/Views/ImageRenderer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace KaviroUI {
namespace {

using namespace Platform::Views;

const QColor coverRed(220, 30, 30);

// With transparentMiddle, a centred hole half as wide and high is cut: for 60 by 60 it spans 15 to
// 45 both ways.
Platform::Image solid(QSize size, QColor color, bool transparentMiddle = false)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    if (transparentMiddle) {
        QPainter painter(&image);
        // Clear mode is needed to erase, because painting a transparent colour in the default mode
        // would leave the fill unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), Qt::transparent);
    }
    return Platform::Image(image, 1);
}

// The flag chooses between the picture as it stands at once and the one after loading has
// finished. The image is also written to a folder when the environment variable names one; the
// checks do not depend on that.
QImage rendered(ImageRenderer& renderer, QSizeF size, const QString& name, bool loaded = false)
{
    QImage image = loaded ? renderer.renderLoaded(size) : renderer.render(size);
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png"));
    return image;
}

// Compares channel by channel. The alpha limit keeps a transparent pixel from matching, whatever
// its colour values. The wide default tolerance leaves room for the gloss, which shifts the
// picture's colour.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() > 200;
}

TEST(ImageSource, aURLSourceOnlyFromTextThatParses)
{
    const auto source = ImageSource::url(QStringLiteral("https://example.com/a.png"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kind(), ImageSource::Kind::url);
    EXPECT_EQ(source->urlValue(), QUrl("https://example.com/a.png"));
    // One empty text, and one with a space in the host and a broken percent escape.
    for (const char* text : {"", "http://exa mple.com/%zz"})
        EXPECT_FALSE(ImageSource::url(QString::fromUtf8(text))) << text;
    EXPECT_EQ(ImageSource::image(solid({2, 2}, Qt::red)).kind(), ImageSource::Kind::image);
}

TEST(ComicCoverView, anImageCoverLiesOnItsSheetsWithItsBorderInside)
{
    // A count of -1 must look just like 0: no sheets and no failure.
    const struct { int pageCount; bool sheetShows; } table[] = {{2, true}, {0, false}, {-1, false}};
    for (const auto& row : table) {
        ImageRenderer renderer(ComicCoverView::cover(solid({100, 150}, coverRed), 8, 6, row.pageCount));
        // Two pixels to a point, which is why the positions below are doubled before a pixel is
        // read.
        renderer.setScale(2);
        const QString name = QStringLiteral("cover-image-%1").arg(row.pageCount);
        const QImage image = rendered(renderer, {200, 200}, name);
        const QRectF cover = *renderer.lastLayout().frameOf("cover");
        EXPECT_NEAR(cover.width() / cover.height(), 100.0 / 150.0, 0.01) << "fitted by the image's ratio";
        EXPECT_TRUE(near(image.pixelColor(cover.center().toPoint() * 2), coverRed)) << "drawn at once";
        // Just right of the cover, half way down: the front sheet (6 points out) or nothing.
        const QPoint besideCover = QPointF(cover.right() + 3, cover.center().y()).toPoint() * 2;
        // Compared with the expected flag, so the row with sheets must show white there and the
        // other rows must not. Three points out lies within the 6 that the front sheet sticks out.
        EXPECT_EQ(near(image.pixelColor(besideCover), Qt::white, 10), row.sheetShows) << row.pageCount;
        // The border's grey shows inside the bottom edge; nothing is drawn left of the cover.
        const QColor edge = image.pixelColor(QPointF(cover.center().x(), cover.bottom() - 0.75).toPoint() * 2);
        // The sample is 0.75 points inside the edge, within the border of 1 point. Grey at 0.3
        // over a green of 30 gives about 64, well above the limit of 45.
        EXPECT_GT(edge.green(), coverRed.green() + 15) << "the grey border over the picture";
        // The sheets move only to the right, so the left side has to stay fully transparent.
        EXPECT_EQ(image.pixelColor(QPointF(cover.left() - 1, cover.center().y()).toPoint() * 2).alpha(), 0);
    }
}

TEST(ComicCoverView, aURLCoverShowsThePlaceholderUntilItsImageArrives)
{
    QTemporaryDir folder;
    const QString wide = folder.filePath("wide.png");
    // A ratio of 2 is far from the placeholder's 0.65, so the frame alone shows which of the two
    // is laid out.
    ASSERT_TRUE(solid({200, 100}, coverRed).image().save(wide));

    ImageRenderer renderer(ComicCoverView::url(QUrl::fromLocalFile(wide), 4, 5, 2));
    // Rendered without waiting, so the load has not delivered its picture and the placeholder is
    // laid out.
    QImage image = rendered(renderer, {200, 200}, "cover-url-loading");
    const QRectF placeholder = *renderer.lastLayout().frameOf("coverPlaceholder");
    EXPECT_NEAR(placeholder.width() / placeholder.height(), 0.65, 0.01);
    EXPECT_TRUE(near(image.pixelColor(placeholder.center().toPoint()), frameworkGray(), 12));
    EXPECT_TRUE(near(image.pixelColor(QPointF(placeholder.right() + 3, placeholder.center().y()).toPoint()), Qt::white, 10))
        << "the sheets stand behind the placeholder";

    image = rendered(renderer, {200, 200}, "cover-url-loaded", true);
    EXPECT_FALSE(renderer.lastLayout().frameOf("coverPlaceholder"));
    const QRectF cover = *renderer.lastLayout().frameOf("cover");
    EXPECT_NEAR(cover.width() / cover.height(), 2.0, 0.02) << "the image's own proportions";
    EXPECT_TRUE(near(image.pixelColor(cover.center().toPoint()), coverRed));

    // Waits for the load to end as well, so a placeholder found here comes from the failure and
    // not from a load still running.
    ImageRenderer failing(ComicCoverView::url(QUrl::fromLocalFile(folder.filePath("missing.png")), 4, 5, 2));
    rendered(failing, {200, 200}, "cover-url-failed", true);
    EXPECT_TRUE(failing.lastLayout().frameOf("coverPlaceholder")) << "a failed load keeps the placeholder";
}

TEST(PublisherAvatarView, aSquareWithAGlowingBandAndAWhiteBackedPicture)
{
    // The inner radius is corner minus border: 24 - 10 = 14 and 24 - 4 = 20, while 24 - 30 falls
    // below zero.
    const struct { double borderWidth; double cornerRadius; double inner; } table[] = {
        {10, 24, 14}, {4, 24, 20}, {30, 24, 0}};
    for (const auto& row : table) {
        // The hole in the middle of the picture is what lets the white backing be seen at the
        // centre.
        PublisherAvatarView avatar{ImageSource::image(solid({60, 60}, QColor(40, 90, 200), true)), row.cornerRadius,
                                   row.borderWidth};
        EXPECT_EQ(avatar.innerCornerRadius(), row.inner) << "a negative inner radius clamps to 0";
        ImageRenderer renderer(avatar);
        const QImage image = rendered(renderer, {160, 120}, QStringLiteral("avatar-%1").arg(row.borderWidth));
        const QRectF square = *renderer.lastLayout().frameOf("avatar");
        // The area offered is 160 by 120, so its height sets the side of the square.
        EXPECT_EQ(square.size(), QSizeF(120, 120)) << "square, as large as fits";
        EXPECT_EQ(*renderer.lastLayout().frameOf("avatarPicture"), square.adjusted(row.borderWidth, row.borderWidth,
                                                                                   -row.borderWidth, -row.borderWidth));
        EXPECT_TRUE(near(image.pixelColor(square.center().toPoint()), Qt::white, 5)) << "transparent parts show white";
        // The band glows alike on every side.
        const double band = row.borderWidth / 2;
        // Samples the middle of the border strip. The picture has one colour around its hole, so
        // the sides should match closely at each border width.
        const QColor left = image.pixelColor(QPointF(square.left() + band, square.center().y()).toPoint());
        const QColor right = image.pixelColor(QPointF(square.right() - band, square.center().y()).toPoint());
        const QColor bottom = image.pixelColor(QPointF(square.center().x(), square.bottom() - band).toPoint());
        EXPECT_TRUE(near(left, right, 12) && near(left, bottom, 12)) << row.borderWidth;
    }
    // Neither factory sets the border width, so both must leave the default of the struct.
    EXPECT_EQ(PublisherAvatarView::image(solid({2, 2}, Qt::red), 12).borderWidth, 10);
    EXPECT_EQ(PublisherAvatarView::url(QUrl("https://example.com/p.png"), 12).borderWidth, 10);
}

TEST(SeriesStackView, fansUpToThreeCoversOnOneBaseLine)
{
    // The first three colours differ in their strongest channel, so each visible cover can be told
    // apart; the last two only make the list longer than the fan.
    const QColor colours[] = {coverRed, QColor(30, 60, 220), QColor(30, 180, 60), Qt::black, Qt::black};
    std::vector<Platform::Image> covers;
    for (const QColor& colour : colours)
        covers.push_back(solid({100, 150}, colour));
    const struct { std::size_t count; int shown; } table[] = {{0, 0}, {1, 1}, {2, 2}, {5, 3}};
    for (const auto& row : table) {
        const auto stack = SeriesStackView::covers({covers.begin(), covers.begin() + long(row.count)}, 30);
        ImageRenderer renderer(stack);
        const QImage image = rendered(renderer, {300, 240}, QStringLiteral("stack-%1").arg(row.count));
        const Layout& layout = renderer.lastLayout();
        for (int offset = 0; offset < 3; ++offset)
            EXPECT_EQ(bool(layout.frameOf(QStringLiteral("stack%1").arg(offset))), offset < row.shown) << row.count;
        // With no covers there is no front frame, and dereferencing it below would be invalid.
        if (row.shown == 0) {
            EXPECT_TRUE(layout.frameOf("cover") == std::nullopt);
            continue;
        }
        const QRectF front = *layout.frameOf("stack0");
        EXPECT_NEAR(front.bottom(), 240, 0.5) << "standing on the bottom";
        // The height of 240 limits the size: 240 × 100 / 150 = 160, which fits into the width of
        // 300.
        EXPECT_NEAR(front.width(), 160, 0.5);
        // Beside the front cover the others peek out: the second, tilted clockwise and moved
        // right, at the top right; the third, tilted the other way and moved left, at the top left.
        // (The gloss lightens them: tell them by their strongest channel.)
        const QColor right = image.pixelColor(QPointF(front.right() + 16, front.top() + 30).toPoint());
        const QColor left = image.pixelColor(QPointF(front.left() - 10, front.top() + 40).toPoint());
        // At a width of 300 the sheets of the front cover reach 2 × 4.5 = 9 points out, so 16
        // points to the right is past them and shows the second cover. The comparison also demands
        // that nothing blue is there when only one cover is shown.
        EXPECT_EQ(right.blue() > right.red() + 60 && right.alpha() == 255, row.shown >= 2) << row.count;
        // The front cover has no sheets on its left, so green at this place can only come from the
        // third cover.
        EXPECT_EQ(left.green() > left.red() + 40 && left.alpha() == 255, row.shown >= 3) << row.count;
    }
}

} // namespace
} // namespace KaviroUI
