/*
 * Tests the widget's building blocks by laying them out or rendering them into small images and
 * checking frames, attributes and single pixels. Sizes and colours are chosen so that the expected
 * values can be worked out by hand, with tolerances for antialiasing and rounding. Brightness is
 * read from the green channel, which suits grey pictures and also makes a pure blue backdrop count
 * as dark. Tests that need a cover on disk write it to a temporary directory that lasts until the
 * test ends.
 */
#include "ClassicPieces.h"
#include "ViewTestSupport.h"

#include <Lumetta/ComicCoverView.h>
#include <Lumetta/Components.h>
#include <Lumetta/CoverImage.h>
#include <Lumetta/FamilyViews.h>
#include <Lumetta/ModernCard.h>

#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace Lumetta;
using namespace LumettaTesting;
namespace Views = Platform::Views;
using Configuration = ReadingNowEntry::Configuration;

namespace {

int grey(QRgb pixel) { return qGreen(pixel); }

// Searches depth first, a node before its children. The result points into the tree, so the layout
// that owns it must be kept alive by the caller.
const Views::LayoutNode* firstOfKind(const Views::LayoutNode& node, const QString& kind) {
    if (node.kind == kind) return &node;
    for (const auto& child : node.children) {
        if (const auto* found = firstOfKind(child, kind)) return found;
    }
    return nullptr;
}

// The brightest green value inside a rectangle of the image.
int brightest(const QImage& image, const QRectF& rect) {
    int best = 0;
    // Fractional edges are widened to whole pixels, then cut to the image so that `pixel` stays in
    // range. A rectangle wholly outside leaves nothing to scan and gives 0.
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, qGreen(image.pixel(x, y)));
    }
    return best;
}

// Samples the middle row at a quarter and three quarters of the width, so half progress, ending at
// x = 50, fills one sample and not the other. Values beyond 0 and 1 act like the nearest limit,
// and NaN draws no fill. Redaction leaves the track at 102 and changes only the fill: 102 + 0.2 *
// (255 - 102) is about 133.
TEST(ProgressBar, fills_the_clamped_fraction_and_fades_the_fill_while_redacted) {
    struct Case { double progress; bool redacted; int quarter; int threeQuarters; };
    // Track: white at 0.4 over black (102); fill: white (255), at 0.2 over the track while redacted (133).
    const Case cases[] = {
        {0.5, false, 255, 102}, {0.0, false, 102, 102}, {1.0, false, 255, 255},
        {1.7, false, 255, 255}, {-1.0, false, 102, 102}, {std::nan(""), false, 102, 102},
        {0.5, true, 133, 102},
    };
    for (const Case& c : cases) {
        View bar = Views::ZStack({Views::Color(Qt::black), SimpleProgressBar(c.progress)});
        if (c.redacted) bar = bar.redacted(unsigned(Views::RedactionReason::placeholder));
        const QImage image = render(bar, {100, 10});
        EXPECT_NEAR(grey(image.pixel(25, 5)), c.quarter, 3) << c.progress << (c.redacted ? " redacted" : "");
        EXPECT_NEAR(grey(image.pixel(75, 5)), c.threeQuarters, 3) << c.progress;
    }
    // Fully rounded ends: the corner pixel of a 10 point bar stays black.
    EXPECT_LT(grey(render(Views::ZStack({Views::Color(Qt::black), SimpleProgressBar(1)}), {100, 10}).pixel(0, 0)), 40);
}

// 12.5 and 0.5 tell the rounding rules apart: rounding half to even would give 12% and 0%. Unlike
// the bar, the label does not clamp, so 1.7 reads 170%. NaN and numbers too large for an integer
// become a dash, as converting them would be undefined behaviour.
TEST(ProgressBar, labels_round_half_away_and_never_convert_a_wild_number) {
    struct Case { double progress; const char* label; };
    const Case cases[] = {{0.125, "13%"}, {0.005, "1%"}, {0.995, "100%"}, {0.0, "0%"}, {1.7, "170%"},
                          {std::nan(""), "–%"}, {1e300, "–%"}};
    for (const Case& c : cases) EXPECT_EQ(percentLabel(c.progress), QString::fromUtf8(c.label)) << c.progress;
}

TEST(RedactingView, shows_the_content_or_its_redacted_form) {
    // The redacted form is laid over the content, so the content's tag can remain under redaction;
    // the test therefore checks just for the overlay there.
    const View view = RedactingView(Views::Color(Qt::red).tag(QStringLiteral("content")),
                                    [](const View& v) { return v.overlay(Views::Color(Qt::blue).tag(QStringLiteral("redacted"))); });
    const auto plain = Views::layout(view, {20, 20});
    EXPECT_TRUE(plain.find(QStringLiteral("content")));
    EXPECT_FALSE(plain.find(QStringLiteral("redacted")));
    const auto redacted = Views::layout(view.redacted(unsigned(Views::RedactionReason::privacy)), {20, 20});
    EXPECT_TRUE(redacted.find(QStringLiteral("redacted")));
}

// A 100 by 150 cover in a 200 point square: fitting leaves 8 points for the spacer, so the height
// is 192 and the width 192 * 100 / 150 = 128. Filling needs the full 200 points of width.
TEST(ContentMode, fit_pins_the_cover_top_leading_and_fill_covers_the_space) {
    const View cover = Views::Image(filled(Qt::red, 100, 150)).resizable().tag(QStringLiteral("cover"));
    const auto fit = Views::layout(WidgetContentModeModifier(cover, ContentMode::aspectFit), {200, 200});
    const QRectF fitted = *fit.frameOf(QStringLiteral("cover"));
    EXPECT_NEAR(fitted.x(), 0, 0.5);
    EXPECT_NEAR(fitted.y(), 0, 0.5);
    // All the height but the spacer's minimum length below it.
    EXPECT_NEAR(fitted.height(), 192, 0.5);
    EXPECT_NEAR(fitted.width(), 128, 0.5);
    // The darkening stays on the cover: black at its right edge, nothing beyond it.
    const QImage image = render(Views::ZStack({Views::Color(Qt::white), WidgetContentModeModifier(cover, ContentMode::aspectFit)}), {200, 200});
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    // Column 127 is the last one of the 128 point wide cover.
    EXPECT_LT(qRed(image.pixel(127, 10)), 40);
    EXPECT_EQ(image.pixel(150, 100), qRgb(255, 255, 255));
    const auto fill = Views::layout(WidgetContentModeModifier(cover, ContentMode::aspectFill).frame(200, 200).clipped(), {200, 200});
    EXPECT_GE(fill.frameOf(QStringLiteral("cover"))->width(), 199.5);
}

// Sheets come rearmost first. Offsets fall in steps of 6 down to 6, while the height scale starts
// at 0.9 and grows by 0.05 a sheet; zero and negative counts give none.
TEST(ComicCoverView, sheets_by_count_and_the_gloss_triangle) {
    struct Case { int count; std::vector<std::pair<double, double>> sheets; };
    const Case cases[] = {
        {2, {{12, 0.9}, {6, 0.95}}},
        {0, {}},
        {3, {{18, 0.9}, {12, 0.95}, {6, 1.0}}},
        {-2, {}},
    };
    for (const Case& c : cases) {
        const auto sheets = ComicCoverView{filled(Qt::gray, 10, 15), 8, 6, c.count}.sheets();
        ASSERT_EQ(sheets.size(), c.sheets.size()) << c.count;
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_DOUBLE_EQ(sheets[i].offset, c.sheets[i].first);
            EXPECT_NEAR(sheets[i].heightScale, c.sheets[i].second, 1e-12);
        }
    }
    // The scale is not capped: the fourth sheet gets 0.9 + 3 * 0.05 = 1.05, taller than the cover.
    EXPECT_GT((ComicCoverView{filled(Qt::gray, 10, 15), 8, 6, 4}.sheets().back().heightScale), 1.0);
    const QPainterPath gloss = GlossTriangle({0, 0, 100, 200});
    // A move, two lines and the closing line. The triangle ends one point short of the right edge
    // and at 70% of the height, 0.7 * 200 = 140.
    EXPECT_EQ(gloss.elementCount(), 4);
    EXPECT_EQ(QPointF(gloss.elementAt(1)), QPointF(99, 0));
    EXPECT_EQ(QPointF(gloss.elementAt(2)), QPointF(0, 140));
    // A wide cover is fitted by its own proportions.
    const auto wide = Views::layout(ComicCoverView{filled(Qt::gray, 300, 100)}.body(), {150, 150});
    // At 3:1 a width of 150 leaves a height of 50.
    EXPECT_NEAR(wide.frameOf(QStringLiteral("cover.image"))->height(), 50, 0.5);
}

// Draws a 100 by 150 grey cover centred on 140 by 170 points of blue. The gloss reaches 70% down
// the left edge, to y = 10 + 105 = 115, so the first sample at y = 130 is clear of it.
TEST(ComicCoverView, outline_gloss_and_sheets_in_pixels) {
    auto draw = [](int pageCount) {
        const View cover = ComicCoverView{filled(QColor(128, 128, 128), 100, 150), 8, 6, pageCount}.body().frame(100, 150);
        Views::ImageRenderer renderer(Views::ZStack({Views::Color(Qt::blue), cover}));
        renderer.setScale(4);
        return renderer.render({140, 170}).convertToFormat(QImage::Format_ARGB32);
    };
    const QImage two = draw(2);
    // The cover spans 20…120 by 10…160 points; 4 pixels a point.
    EXPECT_NEAR(grey(two.pixel(70 * 4, 130 * 4)), 128, 3);          // plain cover below the gloss
    EXPECT_GT(grey(two.pixel(24 * 4, 14 * 4)), 150);                // glossed top-left corner
    // The outline's inner half darkens the cover's edge against the cover just inside it.
    EXPECT_LT(grey(two.pixel(20 * 4 + 1, 85 * 4)), grey(two.pixel(22 * 4, 85 * 4)) - 6);
    // The two sheets, shifted by 12 and 6 points, end at x = 132 and 126, so x = 129 meets the
    // rear one alone.
    EXPECT_GT(grey(two.pixel(129 * 4, 85 * 4)), 200);               // the rear sheet peeks out at the right
    EXPECT_LT(grey(two.pixel(124 * 4, 11 * 4)), 60);                // above the shorter sheets: the backdrop
    EXPECT_LT(grey(draw(-1).pixel(129 * 4, 85 * 4)), 60);           // a negative count draws no sheets
}

// The greys 188 and 187 straddle the switch: in linear light they are about 0.503 and 0.497, on
// either side of one half. Over a solid background even a very light cover must not fix a colour,
// and the text keeps a hierarchical style.
TEST(AdaptiveText, takes_the_contrasting_colour_over_the_blurred_cover_only) {
    struct Case { QColor cover; WidgetBackground background; std::optional<QColor> text; };
    const Case cases[] = {
        {QColor(188, 188, 188), WidgetBackground::blurredCover, QColor(Qt::black)},
        {QColor(187, 187, 187), WidgetBackground::blurredCover, QColor(Qt::white)},
        {QColor(250, 250, 250), WidgetBackground::solid, std::nullopt},
    };
    for (const Case& c : cases) {
        const View text = AdaptiveText(QStringLiteral("T"), Views::Font::body(), Views::Font::Weight::regular, 1, filled(c.cover, 4, 4), c.background);
        const auto layout = Views::layout(text, {50, 30});
        // `node` points into `layout`, which therefore has to stay a named local.
        const auto* node = firstOfKind(layout.root, QStringLiteral("text"));
        ASSERT_TRUE(node);
        const Views::ShapeStyle& style = node->environment->foregroundStyle;
        if (c.text) {
            EXPECT_EQ(style.colorValue(), *c.text) << c.cover.name().toStdString();
        } else {
            EXPECT_EQ(style.kind(), Views::ShapeStyle::Kind::hierarchical);
        }
    }
}

TEST(AdaptiveText, the_card_title_is_dark_over_a_light_cover_and_light_over_a_dark_one) {
    QTemporaryDir dir;
    for (QColor cover : {QColor(240, 240, 240), QColor(20, 20, 20)}) {
        // `name` gives "#f0f0f0"; dropping the first character leaves a plain file name, different
        // for each cover.
        const QString path = dir.filePath(cover.name().mid(1) + QStringLiteral(".png"));
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(cover);
        ASSERT_TRUE(picture.save(path));
        const ComicWidgetInfo comic{QStringLiteral("c"), {}, QUrl::fromLocalFile(path), QStringLiteral("WWWW"), 0.5};
        // The section stands on the cover's own colour, as over its blurred copy.
        const View section = ModernInfoSection{comic, true, false, WidgetBackground::blurredCover, std::nullopt}.body();
        const QImage image = render(Views::ZStack(Views::Alignment::topLeading(), {Views::Color(cover), section}), {120, 40});
        int darkest = 255, lightest = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                darkest = std::min(darkest, grey(image.pixel(x, y)));
                lightest = std::max(lightest, grey(image.pixel(x, y)));
            }
        }
        // The backdrop alone gives 240 or 20 everywhere, so a pixel below 60 or above 200 can come
        // only from the text.
        if (cover.lightness() > 128) {
            EXPECT_LT(darkest, 60);
        } else {
            EXPECT_GT(lightest, 200);
        }
    }
}

// The cover is black on the left and white on the right. Scaled to fill 158 points, its edge falls
// at x = 79, so the samples at 69 and 89 lie ten pixels to either side and show the blur, while 5
// and 153 are far enough away to stay near black and white.
TEST(ClassicPieces, the_blurred_background_softens_the_cover_and_solid_draws_nothing) {
    QTemporaryDir dir;
    QImage halves(100, 150, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 150; ++y) {
        for (int x = 50; x < 100; ++x) halves.setPixel(x, y, qRgb(255, 255, 255));
    }
    ASSERT_TRUE(halves.save(dir.filePath(QStringLiteral("halves.png"))));
    const ComicWidgetInfo comic{QStringLiteral("h"), {}, QUrl::fromLocalFile(dir.filePath(QStringLiteral("halves.png"))), QStringLiteral("H"), 0};
    const auto values = detail::SizeValues::small();
    const QImage blurred = render(detail::ModernWidgetBackgroundView(comic, WidgetBackground::blurredCover, WidgetFamily::systemSmall, values), {158, 158});
    EXPECT_LT(grey(blurred.pixel(5, 79)), 40);
    EXPECT_GT(grey(blurred.pixel(153, 79)), 215);
    EXPECT_GT(grey(blurred.pixel(69, 79)), 30);   // a sharp edge would leave these 0 and 255
    EXPECT_LT(grey(blurred.pixel(69, 79)), 128);
    EXPECT_LT(grey(blurred.pixel(89, 79)), 225);
    const QImage solid = render(detail::ModernWidgetBackgroundView(comic, WidgetBackground::solid, WidgetFamily::systemSmall, values), {158, 158});
    // The solid style leaves this layer transparent; the colour is not painted by the view itself.
    EXPECT_EQ(qAlpha(solid.pixel(79, 79)), 0);
}

// The square red cover fills the square widget. It stays pure red at 64% of the height, is half
// faded at (0.65 + 1) / 2 = 0.825 and is nearly black in the last row, 157.
TEST(ClassicPieces, the_cover_fades_out_below_65_percent_onto_black) {
    QTemporaryDir dir;
    QImage red(300, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("red.png"))));
    ComicWidgetInfo comic = tallComic();
    comic.cover = QUrl::fromLocalFile(dir.filePath(QStringLiteral("red.png")));
    const QImage image = render(ReadingNowWidgetSmall{Configuration::comic(comic), WidgetStyle::classicFill}.body(), {158, 158});
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, int(158 * 0.64)), qRgb(255, 0, 0));
    EXPECT_NEAR(qRed(image.pixel(5, int(158 * 0.825))), 128, 20);  // half way down the fade
    EXPECT_LT(qRed(image.pixel(5, 157)), 12);
}

// Renders the same widget with a real comic and with an empty configuration, which makes it draw
// the sample comic redacted, and compares the same spots in both images.
TEST(ClassicPieces, the_placeholder_hides_cover_and_title_and_shows_the_logo) {
    auto draw = [](const Configuration& configuration) {
        return render(ReadingNowWidgetSmall{configuration, WidgetStyle::classicFit, true, true, WidgetBackground::blurredCover}.body(), {158, 158});
    };
    auto layoutOf = [](const Configuration& configuration) {
        return layOut(ReadingNowWidgetSmall{configuration, WidgetStyle::classicFit, true, true, WidgetBackground::blurredCover}.body(),
                      WidgetFamily::systemSmall);
    };
    const Configuration real = Configuration::comic(tallComic());
    const QImage shown = draw(real);
    const QImage placeholder = draw(Configuration::empty());
    EXPECT_GT(qRed(shown.pixel(20, 20)), 200);          // the orange sample cover
    EXPECT_LT(qRed(placeholder.pixel(20, 20)), 40);     // hidden: the black background
    // The centre of a 15 point logo set 16 points in from the top and right edges: (134.5, 23.5),
    // rounded to a whole pixel below.
    const QPointF logo(158 - 16 - 7.5, 16 + 7.5);
    EXPECT_GT(qRed(placeholder.pixel(logo.toPoint())), 150);
    EXPECT_LT(qRed(shown.pixel(logo.toPoint())), 60);
    const QRectF title = *layoutOf(real).frameOf(QStringLiteral("classic.portraitTitle"));
    EXPECT_GT(brightest(shown, title), 200);
    // The placeholder shows another comic's title, so the frame is taken from its own layout and
    // not from the real one's.
    EXPECT_LT(brightest(placeholder, *layoutOf(Configuration::empty()).frameOf(QStringLiteral("classic.portraitTitle"))), 150);
}

TEST(MediumNotice, below_18_a_legible_line_on_black) {
    // Must stay in scope for the whole test, so that building, layout and rendering see the same
    // version.
    Platform::SystemVersion::Override version({17, 0});
    const View medium = ReadingNowWidgetMedium{Configuration::comic(tallComic())}.body();
    const auto layout = layOut(medium, WidgetFamily::systemMedium);
    ASSERT_TRUE(layout.find(QStringLiteral("medium.notice")));
    EXPECT_TRUE(layout.links().empty());
    const QImage image = render(medium, {338, 158}, WidgetFamily::systemMedium);
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    // The rectangle surrounds the middle of the 338 by 158 widget, where the notice is expected.
    EXPECT_GT(brightest(image, {100, 60, 138, 40}), 100);
}

} // namespace
