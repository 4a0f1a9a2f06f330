#include "ViewTestSupport.h"

#include <Lumetta/EntryView.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

// How the widget's titles are drawn: they shrink, wrap and truncate as the platform's text
// does, and each paragraph aligns by its own direction. Checked in the laid-out lines and in
// the pixels drawn.

using namespace Lumetta;
using namespace LumettaTesting;
namespace Views = Platform::Views;
using Configuration = ReadingNowEntry::Configuration;

namespace {

const QChar kEllipsis(0x2026);

// A black portrait cover (400 by 600), so that only the titles draw light pixels over it.
class BlackCover {
public:
    BlackCover() {
        QImage image(400, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.save(m_dir.filePath(QStringLiteral("black.png")));
    }
    ComicWidgetInfo comic(const QString& title, const QString& id = QStringLiteral("a")) const {
        return {id, id + QStringLiteral(".cbz"), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("black.png"))), title, 0.5};
    }

private:
    QTemporaryDir m_dir;
};

struct Look {
    const char* name;
    WidgetFamily family;
    WidgetStyle style;
    const char* tag;   // the tag above the title's text
    int comics = 1;    // several comics: the cards of the medium and large widgets
};

// Classic looks draw white titles over black; the Modern looks, on a solid background, draw
// black titles on a clear surface.
bool isInk(QRgb pixel, const Look& look) {
    return look.style == WidgetStyle::comicBook ? qAlpha(pixel) > 80 : qGray(pixel) > 80;
}

struct Drawn {
    Views::Layout layout;
    QImage picture;
};

Drawn draw(const BlackCover& cover, const Look& look, const QString& title) {
    std::vector<ComicWidgetInfo> comics;
    for (int i = 0; i < look.comics; ++i) comics.push_back(cover.comic(title, QString(QChar('a' + i))));
    const Configuration configuration = look.comics > 1 ? Configuration::multiple(comics) : Configuration::comic(comics.front());
    const ReadingNowWidgetEntryView view{configuration, look.style, true, true, true, WidgetBackground::solid};
    return {layOut(view.body(), look.family), render(view.body(), Platform::Widget::familySize(look.family), look.family)};
}

// The text nodes under every node tagged `tag`.
void textsUnder(const Views::LayoutNode& node, bool inside, const QString& tag, std::vector<const Views::LayoutNode*>& out) {
    inside = inside || node.tag == tag;
    if (inside && !node.lines.empty()) out.push_back(&node);
    for (const auto& child : node.children) textsUnder(child, inside, tag, out);
}

std::vector<const Views::LayoutNode*> titles(const Views::Layout& layout, const char* tag) {
    std::vector<const Views::LayoutNode*> out;
    textsUnder(layout.root, false, QString::fromLatin1(tag), out);
    return out;
}

// The pixel rows of line `i` of a text node: between the baselines around it.
std::pair<int, int> rowsOfLine(const Views::LayoutNode& text, std::size_t i) {
    const double height = text.frame.height() / double(text.lines.size());
    const double top = text.frame.top() + i * height;
    return {int(std::floor(top)), int(std::ceil(top + height)) - 1};
}

// The leftmost and rightmost ink in rows [top, bottom] from column `from` on; {-1, -1} when none.
std::pair<int, int> inkSpan(const QImage& picture, const Look& look, int top, int bottom, int from) {
    int left = -1, right = -1;
    for (int y = std::max(0, top); y <= std::min(bottom, picture.height() - 1); ++y) {
        for (int x = std::max(0, from); x < picture.width(); ++x) {
            if (!isInk(picture.pixel(x, y), look)) continue;
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
        }
    }
    return {left, right};
}

QString withoutSpaces(QString text) { return text.remove(QLatin1Char(' ')).remove(QChar(0x3000)); }

TEST(TitleText, titles_shrink_then_wrap_break_long_words_and_truncate_once_at_the_end) {
    using enum WidgetFamily;
    const BlackCover cover;
    const Look looks[] = {
        {"small classic fit", systemSmall, WidgetStyle::classicFit, "classic.portraitTitle"},
        {"large classic fit", systemLarge, WidgetStyle::classicFit, "classic.portraitTitle"},
        {"medium card", systemMedium, WidgetStyle::comicBook, "modern.title"},
    };
    struct Title {
        const char* name;
        QString text;
        bool whole;        // shown whole, with no ellipsis, in every look
        bool severalLines; // too wide for one line in every look
    };
    const Title cases[] = {
        {"long title", QStringLiteral("The Extraordinary and Entirely Unabridged Chronicle of the Lighthouse Keepers of the Northern Isles"), false, true},
        {"one long word", QStringLiteral("Supercalifragilisticexpialidocious"), false, true},
        {"file name", QStringLiteral("c13.webp"), true, false},
        {"CJK title", QStringLiteral("進撃の巨人　第三十四巻　最終話「あの丘の木に向かって」"), false, true},
        {"mixed directions", QStringLiteral("Naruto: ناروتو أوزوماكي, Volume 7"), false, false},
    };
    for (const Look& look : looks) {
        for (const Title& title : cases) {
            SCOPED_TRACE(std::string(look.name) + ", " + title.name);
            const Drawn drawn = draw(cover, look, title.text);
            const auto texts = titles(drawn.layout, look.tag);
            ASSERT_EQ(texts.size(), 1u) << drawn.layout.dump().toStdString();
            const Views::LayoutNode& text = *texts.front();
            QStringList lines;
            for (const auto& line : text.lines) lines << line.text;
            const std::string shown = lines.join(QLatin1Char('|')).toStdString();

            // Words are never cut in the middle of the title: only the last line may end with
            // an ellipsis, and the lines read as the title from its start.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].contains(kEllipsis)) << shown;
            QString joined = withoutSpaces(lines.join(QString()));
            const bool truncated = joined.endsWith(kEllipsis);
            if (truncated) joined.chop(1);
            EXPECT_TRUE(withoutSpaces(title.text).startsWith(joined)) << shown;
            if (!truncated) {
                EXPECT_EQ(joined, withoutSpaces(title.text)) << shown;
            }
            if (title.whole) {
                EXPECT_FALSE(truncated) << shown;
            }
            if (title.severalLines) {
                EXPECT_GE(lines.size(), 2) << shown;
            }

            // In the picture: ink in every line laid out, and none right of the title's frame.
            const int right = int(std::ceil(text.frame.right()));
            for (std::size_t i = 0; i < text.lines.size(); ++i) {
                const auto [top, bottom] = rowsOfLine(text, i);
                const auto [inkLeft, inkRight] = inkSpan(drawn.picture, look, top, bottom, int(text.frame.left()) - 1);
                EXPECT_GE(inkLeft, 0) << "no ink on line " << i << ": " << shown;
                EXPECT_LE(inkRight, right + 1) << "line " << i << " runs off its frame: " << shown;
            }
        }
    }
}

// Leading (natural) alignment follows the title's own direction; the Classic Fit column's
// trailing alignment keeps every line at its right edge too.
TEST(TitleText, right_to_left_titles_align_to_the_right_edge_in_every_look) {
    using enum WidgetFamily;
    const BlackCover cover;
    const Look looks[] = {
        {"small classic fit", systemSmall, WidgetStyle::classicFit, "classic.portraitTitle"},
        {"large classic fit", systemLarge, WidgetStyle::classicFit, "classic.portraitTitle"},
        {"small classic fill", systemSmall, WidgetStyle::classicFill, "classic.title"},
        {"large classic fill", systemLarge, WidgetStyle::classicFill, "classic.title"},
        {"medium card", systemMedium, WidgetStyle::comicBook, "modern.title"},
        {"medium classic", systemMedium, WidgetStyle::classicFit, "classic.title"},
        {"large cards", systemLarge, WidgetStyle::comicBook, "modern.title", 2},
    };
    // Each wraps in every look, and each look has a line shorter than its frame (the small
    // widget's narrower column gets a shorter Hebrew title).
    const QString arabic = QStringLiteral("المكتبة الكبيرة في مدينة الإسكندرية القديمة وما بقي من كتبها");
    const QString hebrew = QStringLiteral("הספר הגדול של שומרי המגדלור באיים הצפוניים");
    const QString shortHebrew = QStringLiteral("הספר הגדול של שומרי המגדלור");
    for (const Look& look : looks) {
        bool shortLine = false;
        for (const QString& title : {arabic, look.family == systemSmall ? shortHebrew : hebrew}) {
            SCOPED_TRACE(std::string(look.name) + ", " + title.toStdString());
            const Drawn drawn = draw(cover, look, title);
            const auto texts = titles(drawn.layout, look.tag);
            ASSERT_EQ(texts.size(), std::size_t(look.comics)) << drawn.layout.dump().toStdString();
            for (const Views::LayoutNode* text : texts) {
                ASSERT_GE(text->lines.size(), 2u);
                for (std::size_t i = 0; i < text->lines.size(); ++i) {
                    const auto& line = text->lines[i];
                    EXPECT_TRUE(line.rightToLeft) << line.text.toStdString();
                    // Within the pixel the frame is snapped to.
                    EXPECT_NEAR(line.origin.x() + line.width, text->frame.width(), 1.0) << line.text.toStdString();
                    if (line.width > text->frame.width() - 8) continue;
                    // A line shorter than the frame: its ink ends at the frame's right edge
                    // and begins well inside it.
                    shortLine = true;
                    const auto [top, bottom] = rowsOfLine(*text, i);
                    const auto [inkLeft, inkRight] = inkSpan(drawn.picture, look, top, bottom, int(text->frame.left()));
                    EXPECT_NEAR(inkRight, text->frame.right(), 2.5) << line.text.toStdString();
                    EXPECT_GT(inkLeft, text->frame.left() + 4) << line.text.toStdString();
                }
            }
        }
        EXPECT_TRUE(shortLine) << look.name << ": no line shorter than its frame to show the alignment";
    }
}

// A title of millions of characters (widget.json is outside input) is cut, before any layout,
// to what the widget can show, and every family draws it ending with an ellipsis.
TEST(TitleText, a_title_of_millions_of_characters_is_cut_before_layout_and_ends_with_an_ellipsis) {
    using enum WidgetFamily;
    const BlackCover cover;
    QString huge;
    const QString words = QStringLiteral("The Extraordinary and Entirely Unabridged Chronicle ");
    huge.reserve(5'000'000 + words.size());
    while (huge.size() < 5'000'000) huge += words;
    const Configuration configuration = Configuration::comic(cover.comic(huge));
    ASSERT_LE(configuration.comics.front().comicName.size(), maxShownTitleLength());
    EXPECT_TRUE(configuration.comics.front().comicName.endsWith(kEllipsis));
    EXPECT_TRUE(huge.startsWith(configuration.comics.front().comicName.chopped(1)));
    EXPECT_EQ(shownTitle(QStringLiteral("Short")), QStringLiteral("Short"));

    const Look looks[] = {
        {"small classic fit", systemSmall, WidgetStyle::classicFit, "classic.portraitTitle"},
        {"medium card", systemMedium, WidgetStyle::comicBook, "modern.title"},
        {"large classic fill", systemLarge, WidgetStyle::classicFill, "classic.title"},
        {"rectangular", accessoryRectangular, WidgetStyle::comicBook, "lock.title"},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        const ReadingNowWidgetEntryView view{configuration, look.style, true, true, true, WidgetBackground::solid};
        const auto layout = layOut(view.body(), look.family);
        const auto texts = titles(layout, look.tag);
        ASSERT_EQ(texts.size(), 1u) << layout.dump().toStdString();
        ASSERT_FALSE(texts.front()->lines.empty());
        EXPECT_TRUE(texts.front()->lines.back().text.endsWith(kEllipsis)) << texts.front()->lines.back().text.toStdString();
        EXPECT_LE(texts.front()->frame.right(), Platform::Widget::familySize(look.family).width() + 0.5);
    }
}

} // namespace
