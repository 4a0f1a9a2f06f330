/*
 * Lays the widget's view out for chosen comics, family, style, settings and system version, and
 * checks the resulting tree: which look was drawn, where its parts stand, which links it carries
 * and what text it shows. Most tests go through entryLayout, which builds the view and hands its
 * body to layOut; two build the view directly because they give a list its own third cover on a
 * solid background. Parts are found by string tags such as "card0" or "classic.bar", so the tags
 * in the views and here must change together. One test draws pixels instead, since it measures how
 * wide the tilted cover appears.
 */
#include "ViewTestSupport.h"

#include <Lumetta/EntryView.h>
#include <Lumetta/FamilyViews.h>

#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

using namespace Lumetta;
using namespace LumettaTesting;
namespace Views = Platform::Views;
using Configuration = ReadingNowEntry::Configuration;

namespace {

std::vector<ComicWidgetInfo> comics(int n) {
    std::vector<ComicWidgetInfo> list;
    for (int i = 0; i < n; ++i) list.push_back(tallComic(QString(QChar('a' + i))));
    return list;
}

// The defaults describe a widget with everything switched on, in full colour, so a test names just
// what it changes. To reach a later argument the earlier ones must be spelled out.
Views::Layout entryLayout(const Configuration& configuration, WidgetFamily family, WidgetStyle style, bool multiple = true,
                          bool title = true, bool progress = true, WidgetBackground background = WidgetBackground::blurredCover,
                          Views::WidgetRenderingMode mode = Views::WidgetRenderingMode::fullColor) {
    // The view takes title and progress before multiple, while this helper takes multiple first.
    // All three are bool, so a swapped order would still compile and quietly test the wrong
    // setting.
    const ReadingNowWidgetEntryView view{configuration, style, title, progress, multiple, background};
    return layOut(view.body(), family, widgetEnvironment(mode));
}

// The text laid out in a subtree, lines joined by spaces.
QString textOf(const Views::LayoutNode& node) {
    // Collects depth first, a node's own lines before those of its children. A space follows each
    // line, the last one too, so a caller comparing whole text has to simplify it first.
    QString text;
    for (const auto& line : node.lines) text += line.text + QLatin1Char(' ');
    for (const auto& child : node.children) text += textOf(child);
    return text;
}

// The starting node counts as well as its descendants. Passing a subtree rather than the root
// keeps nodes of the same kind elsewhere in the widget out of the count.
int countOfKind(const Views::LayoutNode& node, const QString& kind) {
    int count = node.kind == kind ? 1 : 0;
    for (const auto& child : node.children) count += countOfKind(child, kind);
    return count;
}

// Keeps the order in which the layout reports its links and drops their frames. Callers compare
// the whole list, so a link out of order fails just as a missing one does.
QStringList linksOf(const Views::Layout& layout) {
    QStringList links;
    for (const auto& [frame, url] : layout.links()) links << url.toString();
    return links;
}

// A table of family, configuration, style, system version and the setting for several comics, with
// the look expected for each row. A new look or a changed version limit needs its rows here.
TEST(FamilyViews, each_family_configuration_style_and_version_draws_its_look) {
    using enum WidgetFamily;
    using enum WidgetStyle;
    struct Case {
        const char* name;
        WidgetFamily family;
        Configuration configuration;
        WidgetStyle style;
        int version;
        bool multiple;
        const char* view;       // the tag of the look drawn; empty: nothing
        // The exact links in order; an empty list demands that there are none, rather than leaving
        // them unchecked.
        QStringList links;
        // Whether the look is drawn redacted, as sample content. The medium notice on 16 stays
        // false even with an empty configuration, because it shows a message and not a comic.
        bool placeholder;
    };
    const Configuration one = Configuration::comic(tallComic());
    // The rows sit on both sides of each limit. Version 18 separates the modern and classic looks
    // from the deprecated ones, and 17 is the first with lock screen looks. Links appear when
    // several comics are really shown apart: four comics give three links in the medium widget,
    // six give four in the large one, while a list of one, a classic style or the setting switched
    // off gives none.
    const Case cases[] = {
        {"small modern", systemSmall, one, comicBook, 18, true, "ModernSmallWidgetView", {}, false},
        {"small first of three", systemSmall, Configuration::multiple(comics(3)), classicFill, 18, true, "ClassicSmallWidgetView", {}, false},
        {"small empty is classic", systemSmall, Configuration::empty(), comicBook, 18, true, "ClassicSmallWidgetView", {}, true},
        {"small empty list", systemSmall, Configuration::multiple({}), classicFit, 18, true, "ClassicSmallWidgetView", {}, true},
        {"small on 17", systemSmall, one, comicBook, 17, true, "DeprecatedSmallWidgetView", {}, false},
        {"small empty on 16", systemSmall, Configuration::empty(), classicFit, 16, true, "DeprecatedSmallWidgetView", {}, true},
        {"medium one comic", systemMedium, one, comicBook, 18, true, "ModernMediumWidgetView", {}, false},
        {"medium four comics", systemMedium, Configuration::multiple(comics(4)), comicBook, 18, true, "ModernMediumWidgetView",
         {"widget-deeplink:///a/0", "widget-deeplink:///b/1", "widget-deeplink:///c/2"}, false},
        {"medium two comics", systemMedium, Configuration::multiple(comics(2)), comicBook, 18, true, "ModernMediumWidgetView",
         {"widget-deeplink:///a/0", "widget-deeplink:///b/1"}, false},
        {"medium several off", systemMedium, Configuration::multiple(comics(2)), comicBook, 18, false, "ModernMediumWidgetView", {}, false},
        {"medium list of one", systemMedium, Configuration::multiple(comics(1)), comicBook, 18, true, "ModernMediumWidgetView", {}, false},
        {"medium classic", systemMedium, Configuration::multiple(comics(3)), classicFit, 18, true, "ClassicMediumWidgetView", {}, false},
        {"medium empty", systemMedium, Configuration::empty(), comicBook, 18, true, "ClassicMediumWidgetView", {}, true},
        {"medium on 17", systemMedium, one, comicBook, 17, true, "medium.notice", {}, false},
        {"medium empty on 16", systemMedium, Configuration::empty(), comicBook, 16, true, "medium.notice", {}, false},
        {"large three comics", systemLarge, Configuration::multiple(comics(3)), comicBook, 18, true, "ModernLargeWidgetView",
         {"widget-deeplink:///a/0", "widget-deeplink:///b/1", "widget-deeplink:///c/2"}, false},
        {"large six comics", systemLarge, Configuration::multiple(comics(6)), comicBook, 18, true, "ModernLargeWidgetView",
         {"widget-deeplink:///a/0", "widget-deeplink:///b/1", "widget-deeplink:///c/2", "widget-deeplink:///d/3"}, false},
        {"large several off", systemLarge, Configuration::multiple(comics(2)), comicBook, 18, false, "ModernLargeWidgetView", {}, false},
        {"large classic of several", systemLarge, Configuration::multiple(comics(4)), classicFill, 18, true, "ClassicLargeWidgetView", {}, false},
        {"large empty", systemLarge, Configuration::empty(), comicBook, 18, true, "ClassicLargeWidgetView", {}, true},
        {"large on 17", systemLarge, one, comicBook, 17, true, "DeprecatedLargeWidgetView", {}, false},
        {"circular", accessoryCircular, one, classicFit, 18, true, "lock.gauge", {}, false},
        {"circular on 16", accessoryCircular, one, classicFit, 16, true, "", {}, false},
        {"rectangular empty", accessoryRectangular, Configuration::empty(), comicBook, 17, true, "lock.title", {}, false},
        {"rectangular on 16", accessoryRectangular, one, comicBook, 16, true, "", {}, false},
    };
    for (const Case& c : cases) {
        // Declared before the layout and local to the loop body, so the row's version is in force
        // while the view picks its look and does not reach into the next row.
        Platform::SystemVersion::Override version({c.version, 0});
        const auto layout = entryLayout(c.configuration, c.family, c.style, c.multiple);
        SCOPED_TRACE(c.name);
        // An empty tag stands for a lock screen family that draws nothing, so there is no node to
        // look up. Both lock screen tags must be absent, and the row ends here without checking
        // links or redaction.
        if (*c.view == 0) {
            EXPECT_FALSE(layout.find(QStringLiteral("lock.gauge")) || layout.find(QStringLiteral("lock.title")));
            continue;
        }
        const Views::LayoutNode* look = layout.find(QString::fromLatin1(c.view));
        // The look is dereferenced just below, so a missing one has to stop the test; the dump
        // then shows what was drawn instead. Rows after the failing one do not run.
        ASSERT_TRUE(look) << layout.dump().toStdString();
        EXPECT_EQ(look->environment->redactionReasons != 0, c.placeholder);
        EXPECT_EQ(linksOf(layout), c.links);
    }
}

TEST(FamilyViews, several_comics_arrangements) {
    // Large, three: a row of two above one; four: a two by two grid.
    const auto three = entryLayout(Configuration::multiple(comics(3)), WidgetFamily::systemLarge, WidgetStyle::comicBook);
    // Cards are tagged by their position in the list, from 0, so these are the comics a, b and c.
    const QRectF a = *three.frameOf(QStringLiteral("card0")), b = *three.frameOf(QStringLiteral("card1")), c = *three.frameOf(QStringLiteral("card2"));
    // Equal tops put the first two cards in one row. The third starts below that row with a gap,
    // and being wider than the first shows that it is not just another cell of a grid.
    EXPECT_NEAR(a.y(), b.y(), 0.5);
    EXPECT_LT(a.right(), b.left());
    EXPECT_GE(c.top(), a.bottom() + 11.5);
    EXPECT_GT(c.width(), a.width());
    const auto four = entryLayout(Configuration::multiple(comics(4)), WidgetFamily::systemLarge, WidgetStyle::comicBook);
    // Equal tops make cards 2 and 3 a row of their own, and sharing its left edge with card 0 puts
    // card 2 in the first column. Together they tell the grid from a single row of four.
    const QRectF d2 = *four.frameOf(QStringLiteral("card2")), d3 = *four.frameOf(QStringLiteral("card3"));
    EXPECT_NEAR(d2.y(), d3.y(), 0.5);
    EXPECT_NEAR(d2.x(), four.frameOf(QStringLiteral("card0"))->x(), 0.5);
    // Medium: up to three cards side by side, bottom aligned, left to right.
    const auto medium = entryLayout(Configuration::multiple(comics(4)), WidgetFamily::systemMedium, WidgetStyle::comicBook, true, true, false);
    // Four comics are given on purpose: the fourth must be dropped, so card3 is expected to be
    // missing further down. Progress is switched off in this layout, which is why its tag must be
    // missing too.
    const QRectF m0 = *medium.frameOf(QStringLiteral("card0")), m1 = *medium.frameOf(QStringLiteral("card1")), m2 = *medium.frameOf(QStringLiteral("card2"));
    EXPECT_NEAR(m0.bottom(), m2.bottom(), 0.5);
    EXPECT_LT(m0.right(), m1.left());
    EXPECT_LT(m1.right(), m2.left());
    EXPECT_FALSE(medium.find(QStringLiteral("card3")));
    EXPECT_FALSE(medium.find(QStringLiteral("modern.progress")));
}

// The horizontal card's cover, limited to 120 points wide and framed at 0.75, takes the 0.75
// frame its card allows whatever the picture's shape, and the picture is fitted inside it.
TEST(FamilyViews, the_horizontal_card_frames_its_cover_at_three_quarters_whatever_the_picture) {
    // Declared ahead of the layouts because the directory and its pictures are deleted when it
    // goes out of scope, and the covers are read from there.
    QTemporaryDir dir;
    struct Case { const char* name; QSize picture; };
    // The shapes lie on both sides of the frame's 0.75: portrait is about 0.67 and is limited by
    // the frame's height, while square (1) and landscape (1.5) are limited by its width.
    const Case cases[] = {{"portrait", QSize(600, 900)}, {"square", QSize(700, 700)}, {"landscape", QSize(900, 600)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(QColor(230, 20, 20));
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        ASSERT_TRUE(picture.save(path));
        std::vector<ComicWidgetInfo> list = comics(3);
        // The third comic of three gets the wide card in the large widget's lower row, which is
        // the horizontal one; another index would test a different card.
        list[2].cover = QUrl::fromLocalFile(path);
        const ReadingNowWidgetEntryView view{Configuration::multiple(list), WidgetStyle::comicBook, true, true, true,
                                             WidgetBackground::solid};
        const auto layout = layOut(view.body(), WidgetFamily::systemLarge);
        const Views::LayoutNode* card = layout.find(QStringLiteral("card2"));
        ASSERT_TRUE(card);
        // Wrapping the card's subtree in a layout of its own confines the tag lookups to this
        // card, since the other two cards show covers as well. The frames keep the coordinates of
        // the whole widget, so they can still be compared with the card's frame.
        Views::Layout cardLayout;
        cardLayout.root = *card;
        const QRectF frame = *cardLayout.frameOf(QStringLiteral("card.cover"));
        const QRectF image = *cardLayout.frameOf(QStringLiteral("cover.image"));
        // The card's height less its padding of 12 above and below, at 0.75.
        const double height = card->frame.height() - 24;
        // For a card 155 points high, 131 remain inside the padding and the frame is 0.75 * 131 =
        // 98.25 wide, below the limit of 120. A card with more than 160 points inside its padding
        // would meet that limit, and the width expected here would no longer hold.
        EXPECT_NEAR(frame.height(), height, 0.5) << layout.dump().toStdString();
        EXPECT_NEAR(frame.width(), 0.75 * height, 0.5);
        EXPECT_NEAR(frame.center().y(), card->frame.center().y(), 0.5);
        // The picture fills the frame on one side and keeps its own shape.
        EXPECT_TRUE(std::abs(image.width() - frame.width()) < 0.5 || std::abs(image.height() - frame.height()) < 0.5);
        // In a frame of 98.25 by 131, the portrait picture becomes about 87 by 131 and the
        // landscape one 98.25 by 65.5. A picture stretched to fill both sides would pass the check
        // before this one and fail here.
        EXPECT_NEAR(image.width() / image.height(), double(c.picture.width()) / c.picture.height(), 0.02);
        // The image is shrunk by half a point on each side first, so that rounding at the edges
        // does not count as sticking out.
        EXPECT_TRUE(frame.contains(image.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
}

TEST(FamilyViews, the_large_widget_shows_a_landscape_third_cover_at_the_full_width_of_its_frame) {
    QTemporaryDir dir;
    QImage landscape(900, 600, QImage::Format_RGB32);
    // A strong red that the pixel scan below can tell from text, greys and page edges.
    landscape.fill(QColor(230, 20, 20));
    ASSERT_TRUE(landscape.save(dir.filePath(QStringLiteral("landscape.png"))));
    std::vector<ComicWidgetInfo> list = comics(3);
    list[2].cover = QUrl::fromLocalFile(dir.filePath(QStringLiteral("landscape.png")));
    const ReadingNowWidgetEntryView view{Configuration::multiple(list), WidgetStyle::comicBook, true, true, true,
                                         WidgetBackground::solid};
    const QSizeF size = Platform::Widget::familySize(WidgetFamily::systemLarge);
    // Drawn at two pixels per point, as the host draws.
    Platform::Views::ImageRenderer renderer(Platform::Widget::withWidgetFamily(view.body(), WidgetFamily::systemLarge));
    renderer.setScale(2.0);
    renderer.setEnvironment(widgetEnvironment());
    const QImage picture = renderer.render(size).convertToFormat(QImage::Format_ARGB32);
    // The red of the cover, widest on any row of the lower half (the third card's).
    int widest = 0;
    // Starting at half the height leaves out the upper row of cards, whose covers could otherwise
    // add red of their own.
    for (int y = picture.height() / 2; y < picture.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            // Compares red with the other channels rather than looking for the exact colour,
            // because shading and smoothing change it. The fill (230, 20, 20) darkened to 70
            // percent is about (161, 14, 14) and still counts; white and grey fail, having no lead
            // in red.
            if (p.red() > 150 && p.red() - p.green() > 80 && p.red() - p.blue() > 80) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // The span is in pixels and includes both ends: red from x = 40 to x = 229 gives 190,
        // which is 95 points at scale 2 and just enough. Gaps inside the span are counted in. A
        // row without red is skipped, as -1 and -1 would otherwise give a width of 1.
        if (first >= 0) widest = std::max(widest, last - first + 1);
    }
    // The card is 155 points high: its 131 points inside the padding frame the cover 98 points
    // wide, and the tilted picture spans about 99 (its page edges reach further).
    EXPECT_GE(widest, 2 * 95);
}

TEST(FamilyViews, classic_title_layouts_and_bars_per_size) {
    QTemporaryDir dir;
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(Qt::darkGreen);
    ASSERT_TRUE(square.save(dir.filePath(QStringLiteral("square.png"))));
    ComicWidgetInfo squareComic = tallComic();
    squareComic.cover = QUrl::fromLocalFile(dir.filePath(QStringLiteral("square.png")));
    struct Case { WidgetFamily family; ComicWidgetInfo comic; WidgetStyle style; bool portrait; double bar; };
    // The portrait title needs three things at once: the fit style, a tall cover, and the small or
    // large family. The rows expecting false each break one of them: the fill style, a square
    // cover, the medium family. The bar's height depends on the family alone, 3, 4 or 5 points
    // from small to large.
    const Case cases[] = {
        {WidgetFamily::systemSmall, tallComic(), WidgetStyle::classicFit, true, 3},
        {WidgetFamily::systemSmall, tallComic(), WidgetStyle::classicFill, false, 3},
        {WidgetFamily::systemLarge, tallComic(), WidgetStyle::classicFit, true, 5},
        {WidgetFamily::systemLarge, squareComic, WidgetStyle::classicFit, false, 5},
        {WidgetFamily::systemMedium, tallComic(), WidgetStyle::classicFit, false, 4},
    };
    for (const Case& c : cases) {
        const auto layout = entryLayout(Configuration::comic(c.comic), c.family, c.style);
        const double width = Platform::Widget::familySize(c.family).width();
        SCOPED_TRACE(Platform::Widget::familyName(c.family).toStdString() + (c.portrait ? " portrait" : " standard"));
        ASSERT_TRUE(layout.frameOf(QStringLiteral("classic.bar")));
        EXPECT_NEAR(layout.frameOf(QStringLiteral("classic.bar"))->height(), c.bar, 0.01);
        EXPECT_EQ(layout.find(QStringLiteral("classic.portraitTitle")) != nullptr, c.portrait);
        if (c.portrait) {
            const QRectF title = *layout.frameOf(QStringLiteral("classic.portraitTitle"));
            // The title column takes at most 34 percent of the widget's width, with half a point
            // for rounding: a widget 200 points wide would allow 68. Its right edge rests on the
            // default padding whatever width the text needs.
            EXPECT_LE(title.width(), 0.34 * width + 0.5);
            EXPECT_NEAR(title.right(), width - Views::defaultPadding, 0.5);
        }
    }
}

TEST(FamilyViews, the_portrait_title_breaks_between_words_and_carries_a_word_it_cannot_fit_on) {
    ComicWidgetInfo comic = tallComic();
    // Starts with a word too long for the narrow column and goes on with short ones, so one title
    // tests both carrying a word over and breaking between words.
    comic.comicName = QStringLiteral("Lighthouse, Keeper of the Northern Light");
    const QStringList words = comic.comicName.split(QLatin1Char(' '));
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemLarge}) {
        SCOPED_TRACE(Platform::Widget::familyName(family).toStdString());
        const auto layout = entryLayout(Configuration::comic(comic), family, WidgetStyle::classicFit);
        const Views::LayoutNode* title = layout.find(QStringLiteral("classic.portraitTitle"));
        ASSERT_TRUE(title);
        while (title->lines.empty() && !title->children.empty()) title = &title->children.front();
        // The tag may sit on a container, so the walk above follows first children until a node
        // has lines. It can also end at a childless node without any, which must stop the test
        // before front() and back() are used.
        ASSERT_FALSE(title->lines.empty());
        // Lines break between words; a word too long for the column even at the smallest size
        // goes on on the next line instead of being cut, and the title reads from its start,
        // cut at most once, at the end of the last line.
        QString joined;
        for (const auto& line : title->lines) {
            // Lines are told apart by address, so the last one alone may hold an ellipsis even
            // when two lines have the same text.
            EXPECT_FALSE(&line != &title->lines.back() && line.text.contains(QChar(0x2026))) << line.text.toStdString();
            joined += line.text;
        }
        // A line may or may not keep the space it was broken at, so both sides are compared
        // without spaces. With the ellipsis taken off, "Lighthouse,Keeperofthe" passes as a
        // beginning of the full name; a lost or repeated letter at a break does not.
        joined.remove(QLatin1Char(' '));
        if (joined.endsWith(QChar(0x2026))) joined.chop(1);
        EXPECT_TRUE(words.join(QString()).startsWith(joined)) << joined.toStdString();
        // Asks for "Light" and not the whole first word, because that word may itself be carried
        // over to the next line.
        EXPECT_TRUE(title->lines.front().text.startsWith(QStringLiteral("Light")));
        // Keeper has to open a line of its own; it must not follow the carried-over end of the
        // first word on the same line.
        EXPECT_TRUE(std::any_of(title->lines.begin(), title->lines.end(), [](const auto& line) {
            return line.text.startsWith(QStringLiteral("Keeper"));
        }));
    }
}

TEST(FamilyViews, modern_small_and_large_single_comic_by_settings_and_rendering_mode) {
    // The info flag sets title and progress together, so the rows cover both on and both off, not
    // one without the other.
    struct Case { WidgetFamily family; bool info; Views::WidgetRenderingMode mode; double coverBottomInset; };
    const Case cases[] = {
        {WidgetFamily::systemSmall, true, Views::WidgetRenderingMode::fullColor, 24},
        {WidgetFamily::systemSmall, false, Views::WidgetRenderingMode::fullColor, 12},
        {WidgetFamily::systemLarge, true, Views::WidgetRenderingMode::fullColor, 36},
        {WidgetFamily::systemLarge, false, Views::WidgetRenderingMode::fullColor, 36},  // the large cover keeps its extra 20
    };
    for (const Case& c : cases) {
        const auto layout = entryLayout(Configuration::comic(tallComic()), c.family, WidgetStyle::comicBook, true, c.info, c.info,
                                        WidgetBackground::blurredCover, c.mode);
        const QString cover = c.family == WidgetFamily::systemSmall ? QStringLiteral("small.cover") : QStringLiteral("large.cover");
        SCOPED_TRACE(cover.toStdString() + (c.info ? " with info" : " alone"));
        const double height = Platform::Widget::familySize(c.family).height();
        // The cover's area reaches the widget's bottom edge with or without the info section, so
        // in full colour that section lies over the cover. The book inside is what moves: in the
        // small widget it ends 24 points above the edge with info and 12 without.
        EXPECT_NEAR(layout.frameOf(cover)->bottom(), height, 0.5);
        EXPECT_EQ(layout.find(QStringLiteral("modern.info")) != nullptr, c.info);
        // The padded book ends the inset above the bottom.
        const QString book = c.family == WidgetFamily::systemSmall ? QStringLiteral("small.book") : QStringLiteral("large.book");
        EXPECT_NEAR(height - layout.frameOf(book)->bottom(), c.coverBottomInset, 0.5);
    }
    // Accented: the info section stands below the cover, without the material behind its bar.
    const auto accented = entryLayout(Configuration::comic(tallComic()), WidgetFamily::systemSmall, WidgetStyle::comicBook, true, true,
                                      true, WidgetBackground::solid, Views::WidgetRenderingMode::accented);
    EXPECT_GE(accented.frameOf(QStringLiteral("modern.info"))->top(), accented.frameOf(QStringLiteral("small.cover"))->bottom() + 7.5);
    // The bar's material backing is drawn in full colour only.
    const auto full = entryLayout(Configuration::comic(tallComic()), WidgetFamily::systemSmall, WidgetStyle::comicBook);
    // Counted inside the info section alone, so the widget's own background, which also differs
    // between these two layouts, has no part in the result.
    EXPECT_EQ(countOfKind(*full.find(QStringLiteral("modern.info")), QStringLiteral("background")), 1);
    EXPECT_EQ(countOfKind(*accented.find(QStringLiteral("modern.info")), QStringLiteral("background")), 0);
}

TEST(FamilyViews, the_looks_below_18_take_their_black_from_the_container_from_17_on) {
    for (int version : {16, 17}) {
        Platform::SystemVersion::Override override({version, 0});
        for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemLarge}) {
            const auto layout = entryLayout(Configuration::comic(tallComic()), family, WidgetStyle::classicFill);
            // Compares two truths: on 16 the list must be empty, on 17 it must not be. The
            // gradient and the title are expected on both versions.
            EXPECT_EQ(layout.containerBackgrounds.empty(), version == 16) << version;
            EXPECT_TRUE(layout.find(QStringLiteral("deprecated.gradient")));
            EXPECT_TRUE(layout.find(QStringLiteral("classic.title")));
        }
    }
}

TEST(FamilyViews, lock_screen_shows_the_first_comic_or_the_empty_text) {
    struct Case { Configuration configuration; QString title; };
    const Case cases[] = {
        {Configuration::empty(), QStringLiteral("Open Kaviro and start reading.")},
        {Configuration::multiple({}), QStringLiteral("Open Kaviro and start reading.")},
        {Configuration::multiple(comics(3)), QStringLiteral("Title a")},
    };
    for (const Case& c : cases) {
        const auto layout = entryLayout(c.configuration, WidgetFamily::accessoryRectangular, WidgetStyle::comicBook);
        const auto* title = layout.find(QStringLiteral("lock.title"));
        ASSERT_TRUE(title && !title->children.empty());
        // The text may wrap over several lines, and textOf ends each with a space; simplified()
        // trims that and joins the lines with single spaces, so the comparison does not depend on
        // where they break.
        EXPECT_EQ(textOf(*title).simplified(), c.title);
        // The bar keeps its height in the empty rows too, where there is no comic to show progress
        // for.
        EXPECT_NEAR(layout.frameOf(QStringLiteral("lock.bar"))->height(), 3, 0.01);
    }
}

} // namespace
