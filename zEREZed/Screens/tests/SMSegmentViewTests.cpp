/*
 * Checks a segmented control: how it divides its frame, takes its appearance from properties,
 * centres titles and images, and turns mouse events into selections. Adding a segment or changing
 * the frame lays the segments out again, so frames are read directly after those calls, without
 * showing the view. A mouse event goes to a segment, the view then knows the selected one, and its
 * delegate is told the index. Title widths depend on the font at hand, so positions around them
 * are worked out from the measured width and compared with a tolerance.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/SMSegmentView.h>

#include <Platform/UI/UIView.h>

#include <QMouseEvent>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zEREZed;

namespace {

// Appends each report instead of keeping the last, so repeated selections of one segment and their
// order can be checked.
struct Selections final : SMSegmentViewDelegate {
    void segmentViewDidSelectSegmentAt(SMSegmentView&, int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

// Sends the event synchronously, so its effect can be checked on the next line. `at` is in the
// widget's own coordinates and may lie outside it. Qt's `buttons` is the state after the event,
// hence none on release although the left button caused it.
void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

Platform::Image square(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return Platform::Image(image);
}

} // namespace

TEST(SMSegmentView, SegmentsShareTheWidthAndSeparatorsLieInTheGaps) {
    EXPECT_EQ(segmentOrganiseMode(1), SegmentOrganiseMode::segmentOrganiseVertical);
    EXPECT_EQ(segmentOrganiseMode(2), std::nullopt);

    // Two gaps of 15 leave 300 - 30 = 270 for three segments, 90 each, starting at 0, 105 and 210.
    // Separators sit in the middle of the gaps: 90 + 7.5 = 97.5 and 195 + 7.5 = 202.5.
    SMSegmentView view(QRectF(0, 0, 300, 55), QColor(Qt::red), 15, {});
    for (const char* title : {"A", "B", "C"}) {
        view.addSegment(QString::fromLatin1(title), {}, {});
    }
    EXPECT_EQ(view.numberOfSegments(), 3);
    const std::pair<double, double> frames[] = {{0, 90}, {105, 90}, {210, 90}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.segments()[i]->frame(), QRectF(frames[i].first, 0, frames[i].second, 55)) << i;
        EXPECT_EQ(view.segments()[i]->index, int(i));
    }
    EXPECT_EQ(view.separatorPositions(), (std::vector<double>{97.5, 202.5}));

    // Without a gap and stacked vertically, the first segment has the whole height of 90 until the
    // second arrives; adding that one shrinks the first to 45 as well.
    SMSegmentView touching(QRectF(0, 0, 300, 90), QColor(Qt::transparent), 0, {});
    touching.organiseMode = SegmentOrganiseMode::segmentOrganiseVertical;
    touching.addSegment(QStringLiteral("x"), {}, {});
    EXPECT_EQ(touching.segments()[0]->frame(), QRectF(0, 0, 300, 90));
    touching.addSegment(QStringLiteral("y"), {}, {});
    EXPECT_EQ(touching.segments()[0]->frame(), QRectF(0, 0, 300, 45));
    EXPECT_EQ(touching.segments()[1]->frame(), QRectF(0, 45, 300, 45));

    // Look at it: three segments, the middle one selected, red separators in the gaps.
    view.selectSegment(view.segments()[1]);
    const QImage image = view.grab().toImage();
    ScreensTest::keep(image, QStringLiteral("SegmentView"));
    // x = 97 falls in the first gap, from 90 to 105. The other two points lie at y = 5, near the
    // top edge, to keep clear of the titles.
    EXPECT_EQ(image.pixelColor(97, 27), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 5), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(40, 5), QColor(Qt::white));
}

TEST(SMSegmentView, PropertiesOfTheWrongTypeKeepTheirDefaults) {
    QFont font;
    font.setPixelSize(11);
    // The string "red" names a colour but is not a `QColor`, so it is not converted and the
    // default white stays. The three values of the right type are taken over.
    const QVariantMap properties{{QStringLiteral("VerticalMargin"), 17},
                                 {QStringLiteral("OnSelectionBackgroundColour"), QColor(Qt::blue)},
                                 {QStringLiteral("OffSelectionBackgroundColour"), QStringLiteral("red")},
                                 {QStringLiteral("TitleFont"), font}};
    SMSegmentView view(QRectF(0, 0, 200, 55), QColor(Qt::gray), 1, properties);
    EXPECT_EQ(view.segmentVerticalMargin, 17);
    EXPECT_EQ(view.segmentOnSelectionColour, QColor(Qt::blue));
    EXPECT_EQ(view.segmentOffSelectionColour, QColor(Qt::white));
    EXPECT_EQ(view.segmentTitleFont().pixelSize(), 11);

    // Text for a number likewise leaves the margin at its default of 5.
    const QVariantMap wrong{{QStringLiteral("VerticalMargin"), QStringLiteral("seventeen")}};
    EXPECT_EQ(SMSegmentView(QRectF(0, 0, 10, 10), QColor(Qt::gray), 1, wrong).segmentVerticalMargin, 5);
}

TEST(SMSegmentView, ContentIsCentredWithTheImageBesideTheTitle) {
    // Three segments of 100 without gaps. The margin of 17 above and below leaves 55 - 34 = 21 in
    // height, just the side of the test images, so they keep their size.
    SMSegmentView view(QRectF(0, 0, 300, 55), QColor(Qt::transparent), 0,
                       {{QStringLiteral("VerticalMargin"), 17}});
    view.addSegment(QStringLiteral("Title"), {}, {});
    view.addSegment(QStringLiteral("Title"), square(21, Qt::black), square(21, Qt::gray));
    view.addSegment(QString(200, QLatin1Char('W')), square(21, Qt::black), {});

    const SMSegment* plain = view.segments()[0];
    const double width = plain->labelWidth();
    ASSERT_GT(width, 0);
    EXPECT_NEAR(Platform::frame(plain->label()).center().x(), 50, 1);

    const SMSegment* withImage = view.segments()[1];
    const QRectF image = Platform::frame(withImage->imageView());
    EXPECT_EQ(image.size(), QSizeF(21, 21));
    EXPECT_EQ(image.y(), 17);
    // Image and title are centred together in the 100 wide segment, then the image moves 5 to the
    // left; the title begins 5 after the image's right edge.
    EXPECT_NEAR(image.x(), (100 - 21 - width) / 2 - 5, 1);
    EXPECT_NEAR(Platform::frame(withImage->label()).x(), image.x() + 21 + 5, 1);

    // Centring would put the image at a negative x here, so it is held at the left edge.
    EXPECT_EQ(Platform::frame(view.segments()[2]->imageView()).x(), 0) << "a title wider than its segment";

    // A new frame lays the segments out again without measuring their titles.
    view.setFrame(QRectF(0, 0, 600, 55));
    // At 600 each segment is 200 wide, which moves the title's centre from 50 to 100 while the
    // measured width stays as it was.
    EXPECT_EQ(plain->labelWidth(), width);
    EXPECT_NEAR(Platform::frame(plain->label()).center().x(), 100, 1);
}

TEST(SMSegmentView, TouchesHighlightThenSelectAndReportEachSelection) {
    SMSegmentView view(QRectF(0, 0, 300, 40));
    auto selections = std::make_shared<Selections>();
    view.setDelegate(selections);
    view.addSegment(QStringLiteral("1x"), {}, {});
    view.addSegment(QStringLiteral("2x"), {}, {});
    EXPECT_EQ(view.indexOfSelectedSegment(), SMSegmentView::notFound);
    view.selectSegment(view.segments()[0]);

    SMSegment* second = view.segments()[1];
    mouse(second, QEvent::MouseButtonPress, QPointF(10, 10));
    EXPECT_EQ(Platform::backgroundColor(second), second->highlightColour());
    // 500 is beyond the whole view of 300, and the release still selects: the press decides the
    // segment, not where the button comes up.
    mouse(second, QEvent::MouseButtonRelease, QPointF(500, 10)); // wherever it ends
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(view.segments()[0]->isSelected());
    EXPECT_EQ(Platform::backgroundColor(second), QColor(Qt::darkGray));

    mouse(second, QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(second, QEvent::MouseButtonRelease, QPointF(10, 10));
    // The 0 comes from the `selectSegment` call and the two 1s from the clicks. A click on the
    // segment already selected is reported again.
    EXPECT_EQ(selections->indices, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(view.indexOfSelectedSegment(), 1);

    float h = 0, s = 0, v = 0, a = 0;
    // The highlight keeps hue and opacity, halves the saturation from 0.8 to 0.4 and raises the
    // brightness from 0.8 to 1.0. The tolerance allows for rounding in the colour's components.
    second->onSelectionColour = QColor::fromHsvF(0.5f, 0.8f, 0.8f, 0.5f);
    second->highlightColour().getHsvF(&h, &s, &v, &a);
    EXPECT_NEAR(h, 0.5, 0.01);
    EXPECT_NEAR(s, 0.4, 0.01);
    EXPECT_NEAR(v, 1.0, 0.01);
    EXPECT_NEAR(a, 0.5, 0.01);
}
