/*
 * Tests the button's look, animations, taps and layout by advancing a test clock and reading back
 * rendered pixels and layer values. The fixture places the button 10 points inside a white window,
 * picture() renders that window at four pixels per point, and tinted() samples the result in the
 * button's own coordinates. A change of state may animate, so tests settle() before they check a
 * final look and advance by smaller steps to see one in between. Two further tests build their own
 * window, one to place the button by constraints and one to compare frames of a title change.
 */
#include <KaviroUI/DownloadButton.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace KaviroUI {
namespace {

using namespace std::chrono_literals;
using State = DownloadButton::State;

const QColor tint(200, 0, 0);

// A button on a white window, tinted, settled after each change.
class DownloadButtonTest : public ::testing::Test {
protected:
    DownloadButton& makeButton(State state, QSize size)
    {
        // The 20 extra points leave a margin of 10 on each side, the same 10 that tinted() adds to
        // its points.
        m_window.resize(size + QSize(20, 20));
        m_button = new DownloadButton(std::move(state), &m_window);
        Platform::setTintColor(&m_window, tint);
        Platform::setFrame(m_button, QRectF(QPointF(10, 10), size));
        settle();
        return *m_button;
    }
    // One second is well past the 0.2 seconds the button's animations take.
    void settle() { m_clock.advance(1s); }
    QImage picture(const QString& name)
    {
        QImage image(m_window.size() * 4, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(4);
        image.fill(Qt::white);
        m_window.render(&image);
        // With the variable set, each picture is also saved in that folder for looking at; the
        // tests themselves don't need the files.
        if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png"));
        return image;
    }
    // Whether the point (in the button's points) is painted in the tint, more or less.
    static bool tinted(const QImage& image, QPointF point)
    {
        // Shifts by the margin, then scales to pixels: the button's point (30, 0.5) is read at
        // pixel (160, 42).
        const QColor c = image.pixelColor(int((point.x() + 10) * 4), int((point.y() + 10) * 4));
        // A pixel of the pure tint blended into white passes only when more than about half
        // covered: at half, green and blue are still near 128.
        return c.red() > 150 && c.green() < 120 && c.blue() < 120;
    }
    static void tap(QWidget* view)
    {
        // Both events hit the centre and are delivered synchronously, so a handler that answers
        // the release has run when tap() returns.
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendEvent(view, &release);
    }
    static Platform::Image arrow()
    {
        // At scale 2 this is a picture of 20 by 20 points with an upright bar 5 points wide, which
        // covers the centre that the icon checks sample.
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(QRect(15, 0, 10, 40), Qt::black);
        painter.end();
        return Platform::Image(image, 2);
    }

    Platform::Testing::TestClock m_clock;
    QWidget m_window;
    // The window owns the button as its parent, so the fixture doesn't delete it.
    DownloadButton* m_button = nullptr;
};

// The standard ease-in-ease-out curve, the cubic Bézier with control points (0.42, 0) and
// (0.58, 1): the share of the way done at the share `x` of the time.
double easeInEaseOut(double x)
{
    // One coordinate of the curve at parameter t, with the end points fixed at 0 and 1.
    const auto along = [](double t, double p1, double p2) {
        return 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
    };
    // The time coordinate grows steadily with t, so bisection finds the t that belongs to x; 60
    // halvings narrow the interval to the limits of a double.
    double low = 0, high = 1;
    for (int step = 0; step < 60; ++step)
        (along((low + high) / 2, 0.42, 0.58) < x ? low : high) = (low + high) / 2;
    // The same t put into the other coordinate gives the progress; x = 0.5 gives t = 0.5 and so
    // 0.5.
    return along((low + high) / 2, 0, 1);
}

TEST_F(DownloadButtonTest, theBorderMorphsOnTheEaseInEaseOutCurve)
{
    // A square button with a border: a circle, which grows with the button from a radius of
    // 49.5 to one of 99.5 (its line lies inside the bounds).
    makeButton(State::showingImage({180, arrow()}, true), QSize(100, 100));
    // The window grows first, so that the enlarged button and its margin fit into the picture.
    m_window.resize(240, 240);
    Platform::setFrame(m_button, QRectF(10, 10, 200, 200));
    std::chrono::milliseconds elapsed(0);
    for (const std::chrono::milliseconds at : {40ms, 60ms, 140ms}) {
        // The table holds times since the change, so the clock moves by the differences: 40, 20
        // and 80 ms.
        m_clock.advance(at - elapsed);
        elapsed = at;
        // Centre and radius move together: the right edge of the circle's line is at
        // 100 + 100 × the share of the way done, on the row through its centre.
        const double done = easeInEaseOut(at.count() / 200.0);
        // At 40 ms a fifth of the time has gone but only about 0.08 of the way, so the edge is
        // expected near x = 108 on the row near y = 54.
        const QImage image = picture(QStringLiteral("download-morph-%1ms").arg(at.count()));
        // Stays at -1 when no tinted pixel is found, which fails the check below.
        double right = -1;
        // Walks the row one pixel (a quarter point) at a time and keeps the last hit; the icon is
        // tinted too, but lies to the left of the circle's edge.
        for (int step = 0; step < 4 * 220; ++step)
            if (tinted(image, QPointF(step / 4.0, 50 + 50 * done)))
                right = step / 4.0;
        EXPECT_NEAR(right, 100 + 100 * done, 1) << at.count() << " ms";
    }
}

TEST_F(DownloadButtonTest, eachStateDrawsItsLook)
{
    DownloadButton& button = makeButton(State::showingTitle("GET"), QSize(60, 24));
    QImage image = picture("download-title");
    // The line is drawn inside the bounds, so its middle is half a point below the top.
    EXPECT_TRUE(tinted(image, {30, 0.5})) << "the rounded border's top edge";
    EXPECT_FALSE(tinted(image, {0.5, 0.5})) << "its corner is rounded away";
    EXPECT_EQ(button.titleLabel().text(), "GET");
    EXPECT_EQ(Platform::alpha(&button.titleLabel()), 1);
    EXPECT_TRUE(button.progressLayer().isHidden());

    // From here the button is a square of 24 points, which turns the rounded border into a circle.
    Platform::setFrame(&button, QRectF(10, 10, 24, 24));
    button.setState(State::showingImage({8, arrow()}, true));
    settle();
    image = picture("download-image-border");
    EXPECT_TRUE(tinted(image, {12, 0.5})) << "a circle on a square button";
    // This point is 10.5 points from the centre on both axes, about 14.8 in a straight line, and
    // so outside the circle of radius 12.
    EXPECT_FALSE(tinted(image, {1.5, 1.5}));
    EXPECT_TRUE(tinted(image, {12, 12})) << "the icon, in the tint";
    // The 8 is taken off the height: 24 - 8 = 16, and (24 - 16) / 2 = 4 on each side.
    EXPECT_EQ(button.iconImageView().geometry(), QRect(4, 4, 16, 16)) << "8 points shorter, centred";
    EXPECT_EQ(Platform::alpha(&button.titleLabel()), 0);

    button.setState(State::showingImage({8, arrow()}, false));
    settle();
    EXPECT_FALSE(tinted(picture("download-image"), {12, 0.5})) << "no outline";

    button.setState(State::showingProgress(0.25, std::nullopt, false));
    settle();
    image = picture("download-progress-quarter");
    // The ring's line is 3 points wide and lies inside the bounds, so its middle runs at a radius
    // of 10.5.
    const double radius = (24 - 3) / 2.0;
    // Angles run clockwise from the top; as y grows downwards, the cosine is subtracted. 90
    // degrees gives (22.5, 12).
    const auto onRing = [&](double degreesFromTop) {
        const double a = degreesFromTop * M_PI / 180;
        return QPointF(12 + radius * std::sin(a), 12 - radius * std::cos(a));
    };
    // A quarter covers 0 to 90 degrees. The samples keep at least 10 degrees from both ends, where
    // a partly covered pixel could go either way.
    for (double degrees : {10.0, 45.0, 80.0})
        EXPECT_TRUE(tinted(image, onRing(degrees))) << degrees;
    for (double degrees : {120.0, 180.0, 270.0, 340.0})
        EXPECT_FALSE(tinted(image, onRing(degrees))) << degrees;
    EXPECT_FALSE(button.iconImageView().isVisible());
    EXPECT_TRUE(button.border().modelPath().isEmpty()) << "no border around the ring";
    EXPECT_FALSE(button.progressLayer().hasAnimation(button.progressLayer().rotationAnimationKey));

    button.setState(State::undeterminedProgress());
    settle();
    // The spinner is the border's own layer, stroked to 0.7 of its path and rotating, while the
    // progress ring stays hidden.
    EXPECT_EQ(button.border().strokeEnd(), 0.7);
    EXPECT_TRUE(button.border().hasAnimation(button.border().rotationAnimationKey));
    EXPECT_TRUE(button.progressLayer().isHidden());
    // There is no settle() before the next check: the rotation has to be gone as soon as the state
    // is set.
    button.setState(State::showingTitle("OPEN"));
    EXPECT_FALSE(button.border().hasAnimation(button.border().rotationAnimationKey)) << "the title stops the spinner";
}

TEST_F(DownloadButtonTest, theSymbolConfigurationWeightsASymbolIcon)
{
    // The icon's stroke as drawn at 4x: wider for heavier weights, and only for symbols.
    const auto inkOf = [this](const QImage& image) {
        int count = 0;
        // Dividing by 4 and taking off the margin undoes the mapping in tinted(), so each pixel of
        // the picture is tested exactly once.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += tinted(image, {x / 4.0 - 10, y / 4.0 - 10}) ? 1 : 0;
        return count;
    };
    // Without a border the icon is the only tinted thing in the window, so the count measures its
    // ink alone.
    DownloadButton& button = makeButton(State::showingImage({0, arrow().asSymbolImage()}, false), QSize(40, 40));
    const int regular = inkOf(picture("download-symbol-regular"));
    button.setPreferredSymbolConfiguration(
        Platform::UIImageSymbolConfiguration{std::nullopt, Platform::UIImageSymbolWeight::heavy, {}});
    settle();
    EXPECT_EQ(button.iconImageView().preferredSymbolConfiguration()->weight, Platform::UIImageSymbolWeight::heavy);
    const int heavy = inkOf(picture("download-symbol-heavy"));
    EXPECT_GT(heavy, regular);
    // The heavy configuration is still set here, so an equal count shows that it left the plain
    // picture alone.
    button.setState(State::showingImage({0, arrow()}, false));
    settle();
    EXPECT_EQ(inkOf(picture("download-plain-heavy")), regular) << "a picture that is no symbol keeps its look";
}

TEST_F(DownloadButtonTest, theRingFillsTowardsItsProgressAndSpinsWhenAnimated)
{
    DownloadButton& button = makeButton(State::showingProgress(0, std::nullopt, false), QSize(24, 24));
    EXPECT_TRUE(State::showingProgress(0, std::nullopt, false).isProgressVisible());
    EXPECT_FALSE(State::undeterminedProgress().isProgressVisible());
    // The last argument turns the rotation on; with false, eachStateDrawsItsLook finds no rotation
    // on the ring.
    button.setState(State::showingProgress(1, std::nullopt, true));
    m_clock.advance(100ms);
    EXPECT_NEAR(button.progressLayer().strokeEnd(), 0.5, 0.05) << "half way through the 0.2-second animation";
    // Now 250 ms have passed, beyond the 200 ms of the fill, so the end value can be compared
    // exactly.
    m_clock.advance(150ms);
    EXPECT_EQ(button.progressLayer().strokeEnd(), 1);
    EXPECT_TRUE(button.progressLayer().hasAnimation(button.progressLayer().rotationAnimationKey));
    picture("download-progress-full");
}

TEST_F(DownloadButtonTest, theRingIsAtMostHalfTheHeightWide)
{
    // The line is 3 points wide, or half the height if that is less, and the radius is half of
    // what remains: (20 - 3) / 2 = 8.5, and for a height of 4 a line of 2 and (4 - 2) / 2 = 1.
    const struct { double height; double lineWidth; double radius; } table[] = {{20, 3, 8.5}, {4, 2, 1}};
    for (const auto& row : table) {
        DownloadButton& button = makeButton(State::showingProgress(0.5, std::nullopt, false), QSize(30, int(row.height)));
        EXPECT_EQ(button.progressLayer().lineWidth(), row.lineWidth) << row.height;
        const QRectF ring = button.progressLayer().path().boundingRect();
        EXPECT_NEAR(ring.width() / 2, row.radius, 0.01) << row.height;
        EXPECT_NEAR(ring.center().x(), 15, 0.01);
        // The next round adds a new button to the same window and sets m_button again, so the old
        // one is removed first.
        delete m_button;
    }
}

TEST_F(DownloadButtonTest, aTapHandsTheStateToTheOwnerWhileEnabled)
{
    DownloadButton& button = makeButton(State::showingTitle("GET"), QSize(60, 24));
    tap(&button); // no handler: nothing happens
    std::vector<State::Kind> seen;
    button.setOnTap([&](DownloadButton& tapped, const State& state) {
        // The kind is noted before setState() replaces the state the tap was made in.
        seen.push_back(state.kind);
        tapped.setState(State::undeterminedProgress());
    });
    tap(&button);
    // A single entry also shows that the tap made before a handler was set is not delivered later.
    EXPECT_EQ(seen, std::vector<State::Kind>{State::Kind::showingTitle});
    EXPECT_EQ(button.state().kind, State::Kind::undeterminedProgress);

    button.setEnabled(false);
    EXPECT_EQ(Platform::alpha(&button), 0.6);
    QCoreApplication::processEvents(); // the recognizer returns to its start
    tap(&button);
    EXPECT_EQ(seen.size(), 1u) << "a disabled button calls nothing";
    button.setEnabled(true);
    EXPECT_EQ(Platform::alpha(&button), 1);
    // The button still shows the spinner from the first handled tap, so this also checks that a
    // tap is reported in that state.
    tap(&button);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DownloadButtonTest, aLargerFontRaisesTheMinimumHeight)
{
    DownloadButton& button = makeButton(State::showingTitle("GET"), QSize(60, 24));
    const double before = button.minimumTitleHeight();
    QFont large = button.font();
    // Needs a font sized in points, since pointSizeF() is -1 for one sized in pixels.
    large.setPointSizeF(large.pointSizeF() * 3);
    button.setFont(large);
    EXPECT_GT(button.minimumTitleHeight(), before * 2);
    // The 8 is the space around the title, 4 points above and 4 below, rounded up with it to whole
    // points.
    EXPECT_EQ(button.sizeHint().height(), int(std::ceil(button.minimumTitleHeight() + 8)));
    EXPECT_GE(button.sizeHint().width(), button.sizeHint().height());
}

} // namespace
} // namespace KaviroUI

namespace KaviroUI {
namespace {

// Checks a button placed by constraints instead of a frame. The centre of the window is (100, 50),
// so a size of 88 by 28 puts the button's corner at (100 - 44, 50 - 14) = (56, 36).
TEST(DownloadButtonLayout, placedByConstraintsItsBorderAndRingFollowItsSize)
{
    Platform::Testing::TestClock clock;
    QWidget window;
    window.resize(200, 100);
    auto* button = new DownloadButton(DownloadButton::State::showingTitle("GET"), &window);
    const auto a = Platform::anchors(button), w = Platform::anchors(&window);
    Platform::NSLayoutConstraint::activate({a.centerX().constraint(w.centerX()), a.centerY().constraint(w.centerY()),
                                            a.width().constraintEqualToConstant(88),
                                            a.height().constraintEqualToConstant(28)});
    // The constraints take effect in a layout pass, which has to run before any geometry is read.
    Platform::layoutIfNeeded(&window);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(button->geometry(), QRect(56, 36, 88, 28));
    // Half of the 1-point line is taken off on each side: 88 - 1 = 87 and 28 - 1 = 27.
    EXPECT_EQ(button->border().path().boundingRect(), QRectF(0.5, 0.5, 87, 27)) << "the line lies inside the bounds";
    // The title is inset by 8 points at the sides and 4 above and below, leaving 72 by 20.
    EXPECT_EQ(button->titleLabel().geometry(), QRect(8, 4, 72, 20));
    button->setState(DownloadButton::State::showingProgress(0.5, std::nullopt, false));
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(button->progressLayer().path().boundingRect().center(), QPointF(44, 14));
}

} // namespace
} // namespace KaviroUI

namespace KaviroUI {
namespace {

// Compares pictures of the title before, during and after a change; the middle one has to differ
// from both others, which rules out a jump at either end.
TEST(DownloadButtonTitle, aNewTitleFadesInOverTheOldOneInATenthOfASecond)
{
    Platform::Testing::TestClock clock;
    QWidget window;
    auto* button = new DownloadButton(DownloadButton::State::showingTitle("GET"), &window);
    Platform::setFrame(button, QRectF(0, 0, 80, 28));
    clock.advance(std::chrono::seconds(1));
    // grab() isn't const, while titleLabel() gives out a const reference.
    auto& title = const_cast<QLabel&>(button->titleLabel());
    const QImage before = title.grab().toImage();

    button->setState(DownloadButton::State::showingTitle("OPEN"));
    clock.advance(std::chrono::milliseconds(50));
    const QImage between = title.grab().toImage();
    // 110 ms in all, just past the end of the 100 ms fade.
    clock.advance(std::chrono::milliseconds(60));
    const QImage after = title.grab().toImage();

    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(after, title.grab().toImage()) << "after 0.1 seconds only the new title";
    EXPECT_NE(between, after);
    EXPECT_NE(between, before);
}

} // namespace
} // namespace KaviroUI
