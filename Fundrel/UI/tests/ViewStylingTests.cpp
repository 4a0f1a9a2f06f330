/*
 * Applies shadows, rounded corners and snapshots to plain widgets and reads the result from their
 * layers or from rendered pixels. Shadow paths and corner shapes depend on a view's size, so the
 * helpers register bounds observations that recompute them, and the tests trigger these with
 * Platform::setFrame. A later style call has to replace the earlier observation, or both would
 * write to the same layer. The observations are also tested directly for replacement by key,
 * lifetime and invalidation.
 */
#include <Fundrel/ViewStyling.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/UI/CALayer.h>

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Fundrel;
using Platform::UIRectCorner;

namespace {

// Reduces the path to its bounding rectangle for easy comparison. A layer without a path gives an
// empty rectangle.
QRectF shadowRect(QWidget& view) {
    const auto path = Platform::layer(&view).shadowPath();
    return path ? path->boundingRect() : QRectF();
}

} // namespace

TEST(ViewStyling, DefaultShadowPathFollowsTheBounds) {
    QWidget view;
    view.resize(100, 100);
    applyDefaultShadow(&view, QSizeF(0, 2));
    EXPECT_TRUE(hasShadowApplied(&view));
    EXPECT_FLOAT_EQ(Platform::layer(&view).shadowOpacity(), 0.15f);
    EXPECT_EQ(Platform::layer(&view).shadowRadius(), 8);
    EXPECT_EQ(shadowRect(view), QRectF(0, 0, 100, 100));
    Platform::setFrame(&view, QRectF(0, 0, 200, 100));
    EXPECT_EQ(shadowRect(view), QRectF(0, 0, 200, 100));

    // A path given later stops the automatic one; updateIfNeeded only touches a shadow.
    QPainterPath custom;
    custom.addEllipse(QRectF(0, 0, 10, 10));
    // The explicit path must end the automatic tracking, so the resize to 300 by 300 leaves the
    // ellipse's bounds of 10 by 10 in place.
    applyShadow(&view, Qt::red, QSizeF(), 1, 4, custom);
    Platform::setFrame(&view, QRectF(0, 0, 300, 300));
    EXPECT_EQ(shadowRect(view), QRectF(0, 0, 10, 10));

    undoShadow(&view);
    EXPECT_FALSE(hasShadowApplied(&view));
    // With the shadow undone, neither this call nor the next resize may bring a path back.
    updateIfNeeded(&view, custom);
    EXPECT_FALSE(Platform::layer(&view).shadowPath().has_value());
    Platform::setFrame(&view, QRectF(0, 0, 50, 50));
    EXPECT_FALSE(Platform::layer(&view).shadowPath().has_value());

    applyShadow(&view, Qt::black, QSizeF(), 1, 0);
    EXPECT_FALSE(hasShadowApplied(&view)) << "a radius of 0 is no shadow";
}

TEST(ViewStyling, RoundingFollowsTheBoundsAndTheLatestCallWins) {
    QWidget view;
    view.resize(40, 40);
    setRounded(&view);
    // A square view becomes a circle with a radius of half its side: 40 / 2 = 20, and 60 / 2 = 30
    // after the resize.
    EXPECT_EQ(Platform::layer(&view).cornerRadius(), 20);
    EXPECT_TRUE(Platform::layer(&view).masksToBounds());
    Platform::setFrame(&view, QRectF(0, 0, 60, 60));
    EXPECT_EQ(Platform::layer(&view).cornerRadius(), 30);

    const UIRectCorner fourSingles =
        UIRectCorner::topLeft | UIRectCorner::topRight | UIRectCorner::bottomLeft | UIRectCorner::bottomRight;
    // Naming all four corners still goes through a mask with its own radius, not through the
    // layer's cornerRadius. The mask's path spans the whole view and is rebuilt on a resize.
    roundCorners(&view, fourSingles, [] { return 5.0; });
    ASSERT_NE(Platform::layer(&view).mask(), nullptr);
    EXPECT_EQ(Platform::layer(&view).mask()->path().boundingRect(), QRectF(0, 0, 60, 60));
    Platform::setFrame(&view, QRectF(0, 0, 80, 30));
    EXPECT_EQ(Platform::layer(&view).mask()->path().boundingRect(), QRectF(0, 0, 80, 30));
    EXPECT_EQ(Platform::layer(&view).cornerRadius(), 30) << "the replaced rounding no longer runs";
    // The two rounding calls share one slot: the second observation replaced the first instead of
    // joining it.
    EXPECT_EQ(boundsChangeObservations(&view).size(), 1u);
}

TEST(ViewStyling, TopCornersMaskLeavesTheBottomSquare) {
    QWidget view;
    view.resize(40, 40);
    roundCorners(&view, UIRectCorner::topLeft | UIRectCorner::topRight, [] { return 10.0; });
    const QPainterPath path = Platform::layer(&view).mask()->path();
    // With a radius of 10 the corner arc is centred on (10, 10). This point is about 13.4 away
    // from it, so it is cut off, while the same spot at the square bottom stays inside.
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(39.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 39.5)));
    EXPECT_TRUE(path.contains(QPointF(39.5, 39.5)));
}

TEST(ViewStyling, KeyedObservationsReplaceAndHoldTheViewWeakly) {
    auto view = std::make_unique<QWidget>();
    view->resize(10, 10);
    int first = 0, second = 0;
    observeBoundsChange(view.get(), "k", [&](QWidget&) { ++first; });
    // The same key replaces the first observation, so one resize counts here and not there. The
    // returned handle is kept for the steps below.
    auto kept = observeBoundsChange(view.get(), "k", [&](QWidget&) { ++second; });
    Platform::setFrame(view.get(), QRectF(0, 0, 20, 20));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Platform::setFrame(view.get(), QRectF(5, 5, 20, 20)); // moved, not resized
    EXPECT_EQ(second, 1);

    // Emptying the view's list drops the view's own reference but does not invalidate the
    // observation. It goes on until the last holder lets go or invalidates it.
    setBoundsChangeObservations(view.get(), {});
    Platform::setFrame(view.get(), QRectF(0, 0, 30, 30));
    EXPECT_EQ(second, 2) << "the caller still holds it";
    kept->invalidate();
    Platform::setFrame(view.get(), QRectF(0, 0, 40, 40));
    EXPECT_EQ(second, 2);

    auto last = observeBoundsChange(view.get(), "z", [&](QWidget&) { ++second; });
    // An observation must not keep its view alive or point to a dead one: once the view is gone,
    // the handle turns invalid and returns null.
    view.reset();
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(last->view(), nullptr);
}

TEST(ViewStyling, SnapshotsShowTheColouredSubviewWhereItIs) {
    QWidget view;
    view.resize(40, 20);
    Platform::setBackgroundColor(&view, QColor(Qt::white));
    auto* red = new QWidget(&view);
    red->setGeometry(20, 0, 20, 20);
    Platform::setBackgroundColor(red, QColor(Qt::red));

    const Platform::Image picture = Platform::blockingWait(snapshot(&view, QSizeF(40, 20)));
    ASSERT_FALSE(picture.isNull());
    const QImage pixels = picture.image();
    const double scale = picture.scale();
    // Coordinates are in points while the image is in device pixels, hence the scale. At a scale
    // of 2, point (5, 10) is pixel (10, 20), left of the red half that starts at x = 20.
    EXPECT_EQ(pixels.pixelColor(int(5 * scale), int(10 * scale)), QColor(Qt::white));
    EXPECT_EQ(pixels.pixelColor(int(30 * scale), int(10 * scale)), QColor(Qt::red));
    // Writes the picture for inspection by eye when the variable names a folder; the checks do not
    // depend on it.
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        pixels.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("fundrel-snapshot.png")));
    }

    const auto imageView = snapshotView(&view);
    EXPECT_EQ(imageView->image().size(), QSizeF(40, 20));
    EXPECT_EQ(imageView->image().image().pixelColor(int(30 * scale), int(10 * scale)), QColor(Qt::red));
}

TEST(ViewStyling, RoundedViewIsClippedAtItsCorners) {
    QWidget view;
    view.resize(40, 40);
    Platform::setBackgroundColor(&view, QColor(Qt::blue));
    setRounded(&view);
    const QImage pixels = view.grab().toImage();
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        pixels.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("fundrel-rounded.png")));
    }
    // The circle has radius 20 around (20, 20). Pixel (1, 1) is about 26 away and must not show
    // the background, while the centre must.
    EXPECT_NE(pixels.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(pixels.pixelColor(20, 20), QColor(Qt::blue));
}
