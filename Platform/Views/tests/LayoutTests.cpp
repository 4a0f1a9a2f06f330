/*
 * Checks the layout engine without drawing anything. A table of view trees with expected frames is
 * run twice, once as written and once mirrored for right to left, so a new row gets both checks.
 * The separate tests below cover what a table of rectangles cannot express: answers to size
 * proposals, text wrapping, shrinking and truncation, pixel snapping, the number of measurements,
 * and links. Text expectations are derived from measured text instead of fixed numbers, because
 * glyph widths depend on the font in use.
 */
#include <Platform/Views/Layout.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace Platform::Views;

namespace {

// One row of the table. The frames are in the coordinates of the whole surface and written for
// left to right; only the tags listed are checked.
struct FrameCase {
    const char* name;
    View view;
    QSizeF size;
    std::vector<std::pair<QString, QRectF>> frames;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Adds nothing of its own; it gives both parameterized tests below one suite, so a single
// instantiation feeds them.
class FrameTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTable, each_tagged_view_is_placed_where_expected) {
    const FrameCase& c = GetParam();
    const Layout result = layout(c.view, c.size);
    for (const auto& [tag, expected] : c.frames) {
        const auto frame = result.frameOf(tag);
        // Ends the test before the empty optional would be dereferenced, and prints the layout to
        // show which views were placed.
        ASSERT_TRUE(frame.has_value()) << tag.toStdString() << "\n" << result.dump().toStdString();
        EXPECT_EQ(*frame, expected) << c.name << " " << tag.toStdString() << "\n" << result.dump().toStdString();
    }
}

// The text node under a tagged view.
const LayoutNode& textUnder(const LayoutNode& node) {
    // Descends through first children only. If that path holds no text it returns the last node
    // reached, so the callers' checks on `lines` are what reveals a wrong tree.
    if (node.kind == QStringLiteral("text") || node.children.empty()) return node;
    return textUnder(node.children.front());
}

// The tag sits outside the frame modifier, so the frame found under it is the fixed w by h box.
View box(QColor color, double w, double h, const char* tag) { return Color(color).frame(w, h).tag(tag); }

TEST_P(FrameTable, right_to_left_mirrors_every_frame) {
    const FrameCase& c = GetParam();
    EnvironmentValues env;
    env.layoutDirection = LayoutDirection::rightToLeft;
    const Layout result = layout(c.view, c.size, env);
    for (const auto& [tag, ltr] : c.frames) {
        // The distance from the right edge becomes the distance from the left. In the first row of
        // the table, "a" ends at 50 in a width of 200 and moves to x 150, while "b" ends at 200
        // and moves to 0. Vertical values stay.
        const QRectF expected(c.size.width() - ltr.right(), ltr.y(), ltr.width(), ltr.height());
        const auto frame = result.frameOf(tag);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, expected) << c.name << " " << tag.toStdString() << "\n" << result.dump().toStdString();
    }
}

// The numbers follow from centring and shares. Without a given spacing, stacks put 8 between
// children: two boxes of 10 take 28 of 100, so they start at 36 and 54, and the empty views
// between them add nothing. A minimum of 50 in an offer of 30 overflows evenly, giving x = (30 -
// 50) / 2 = -10. The 0.75 frame at height 132 is 99 wide, and the 3:2 picture in it is 66 high, at
// y 33. The closing lambda names each test after its case, so names must be unique.
INSTANTIATE_TEST_SUITE_P(Views, FrameTable, ::testing::Values(
    FrameCase{"hstack_spacer_pushes_apart",
              HStack({box(Qt::red, 50, 20, "a"), Spacer(), box(Qt::blue, 30, 20, "b")}), {200, 100},
              {{"a", {0, 40, 50, 20}}, {"b", {170, 40, 30, 20}}}},
    FrameCase{"vstack_spacer_pushes_to_top",
              VStack({box(Qt::red, 50, 20, "a"), Spacer()}), {100, 100},
              {{"a", {25, 0, 50, 20}}}},
    FrameCase{"hstack_shares_between_flexible_children",
              HStack({.spacing = 10}, {Color(Qt::red).tag("a"), Color(Qt::blue).tag("b")}), {110, 40},
              {{"a", {0, 0, 50, 40}}, {"b", {60, 0, 50, 40}}}},
    FrameCase{"least_flexible_child_is_sized_first",
              HStack({.spacing = 0}, {Color(Qt::red).frame(std::nullopt, std::nullopt, 20.0, std::nullopt, std::nullopt, std::nullopt).tag("a"),
                                      Color(Qt::blue).tag("b")}), {100, 10},
              {{"a", {0, 0, 20, 10}}, {"b", {20, 0, 80, 10}}}},
    FrameCase{"layout_priority_takes_its_share_first",
              HStack({.spacing = 0}, {Color(Qt::red).tag("a"), Color(Qt::blue).frame(std::nullopt, std::nullopt, 70.0, std::nullopt, std::nullopt, std::nullopt).layoutPriority(1).tag("b")}),
              {100, 10}, {{"a", {0, 0, 30, 10}}, {"b", {30, 0, 70, 10}}}},
    FrameCase{"fixed_frame_centres_its_content",
              Color(Qt::red).frame(10, 10).tag("inner").frame(40, 40).tag("outer"), {100, 100},
              {{"outer", {30, 30, 40, 40}}, {"inner", {45, 45, 10, 10}}}},
    FrameCase{"max_infinity_takes_the_offer_and_aligns",
              box(Qt::red, 10, 10, "a").frame(Alignment::topLeading(), infinity, infinity).tag("f"), {80, 60},
              {{"f", {0, 0, 80, 60}}, {"a", {0, 0, 10, 10}}}},
    FrameCase{"min_and_max_clamp_the_offer",
              ZStack({Color(Qt::red).frame(50.0, std::nullopt, 80.0, std::nullopt, std::nullopt, std::nullopt).tag("f")}), {100, 10},
              {{"f", {10, 0, 80, 10}}}},
    FrameCase{"min_width_wins_over_a_small_offer",
              Color(Qt::red).frame(50.0, std::nullopt, 80.0, std::nullopt, std::nullopt, std::nullopt).tag("f"), {30, 10},
              {{"f", {-10, 0, 50, 10}}}},
    FrameCase{"padding_insets_the_content",
              Color(Qt::red).tag("c").padding(10).tag("p"), {100, 60},
              {{"p", {0, 0, 100, 60}}, {"c", {10, 10, 80, 40}}}},
    FrameCase{"padding_on_some_edges",
              Color(Qt::red).tag("c").padding(Edge::leading | Edge::top, 5), {100, 60},
              {{"c", {5, 5, 95, 55}}}},
    FrameCase{"aspect_fit_in_square",
              Color(Qt::red).aspectRatio(0.5, ContentMode::fit).tag("c"), {100, 100},
              {{"c", {25, 0, 50, 100}}}},
    FrameCase{"aspect_fill_in_square",
              Color(Qt::red).aspectRatio(0.5, ContentMode::fill).tag("c"), {100, 100},
              {{"c", {0, -50, 100, 200}}}},
    // A wide picture under a maximum width, framed at a narrower ratio: the frame keeps its
    // ratio at the size offered and the picture is fitted inside it, not the frame shrunk to it.
    FrameCase{"a_ratio_frame_around_a_wider_picture_under_a_maximum_width",
              HStack({.spacing = 16}, {
                  Image(Platform::Image(QImage(900, 600, QImage::Format_ARGB32))).resizable()
                      .aspectRatio(std::nullopt, ContentMode::fit).tag("i")
                      .frame(std::nullopt, std::nullopt, 120, std::nullopt, std::nullopt, std::nullopt)
                      .aspectRatio(0.75, ContentMode::fit).tag("c"),
                  Color(Qt::red).frame(std::nullopt, std::nullopt, infinity, std::nullopt, std::nullopt, std::nullopt),
              }),
              {274, 132}, {{"c", {0, 0, 99, 132}}, {"i", {0, 33, 99, 66}}}},
    FrameCase{"aspect_fit_of_an_image_keeps_its_proportions",
              Image(Platform::Image(QImage(200, 100, QImage::Format_ARGB32))).resizable().aspectRatio(std::nullopt, ContentMode::fit).tag("i"),
              {100, 100}, {{"i", {0, 25, 100, 50}}}},
    FrameCase{"aspect_fill_of_an_image_overflows",
              Image(Platform::Image(QImage(200, 100, QImage::Format_ARGB32))).resizable().aspectRatio(std::nullopt, ContentMode::fill).tag("i"),
              {100, 100}, {{"i", {-50, 0, 200, 100}}}},
    FrameCase{"image_at_scale_two_is_half_its_pixels",
              Image(Platform::Image(QImage(40, 20, QImage::Format_ARGB32), 2.0)).tag("i"), {100, 100},
              {{"i", {40, 45, 20, 10}}}},
    FrameCase{"zstack_aligns_children",
              ZStack(Alignment::bottomTrailing(), {box(Qt::red, 40, 40, "big"), box(Qt::blue, 10, 10, "small")}), {100, 100},
              {{"big", {30, 30, 40, 40}}, {"small", {60, 60, 10, 10}}}},
    FrameCase{"overlay_takes_the_content_size",
              box(Qt::red, 40, 20, "c").overlay(Color(Qt::blue).tag("o")), {100, 100},
              {{"c", {30, 40, 40, 20}}, {"o", {30, 40, 40, 20}}}},
    FrameCase{"empty_views_take_no_spacing_in_stacks",
              HStack({box(Qt::red, 10, 10, "a"), EmptyView(), ConditionalContent(false, Color(Qt::red), EmptyView()), box(Qt::blue, 10, 10, "b")}),
              {100, 10}, {{"a", {36, 0, 10, 10}}, {"b", {54, 0, 10, 10}}}},
    FrameCase{"group_children_join_the_stack",
              VStack({.spacing = 0}, {Group({box(Qt::red, 10, 10, "a"), box(Qt::red, 10, 10, "b")}), box(Qt::blue, 10, 10, "c")}),
              {10, 30}, {{"a", {0, 0, 10, 10}}, {"b", {0, 10, 10, 10}}, {"c", {0, 20, 10, 10}}}},
    FrameCase{"divider_runs_across_its_stack",
              HStack({.spacing = 0}, {box(Qt::red, 10, 20, "a"), Divider().frame(std::nullopt, 12.0).tag("d"), box(Qt::red, 10, 20, "b")}),
              {21, 20}, {{"a", {0, 0, 10, 20}}, {"d", {10, 4, 1, 12}}, {"b", {11, 0, 10, 20}}}},
    FrameCase{"geometry_reader_gets_the_offer",
              GeometryReader([](const GeometryProxy& g) { return Color(Qt::red).frame(g.size.width() * 0.5, 10).tag("half"); }),
              {80, 40}, {{"half", {0, 0, 40, 10}}}}
), [](const auto& info) { return std::string(info.param.name); });

// No value asks for the ideal size, a finite number is an offer, and infinity asks how far the
// view would grow. The three must stay apart, since a view may answer each differently.
TEST(Layout, proposals_have_a_typed_mode_per_axis) {
    EXPECT_EQ(ProposedSize::modeOf(std::nullopt), SizingMode::ideal);
    EXPECT_EQ(ProposedSize::modeOf(12.0), SizingMode::offered);
    EXPECT_EQ(ProposedSize::modeOf(infinity), SizingMode::unbounded);
}

TEST(Layout, flexible_views_answer_each_kind_of_proposal) {
    const View flexible = Color(Qt::red).frame(std::nullopt, std::nullopt, infinity, std::nullopt, std::nullopt, std::nullopt);
    // With no proposal on either axis a colour falls back to 10 by 10, and an infinite maximum
    // width does not change that.
    EXPECT_EQ(sizeThatFits(flexible, {std::nullopt, std::nullopt}), QSizeF(10, 10));
    EXPECT_EQ(sizeThatFits(flexible, {100.0, 5.0}), QSizeF(100, 5));
    // The unbounded proposal passes through as infinity, which shows the view has no upper limit
    // of its own.
    EXPECT_EQ(sizeThatFits(flexible, {infinity, 5.0}).width(), infinity);
    // An ideal size answers a proposal of none; the offer still wins otherwise.
    const View ideal = Color(Qt::red).frame(std::nullopt, 40.0, std::nullopt, std::nullopt, 30.0, std::nullopt);
    EXPECT_EQ(sizeThatFits(ideal, ProposedSize::unspecified()), QSizeF(40, 30));
    // Only ideal sizes are set on this frame, with no minimum or maximum, so a concrete offer of
    // 70 by 20 passes through unclamped.
    EXPECT_EQ(sizeThatFits(ideal, {70.0, 20.0}), QSizeF(70, 20));
    // fixedSize() makes the view answer with its ideal size whatever is offered, so the result is
    // 40 by 30 although the offer is 70 by 20.
    EXPECT_EQ(sizeThatFits(ideal.fixedSize(), {70.0, 20.0}), QSizeF(40, 30));
    // Meaningless bounds are left out instead of poisoning the layout.
    const double nan = std::nan("");
    // The arguments are minimum, ideal and maximum width, then the same for height. NaN, negative
    // values and an infinite minimum are all dropped, so the view takes the offer of 30 by 20 as
    // if it had no frame.
    const View odd = Color(Qt::red).frame(nan, -5.0, nan, infinity, nan, -1.0);
    EXPECT_EQ(sizeThatFits(odd, {30.0, 20.0}), QSizeF(30, 20));
    const View fixedText = Text(QStringLiteral("Hello")).fixedSize();
    // The text ignores an offer far too small for it and keeps the size it has with no proposal.
    // Comparing two measurements avoids depending on font metrics.
    EXPECT_EQ(sizeThatFits(fixedText, {5.0, 5.0}), sizeThatFits(Text(QStringLiteral("Hello")), {}));
}

TEST(Layout, text_truncates_to_its_line_limit_with_an_ellipsis) {
    const View text = Text(QStringLiteral("The quick brown fox jumps over the lazy dog")).lineLimit(1).tag("t");
    const Layout result = layout(text, {80, 100});
    // The node belongs to `result`, so the layout has to stay alive as long as the pointer is
    // used.
    const LayoutNode* node = &textUnder(*result.find(QStringLiteral("t")));
    ASSERT_EQ(node->lines.size(), 1u);
    // U+2026 is the single ellipsis character; three full stops would not pass.
    EXPECT_TRUE(node->lines[0].text.endsWith(QChar(0x2026))) << node->lines[0].text.toStdString();
    EXPECT_LE(node->frame.width(), 80);
}

TEST(Layout, text_wraps_within_the_offer_and_stops_at_the_limit) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog again and again");
    const QSizeF one = sizeThatFits(Text(QStringLiteral("Fox")), {});
    const QSizeF two = sizeThatFits(Text(sentence).lineLimit(2), {100.0, 1000.0});
    const QSizeF all = sizeThatFits(Text(sentence), {100.0, 1000.0});
    // Heights are compared with a measured single line, so the check holds for whichever font is
    // found.
    EXPECT_NEAR(two.height(), 2 * one.height(), 0.01);
    // Without a limit the same sentence needs more than two lines at this width, which proves that
    // the limit above did cut it.
    EXPECT_GT(all.height(), two.height());
    EXPECT_LE(all.width(), 100);
    // The height offered limits the lines too.
    EXPECT_NEAR(sizeThatFits(Text(sentence), {100.0, one.height() * 1.5}).height(), one.height(), 0.01);
}

TEST(Layout, text_shrinks_to_its_minimum_scale_factor_before_truncating) {
    const QString title = QStringLiteral("Chapter Twelve");
    const double natural = sizeThatFits(Text(title), {}).width();
    const View fits = Text(title).lineLimit(1).minimumScaleFactor(0.5).tag("t");
    // Four fifths of the natural width lies above the minimum scale of 0.5, so shrinking alone can
    // make the whole title fit.
    const Layout shrunk = layout(fits, {natural * 0.8, 50});
    const LayoutNode& text = textUnder(*shrunk.find(QStringLiteral("t")));
    ASSERT_FALSE(text.lines.empty());
    EXPECT_LT(text.fontScale, 1.0);
    EXPECT_GE(text.fontScale, 0.5);
    // The line still holds the full title, so the fit came from the smaller font and nothing was
    // truncated.
    EXPECT_EQ(text.lines.front().text, title);
    // Too narrow even at the minimum: smallest size, then truncated.
    const Layout cut = layout(fits, {natural * 0.3, 50});
    const LayoutNode& small = textUnder(*cut.find(QStringLiteral("t")));
    ASSERT_FALSE(small.lines.empty());
    EXPECT_DOUBLE_EQ(small.fontScale, 0.5);
    EXPECT_TRUE(small.lines.front().text.endsWith(QChar(0x2026)));
}

TEST(Layout, text_shrinks_then_breaks_a_word_longer_than_the_line_and_truncates_once_at_the_end) {
    const QString word = QStringLiteral("Lighthouse,");
    const QString sentence = word + QStringLiteral(" Keeper of the Light");
    // The longest word sets the scale for the widths below, which are fractions of it, so each
    // case asks for the intended amount of shrinking in any font.
    const double wordWidth = sizeThatFits(Text(word), {}).width();
    const View title = Text(sentence).lineLimit(10).minimumScaleFactor(0.8).tag("t");
    // Copies the text of each line, so the lists can be joined and compared without touching the
    // layout again.
    auto linesOf = [](const LayoutNode& text) {
        QStringList lines;
        for (const auto& line : text.lines) lines << line.text;
        return lines;
    };
    // The longest word fits once the font is a little smaller: it shrinks, and every line
    // holds whole words.
    const Layout shrunk = layout(title, {wordWidth * 0.9, 500});
    const LayoutNode& text = textUnder(*shrunk.find(QStringLiteral("t")));
    EXPECT_LT(text.fontScale, 1.0);
    EXPECT_GE(text.fontScale, 0.8);
    EXPECT_EQ(linesOf(text).first(), word);
    // Joining with one space restores the sentence only if every break fell between words and
    // nothing was lost.
    EXPECT_EQ(linesOf(text).join(QLatin1Char(' ')), sentence);
    // Too narrow even at the minimum scale: the word goes on on the next line, the other words
    // still break between them, and nothing is cut.
    const Layout broken = layout(title, {wordWidth * 0.6, 500});
    const LayoutNode& small = textUnder(*broken.find(QStringLiteral("t")));
    EXPECT_DOUBLE_EQ(small.fontScale, 0.8);
    const QStringList lines = linesOf(small);
    ASSERT_GE(lines.size(), 3);
    // The first line must be a true beginning of the word: shorter than the word, and starting
    // with its first letters.
    EXPECT_TRUE(word.startsWith(lines[0]) && lines[0].size() < word.size()) << lines.join('|').toStdString();
    // Spaces are removed from both sides because those at line breaks are not part of a line,
    // while those inside a line are. What remains proves that no letter was dropped or repeated.
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(sentence).remove(QLatin1Char(' ')));
    // Whether "of" still fits beside "Keeper" depends on the font, so both breaks are accepted; a
    // break inside "Keeper" is not.
    EXPECT_TRUE(lines.contains(QStringLiteral("Keeper of")) || lines.contains(QStringLiteral("Keeper"))) << lines.join('|').toStdString();
    for (const auto& line : small.lines) EXPECT_LE(line.width, wordWidth * 0.6 + 0.01) << line.text.toStdString();
    // With fewer lines than that needs, only the last line is cut, at its end.
    const Layout cut = layout(Text(sentence).lineLimit(2).minimumScaleFactor(0.8).tag("t"), {wordWidth * 0.6, 500});
    const QStringList two = linesOf(textUnder(*cut.find(QStringLiteral("t"))));
    ASSERT_EQ(two.size(), 2);
    EXPECT_FALSE(two[0].contains(QChar(0x2026))) << two.join('|').toStdString();
    EXPECT_TRUE(two[1].endsWith(QChar(0x2026))) << two.join('|').toStdString();
    // chopped(1) takes the ellipsis off. The two lines can be joined directly because the first
    // break falls inside the long word, where no space is lost.
    EXPECT_TRUE(sentence.startsWith(two[0] + two[1].chopped(1))) << two.join('|').toStdString();
}

TEST(Layout, each_paragraph_runs_in_its_own_direction_and_leading_alignment_follows_it) {
    // An English paragraph, then a Hebrew one and an Arabic one, each wrapping to a long and a
    // short line.
    const QString hebrew = QStringLiteral("\u05D4\u05E1\u05E4\u05E8 \u05D4\u05D2\u05D3\u05D5\u05DC \u05E9\u05DC \u05D4\u05DE\u05D2\u05D3\u05DC\u05D5\u05E8");
    const QString arabic = QStringLiteral("\u0627\u0644\u0643\u062A\u0627\u0628 \u0627\u0644\u0643\u0628\u064A\u0631 \u0644\u0644\u0645\u0646\u0627\u0631\u0629");
    const QString text = QStringLiteral("The keeper of the light") + QLatin1Char('\n') + hebrew + QLatin1Char('\n') + arabic;
    struct Case { const char* name; TextAlignment alignment; LayoutDirection direction; };
    const Case cases[] = {
        {"leading", TextAlignment::leading, LayoutDirection::leftToRight},
        {"leading_right_to_left", TextAlignment::leading, LayoutDirection::rightToLeft},
        {"trailing", TextAlignment::trailing, LayoutDirection::leftToRight},
        {"trailing_right_to_left", TextAlignment::trailing, LayoutDirection::rightToLeft},
    };
    for (const Case& c : cases) {
        EnvironmentValues env;
        // The layout's direction varies independently of the paragraphs' own, so the cases can
        // tell which of the two an alignment follows.
        env.layoutDirection = c.direction;
        const Layout result = layout(Text(text).multilineTextAlignment(c.alignment).tag("t"), {90, 500}, env);
        const LayoutNode& node = textUnder(*result.find(QStringLiteral("t")));
        // Three paragraphs give at least three lines; a fourth shows that at least one of them
        // wrapped, so continuation lines are checked as well.
        ASSERT_GE(node.lines.size(), 4u) << c.name;
        for (const auto& line : node.lines) {
            // Each line holds words of a single paragraph, so its own text is enough to tell the
            // direction expected of it.
            const bool rightToLeft = line.text.isRightToLeft();
            EXPECT_EQ(line.rightToLeft, rightToLeft) << c.name << " " << line.text.toStdString();
            // Leading is where the paragraph begins: the right edge for Hebrew and Arabic.
            // Trailing is the layout's trailing edge, for every paragraph.
            const bool atRight = c.alignment == TextAlignment::leading ? rightToLeft
                                                                       : c.direction == LayoutDirection::leftToRight;
            // The origin is the left end of a line in either direction, so the right edge is the
            // origin plus the width. Both are measured within the text node, which is why the
            // expected values are 0 and the node's width.
            const double edge = atRight ? line.origin.x() + line.width : line.origin.x();
            EXPECT_NEAR(edge, atRight ? node.frame.width() : 0, 0.5) << c.name << " " << line.text.toStdString();
        }
    }
}

TEST(Layout, frames_snap_to_the_pixel_grid_last) {
    EnvironmentValues env;
    // At scale 2 the grid is half a point. Each of the three colours gets 10 / 3 = 3.33 points, or
    // 6.67 pixels, which has to be rounded to whole pixels.
    env.displayScale = 2;
    const Layout result = layout(HStack({.spacing = 0}, {Color(Qt::red).tag("a"), Color(Qt::red).tag("b"), Color(Qt::red).tag("c")}), {10, 10}, env);
    const QRectF a = *result.frameOf(QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(a.width() * 2, std::round(a.width() * 2));
    // The last view still ends exactly at the surface's edge, so the rounding of the first two has
    // not added up into a gap or an overhang.
    EXPECT_DOUBLE_EQ(result.frameOf(QStringLiteral("c"))->right(), 10);
}

TEST(Layout, measurements_are_cached_within_a_pass) {
    // Nested stacks measure each child a few times for their flexibility; the cache keeps the
    // count linear in the number of views instead of exponential in the depth.
    View tree = Color(Qt::red);
    // Each round adds four views, so eight rounds around the first colour give 33 views in 16
    // nested stacks. If every stack measured its child just twice without a cache, the innermost
    // view would be measured 2^16 = 65,536 times.
    for (int depth = 0; depth < 8; ++depth) tree = HStack({VStack({tree, Color(Qt::blue)}), Spacer()});
    const Layout result = layout(tree, {300, 300});
    // The bound leaves about 24 measurements for each of the 33 views, room enough for several
    // kinds of proposal but far below exponential growth.
    EXPECT_LT(result.measureCount, 800);
}

TEST(Layout, links_and_widget_url_are_read_from_the_tree) {
    const Layout temporary = layout(Link(QUrl(QStringLiteral("x:/t")), Color(Qt::red)), {10, 10});
    EXPECT_EQ(temporary.links().front().second, QUrl(QStringLiteral("x:/t"))); // the view lives with its layout
    const View view = VStack({Link(QUrl(QStringLiteral("x:/a")), Color(Qt::red)), Link(QUrl(QStringLiteral("x:/b")), Color(Qt::blue))})
                          .widgetURL(QUrl(QStringLiteral("x:/all")));
    const Layout result = layout(view, {100, 100});
    // Two links and not three: the widget URL is reported separately. The check must stop the
    // test, since the second element is indexed next.
    ASSERT_EQ(result.links().size(), 2u);
    // Links come in the order of the tree, so the second child's link is at index 1.
    EXPECT_EQ(result.links()[1].second, QUrl(QStringLiteral("x:/b")));
    EXPECT_EQ(result.widgetURL(), QUrl(QStringLiteral("x:/all")));
}

} // namespace
