// A reflow of the page on the real web engine keeps the reading place: a long chapter of
// numbered paragraphs is read a few screens on with the wheel, then laid out again (another
// font, another text size, another window size, the window turned), and the paragraph that
// started the view is still on screen; in a chapter of long paragraphs of plain text, so is
// the first line. A change of reading direction lays the page out again
// without reloading it, and keeps the first line on screen too.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/FontsMenu.h>

#include <Platform/UI/UIWindowScene.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::waitUntil;
namespace {

// A chapter of `paragraphs` numbered paragraphs of a few lines each, then a short chapter.
testbooks::BookFiles reflowBook(int paragraphs) {
    QString text;
    for (int n = 1; n <= paragraphs; ++n) {
        text += QStringLiteral("<p id=\"p%1\">Paragraph %1. The river ran on under the bridge while the town slept, "
                               "and the lamps along the quay went out one after another until only the "
                               "baker's window was lit.</p>")
                    .arg(n);
    }
    return ReadingSurface::twoChapterBook(text, QStringLiteral("<p>Chapter 2 text.</p>"));
}

// A chapter of plain text in six long paragraphs (about 21,000 characters, each paragraph
// longer than a screen), of numbered sentences, then a short chapter.
testbooks::BookFiles plainTextBook() {
    QString text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        text += QStringLiteral("<p>");
        for (int sentence = 1; sentence <= 40; ++sentence) {
            text += QStringLiteral("Sentence %1 tells how the river ran on under the old stone bridge while the town slept. ")
                        .arg(paragraph * 40 + sentence);
        }
        text += QStringLiteral("</p>");
    }
    return ReadingSurface::twoChapterBook(text, QStringLiteral("<p>Chapter 2 text.</p>"));
}

// A long children's book chapter: paragraphs of prose, a picture nearly a view tall after every
// third (read sideways it starts a view of its own, read down it is as tall as it is), then a
// short chapter.
testbooks::BookFiles picturesBook() {
    QString text;
    for (int paragraph = 1; paragraph <= 24; ++paragraph) {
        text += QStringLiteral("<p>");
        for (int sentence = 1; sentence <= 6; ++sentence) {
            text += QStringLiteral("Sentence %1 tells how the little fox ran down the hill to the river and back. ")
                        .arg(paragraph * 6 + sentence);
        }
        text += QStringLiteral("</p>");
        if (paragraph % 3 == 0) {
            text += QStringLiteral("<p><img src=\"../Images/p%1.png\" alt=\"\"/></p>").arg(paragraph / 3);
        }
    }
    testbooks::BookFiles book = ReadingSurface::twoChapterBook(text, QStringLiteral("<p>Chapter 2 text.</p>"));
    for (int picture = 1; picture <= 8; ++picture) {
        const QString href = QStringLiteral("Images/p%1.png").arg(picture);
        book.manifest += QStringLiteral("<item id=\"p%1\" href=\"%2\" media-type=\"image/png\"/>").arg(picture).arg(href);
        book.extra.insert(QStringLiteral("OEBPS/") + href, testbooks::pngBytes(500, 620));
    }
    return book;
}

// The words of the page's text, each with its place in the text (its characters counted from
// the start of the body's text, whichever elements the page has wrapped them in since), and
// whether the view shows the whole word.
const QString pageWordsScript = QStringLiteral(R"(
    var sideways = document.documentElement.hasAttribute("data-page-direction");
    function shown(box) {
        return box.width > 0 && box.height > 0 &&
            (sideways ? box.left >= 0 && box.right <= window.innerWidth
                      : box.top >= 0 && box.bottom <= window.innerHeight);
    }
    function eachWord(visit) {
        var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        var start = 0;
        while (walker.nextNode()) {
            var node = walker.currentNode;
            var word = /\S+/g;
            var found;
            while ((found = word.exec(node.data))) {
                var range = document.createRange();
                range.setStart(node, found.index);
                range.setEnd(node, found.index + found[0].length);
                var boxes = range.getClientRects();
                if (visit(start + found.index, found[0], boxes.length === 1 && shown(boxes[0]), boxes[0])) {
                    return;
                }
            }
            start += node.data.length;
        }
    })");

// The numbered paragraphs that show a part of themselves in the view, in reading order, as the
// engine lays them out (a paragraph read sideways has one box per column it runs through).
const QString shownParagraphsScript = QStringLiteral(R"((function () {
    var sideways = document.documentElement.hasAttribute("data-page-direction");
    var shown = [];
    document.querySelectorAll("p[id]").forEach(function (p) {
        var boxes = p.getClientRects();
        for (var i = 0; i < boxes.length; ++i) {
            var box = boxes[i];
            var inside = sideways ? box.right > 1 && box.left < window.innerWidth - 1
                                  : box.bottom > 1 && box.top < window.innerHeight - 1;
            if (inside && box.width > 0 && box.height > 0) {
                shown.push(p.id);
                return;
            }
        }
    });
    return JSON.stringify(shown);
})())");

enum class ReflowChange { font, textSize, windowSize, direction };

struct ReflowCase {
    const char* name;
    ReflowChange change;
    int value;    // the font's segment, the text size (0 smallest … 4 largest), or the direction's segment (0 down, 1 sideways)
    QSize window; // the window's new size
};

void PrintTo(const ReflowCase& change, std::ostream* out) { *out << change.name; }

std::string reflowCaseName(const ::testing::TestParamInfo<ReflowCase>& info) { return info.param.name; }

class ReflowEngineTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }

    /// Turns the event loop until `condition` holds, time going on meanwhile on the test clock
    /// (the reader's own waits: the rests after a scroll).
    template <class Condition>
    bool waitFor(Condition condition) {
        return waitUntil([&] {
            clock->advance(10ms);
            return condition();
        });
    }

    /// Opens the book read in `direction` in a window of `size` (a window scene, so that turning
    /// it is a rotation), on its first page once laid out.
    std::shared_ptr<ContentViewController> open(ScrollDirection direction, QSize size = QSize(360, 480),
                                                const testbooks::BookFiles& book = reflowBook(60)) {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("engine-reflow"));
        configuration->scrollDirection = direction;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Reflow.epub"),
                                                                                  book.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, size);
        Platform::UIApplication::shared().connectScene(window.get());
        EXPECT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        const auto center = container->contentViewController();
        EXPECT_TRUE(waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == 1 && cell->page()->pageNumber() == 1 &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded && engineOf(cell);
        }));
        // From here on the reader's own waits run on the test clock (the page has loaded: its
        // load's time-out is over).
        clock.emplace();
        return center;
    }

    static EngineWebView* engineOf(const std::shared_ptr<PageCell>& cell) {
        return cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
    }

    static QVariant evaluate(EngineWebView& engine, const QString& script) {
        return Platform::blockingWait(engine.evaluate(script));
    }

    /// Waits until the engine tells the length of the chapter as the page lays it out (it
    /// tells it a little after the page has laid it out).
    bool toldLength(EngineWebView& engine) {
        return waitUntil([&] {
            const QSizeF told = engine.contentSize();
            const QVariantList laid =
                evaluate(engine, QStringLiteral("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]"))
                    .toList();
            return laid.size() == 2 && told.width() == laid[0].toDouble() && told.height() == laid[1].toDouble();
        });
    }

    static QStringList shownParagraphs(EngineWebView& engine) {
        QStringList ids;
        for (const QJsonValue& id :
             QJsonDocument::fromJson(evaluate(engine, shownParagraphsScript).toString().toUtf8()).array()) {
            ids.append(id.toString());
        }
        return ids;
    }

    /// Where a paragraph starts in the chapter as laid out now: its first box, from the
    /// chapter's start.
    static QPointF placeOf(EngineWebView& engine, const QString& id) {
        const QVariantList box = evaluate(engine, QStringLiteral("(function () {"
                                                                 " var box = document.getElementById('%1').getClientRects()[0];"
                                                                 " return [box.left + window.scrollX, box.top + window.scrollY]; })()")
                                                      .arg(id))
                                     .toList();
        return box.size() == 2 ? QPointF(box[0].toDouble(), box[1].toDouble()) : QPointF(-1, -1);
    }

    /// The place in the text of the first word the view shows, whole or in part (the start of
    /// the first line on screen, also of one cut at the view's top); -1 with none.
    static int firstShownWord(EngineWebView& engine) {
        return evaluate(engine, QStringLiteral("(function () {%1\n"
                                               " var first = -1;"
                                               " eachWord(function (at, word, whole, box) {"
                                               "  var seen = box && box.height > 0 && (sideways"
                                               "   ? box.right > 0 && box.left < window.innerWidth"
                                               "   : box.bottom > 0 && box.top < window.innerHeight);"
                                               "  if (seen) { first = at; } return seen; });"
                                               " return first; })()")
                                    .arg(pageWordsScript))
            .toInt();
    }

    /// Whether the view shows the whole of the word at `at`.
    static bool showsWord(EngineWebView& engine, int at) {
        return evaluate(engine, QStringLiteral("(function () {%1\n"
                                               " var shows = false;"
                                               " eachWord(function (place, word, whole) { shows = place === %2 && whole; return place >= %2; });"
                                               " return shows; })()")
                                    .arg(pageWordsScript)
                                    .arg(at))
            .toBool();
    }

    /// The text around the word at `at`: from a few words before it, `length` characters.
    static QString textAt(EngineWebView& engine, int at, int length = 70) {
        return evaluate(engine, QStringLiteral("(function () {%1\n"
                                               " var text = '';"
                                               " eachWord(function (place, word) { if (place >= %2) { text += word + ' '; } return text.length > %3; });"
                                               " return text; })()")
                                    .arg(pageWordsScript)
                                    .arg(at - 25)
                                    .arg(length))
            .toString();
    }

    /// Where the word at `at` is in the chapter as laid out now, from the chapter's start.
    static QPointF placeOfWord(EngineWebView& engine, int at) {
        const QVariantList box = evaluate(engine, QStringLiteral("(function () {%1\n"
                                                                 " var place = [-1, -1];"
                                                                 " eachWord(function (start, word, whole, box) {"
                                                                 "  if (start === %2 && box) { place = [box.left + window.scrollX, box.top + window.scrollY]; }"
                                                                 "  return start >= %2; });"
                                                                 " return place; })()")
                                                      .arg(pageWordsScript)
                                                      .arg(at))
                                     .toList();
        return box.size() == 2 ? QPointF(box[0].toDouble(), box[1].toDouble()) : QPointF(-1, -1);
    }

    /// What the page shows, as the engine draws it; kept for a person to look at.
    static void keepPicture(EngineWebView& engine, const QString& name) {
        ScreensTest::keep(
            Platform::blockingWait(engine.takeSnapshot(QRectF(QPointF(), engine.boundsSize()), std::nullopt)).image(),
            QStringLiteral("reader-engine-reflow-") + name);
    }

    /// Reads sideways on from the first view to view `last`, a wheel notch a view.
    void pageSidewaysTo(const std::shared_ptr<ContentViewController>& center, EngineWebView& engine, int last) {
        const double width = engine.boundsSize().width();
        for (int view = 2; view <= last; ++view) {
            ReadingSurface::turnWheel(engine, 1);
            ASSERT_TRUE(waitUntil([&] { return engine.contentOffset() == QPointF((view - 1) * width, 0); }))
                << "view " << view << " at " << engine.contentOffset().x();
            ASSERT_TRUE(waitFor([&] { return !center->isScrolling(); }));
        }
    }

    /// Reads down the page, a few screens on.
    QPointF readDown(const std::shared_ptr<ContentViewController>& center, EngineWebView& engine) {
        for (int notch = 0; notch < 30; ++notch) {
            ReadingSurface::turnWheel(engine, 1);
        }
        const QPointF read = ReadingSurface::stillOffset(engine);
        EXPECT_TRUE(waitFor([&] { return !center->isScrolling(); }));
        return read;
    }

    /// The fonts menu as the font button presents it, once it has come up.
    std::shared_ptr<FontsMenu> presentFontsMenu(const std::shared_ptr<ContentViewController>& center) {
        center->presentFontsMenu();
        std::shared_ptr<FontsMenu> menu;
        EXPECT_TRUE(waitFor([&] {
            menu = std::dynamic_pointer_cast<FontsMenu>(center->presentedViewController());
            return menu && menu->view();
        }));
        clock->advance(1s); // the panel's slide
        return menu;
    }

    /// Makes `change` as a person does: in the fonts menu, or by resizing the window.
    void make(const ReflowCase& change, const std::shared_ptr<ContentViewController>& center) {
        if (change.change == ReflowChange::windowSize) {
            window->resize(change.window);
            container->view()->setGeometry(QRect(QPoint(), change.window));
            return;
        }
        const auto menu = presentFontsMenu(center);
        ASSERT_NE(menu, nullptr);
        if (change.change == ReflowChange::font) {
            SMSegmentView& fonts = *menu->segmentView(FontsMenu::fontTag);
            fonts.selectSegment(fonts.segments()[change.value]);
        } else if (change.change == ReflowChange::direction) {
            SMSegmentView& layout = *menu->segmentView(FontsMenu::layoutTag);
            layout.selectSegment(layout.segments()[change.value]);
        } else {
            HADiscreteSlider& slider = *menu->sizeSlider();
            const QRectF track = slider.trackRectangle();
            slider.endTouch(track.left() + track.width() * change.value / 4);
        }
    }

    /// Makes `change` and waits until the page has been laid out anew (the paragraph `id`
    /// moved in the chapter) and everything the reader does after it is done.
    void reflow(const ReflowCase& change, const std::shared_ptr<ContentViewController>& center, EngineWebView& engine,
                const QString& id) {
        reflow(change, center, engine, [&] { return placeOf(engine, id); });
    }

    /// The same, the page laid out anew once `place` (a place in the chapter) has moved.
    template <class Place>
    void reflow(const ReflowCase& change, const std::shared_ptr<ContentViewController>& center, EngineWebView& engine,
                Place place) {
        const QPointF before = place();
        make(change, center);
        ASSERT_TRUE(waitUntil([&] { return place() != before; })) << "the text stays where it was";
        ASSERT_TRUE(toldLength(engine));
        clock->advance(4s); // every step the reader takes after a change of size or direction
        ReadingSurface::stillOffset(engine);
    }

    QTemporaryDir dir;
    std::optional<Platform::Testing::TestClock> clock;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::unique_ptr<QWidget> window;
};

class SidewaysReflowTest : public ReflowEngineTest, public ::testing::WithParamInterface<ReflowCase> {};

// Read sideways, five views on: once the page has been laid out anew the paragraph that
// started the view shows again, although it now lies elsewhere in the chapter, and the page
// still shows a whole view.
TEST_P(SidewaysReflowTest, KeepsTheParagraphThatStartedTheView) {
    const ReflowCase& change = GetParam();
    const auto center = open(ScrollDirection::horizontal);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() >= 10 * engine->boundsSize().width(); }))
        << engine->contentSize().width();
    pageSidewaysTo(center, *engine, 6);
    const QStringList before = shownParagraphs(*engine);
    ASSERT_FALSE(before.isEmpty());
    const QString place = before.first();
    keepPicture(*engine, QStringLiteral("%1-before").arg(change.name));

    reflow(change, center, *engine, place);
    keepPicture(*engine, QStringLiteral("%1-after").arg(change.name));
    const QStringList after = shownParagraphs(*engine);
    const QPointF offset = engine->contentOffset();
    EXPECT_TRUE(after.contains(place)) << place.toStdString() << " not among " << after.join(u' ').toStdString()
                                       << " at " << offset.x();
    const double width = engine->boundsSize().width();
    EXPECT_EQ(std::fmod(offset.x(), width), 0) << offset.x() << " for views " << width << " wide";
}

INSTANTIATE_TEST_SUITE_P(Changes, SidewaysReflowTest,
                         ::testing::Values(ReflowCase{"otherFont", ReflowChange::font, 3, {}},
                                           ReflowCase{"largerText", ReflowChange::textSize, 4, {}},
                                           ReflowCase{"smallerText", ReflowChange::textSize, 0, {}},
                                           ReflowCase{"narrower", ReflowChange::windowSize, 0, QSize(280, 480)},
                                           ReflowCase{"wider", ReflowChange::windowSize, 0, QSize(440, 480)},
                                           ReflowCase{"turned", ReflowChange::windowSize, 0, QSize(480, 360)},
                                           ReflowCase{"turnedWide", ReflowChange::windowSize, 0, QSize(640, 360)}),
                         reflowCaseName);

struct FirstLineCase {
    const char* name;
    ScrollDirection direction;
    ReflowCase change;
    bool pictures = false; // the children's book, else plain text
};

void PrintTo(const FirstLineCase& change, std::ostream* out) { *out << change.name; }

std::string firstLineCaseName(const ::testing::TestParamInfo<FirstLineCase>& info) { return info.param.name; }

class FirstLineReflowTest : public ReflowEngineTest, public ::testing::WithParamInterface<FirstLineCase> {};

// A chapter of long paragraphs of plain text (or of prose with pictures) in a 600 × 800 window,
// three screens on: once the page has been laid out anew, the first line the view showed (even
// cut at its top) starts a line shown whole, also where it starts far into a paragraph.
TEST_P(FirstLineReflowTest, KeepsTheFirstLineOnScreen) {
    const FirstLineCase& param = GetParam();
    const bool sideways = param.direction == ScrollDirection::horizontal;
    const auto center = open(param.direction, QSize(600, 800), param.pictures ? picturesBook() : plainTextBook());
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const QSizeF view = engine->boundsSize();
    if (sideways) {
        ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() >= 6 * view.width(); }))
            << engine->contentSize().width();
        pageSidewaysTo(center, *engine, 4);
    } else {
        ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 6 * view.height(); }))
            << engine->contentSize().height();
        for (int turns = 0; turns < 20 && engine->contentOffset().y() < 3 * view.height(); ++turns) {
            for (int notch = 0; notch < 5; ++notch) {
                ReadingSurface::turnWheel(*engine, 1);
            }
            ReadingSurface::stillOffset(*engine);
        }
        ASSERT_GE(engine->contentOffset().y(), 3 * view.height());
        ASSERT_TRUE(waitFor([&] { return !center->isScrolling(); }));
    }
    const int first = firstShownWord(*engine);
    ASSERT_GE(first, 0);
    const QString text = textAt(*engine, first);
    keepPicture(*engine, QStringLiteral("first-line-%1-before").arg(param.name));

    reflow(param.change, center, *engine, [&] { return placeOfWord(*engine, first); });
    keepPicture(*engine, QStringLiteral("first-line-%1-after").arg(param.name));
    EXPECT_TRUE(showsWord(*engine, first))
        << "\"" << text.toStdString() << "\" not on screen, which starts \""
        << textAt(*engine, firstShownWord(*engine)).toStdString() << "\"";
    EXPECT_EQ(center->currentPageNumber(), 1);
    if (reader->configuration()->scrollDirection == ScrollDirection::horizontal) {
        EXPECT_EQ(std::fmod(engine->contentOffset().x(), engine->boundsSize().width()), 0)
            << engine->contentOffset().x() << " for views " << engine->boundsSize().width() << " wide";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FirstLineReflowTest,
    ::testing::Values(
        FirstLineCase{"downLargerText", ScrollDirection::defaultVertical, {"", ReflowChange::textSize, 3, {}}},
        FirstLineCase{"downSmallerText", ScrollDirection::defaultVertical, {"", ReflowChange::textSize, 1, {}}},
        FirstLineCase{"downOtherFont", ScrollDirection::defaultVertical, {"", ReflowChange::font, 3, {}}},
        FirstLineCase{"downNarrower", ScrollDirection::defaultVertical, {"", ReflowChange::windowSize, 0, QSize(420, 800)}},
        FirstLineCase{"downTurned", ScrollDirection::defaultVertical, {"", ReflowChange::windowSize, 0, QSize(800, 600)}},
        FirstLineCase{"sidewaysLargerText", ScrollDirection::horizontal, {"", ReflowChange::textSize, 3, {}}},
        FirstLineCase{"sidewaysSmallerText", ScrollDirection::horizontal, {"", ReflowChange::textSize, 1, {}}},
        FirstLineCase{"sidewaysOtherFont", ScrollDirection::horizontal, {"", ReflowChange::font, 3, {}}},
        FirstLineCase{"sidewaysNarrower", ScrollDirection::horizontal, {"", ReflowChange::windowSize, 0, QSize(420, 800)}},
        FirstLineCase{"sidewaysTurned", ScrollDirection::horizontal, {"", ReflowChange::windowSize, 0, QSize(800, 600)}},
        FirstLineCase{"downToSideways", ScrollDirection::vertical, {"", ReflowChange::direction, 1, {}}},
        FirstLineCase{"sidewaysToDown", ScrollDirection::horizontal, {"", ReflowChange::direction, 0, {}}},
        FirstLineCase{"downToSidewaysWithPictures", ScrollDirection::vertical, {"", ReflowChange::direction, 1, {}}, true},
        FirstLineCase{"sidewaysToDownWithPictures", ScrollDirection::horizontal, {"", ReflowChange::direction, 0, {}}, true}),
    firstLineCaseName);

class DirectionRoundTripTest : public ReflowEngineTest, public ::testing::WithParamInterface<bool> {};

// Read down three screens on, in plain text or prose with pictures, a switch to sideways and
// back: the first line the view showed (cut at its top or not) is shown again at the top of
// the view, whole, not lines down in it.
TEST_P(DirectionRoundTripTest, EndsWithTheFirstLineAtTheTopOfTheView) {
    const auto center = open(ScrollDirection::vertical, QSize(600, 800), GetParam() ? picturesBook() : plainTextBook());
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const QSizeF view = engine->boundsSize();
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 6 * view.height(); }));
    for (int turns = 0; turns < 20 && engine->contentOffset().y() < 3 * view.height(); ++turns) {
        for (int notch = 0; notch < 5; ++notch) {
            ReadingSurface::turnWheel(*engine, 1);
        }
        ReadingSurface::stillOffset(*engine);
    }
    ASSERT_TRUE(waitFor([&] { return !center->isScrolling(); }));
    const int first = firstShownWord(*engine);
    ASSERT_GE(first, 0);
    const QString text = textAt(*engine, first);

    reflow(ReflowCase{"", ReflowChange::direction, 1, {}}, center, *engine, [&] { return placeOfWord(*engine, first); });
    reflow(ReflowCase{"", ReflowChange::direction, 0, {}}, center, *engine, [&] { return placeOfWord(*engine, first); });
    keepPicture(*engine, QStringLiteral("direction-round-trip-%1").arg(GetParam() ? "pictures" : "plain"));
    const double top = placeOfWord(*engine, first).y() - engine->contentOffset().y();
    EXPECT_TRUE(showsWord(*engine, first)) << "\"" << text.toStdString() << "\" not on screen";
    EXPECT_GE(top, -1);
    EXPECT_LT(top, 4) << "\"" << text.toStdString() << "\" is " << top << " points down the view, which starts \""
                      << textAt(*engine, firstShownWord(*engine)).toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Books, DirectionRoundTripTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "withPictures" : "plainText");
                         });

// Read sideways, every view keeps the page's top margin: the text of a view that goes on from
// the one before starts as far down as the chapter's first view does.
TEST_F(ReflowEngineTest, EveryViewReadSidewaysKeepsTheTopMargin) {
    const auto center = open(ScrollDirection::horizontal);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() >= 4 * engine->boundsSize().width(); }));
    // The top of the highest line of text in the view.
    const auto textTop = [&] {
        return evaluate(*engine, QStringLiteral(R"((function () {
            var top = Infinity;
            document.querySelectorAll("p").forEach(function (p) {
                var boxes = p.getClientRects();
                for (var i = 0; i < boxes.length; ++i) {
                    if (boxes[i].right > 1 && boxes[i].left < window.innerWidth - 1) {
                        top = Math.min(top, boxes[i].top);
                    }
                }
            });
            return top;
        })())")).toDouble();
    };
    const double first = textTop();
    EXPECT_GE(first, 8);
    pageSidewaysTo(center, *engine, 3);
    EXPECT_NEAR(textTop(), first, 1) << "first " << first;
}

// Read down the page, a few screens on: a narrower window (no turn) leaves the paragraph at the
// top of the view on screen.
TEST_F(ReflowEngineTest, ANarrowerWindowReadingDownKeepsTheParagraphAtTheTopOfTheView) {
    const auto center = open(ScrollDirection::vertical);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 10 * engine->boundsSize().height(); }));
    ASSERT_GT(readDown(center, *engine).y(), 2 * engine->boundsSize().height());
    const QStringList before = shownParagraphs(*engine);
    ASSERT_FALSE(before.isEmpty());
    const QString place = before.first();

    reflow(ReflowCase{"narrower", ReflowChange::windowSize, 0, QSize(280, 480)}, center, *engine, place);
    const QStringList after = shownParagraphs(*engine);
    EXPECT_TRUE(after.contains(place)) << place.toStdString() << " not among " << after.join(u' ').toStdString()
                                       << " at " << engine->contentOffset().y();
}

// Read down the page, turning the window leaves the paragraph at the top of the view on screen
// once the page has been laid out at its new width; turned back, likewise.
TEST_F(ReflowEngineTest, TurningTheWindowReadingDownKeepsTheParagraphAtTheTopOfTheView) {
    const auto center = open(ScrollDirection::vertical);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 10 * engine->boundsSize().height(); }));
    ASSERT_GT(readDown(center, *engine).y(), 2 * engine->boundsSize().height());
    const QString place = shownParagraphs(*engine).value(0);
    for (const QSize turned : {QSize(640, 360), QSize(360, 480)}) {
        reflow(ReflowCase{"turned", ReflowChange::windowSize, 0, turned}, center, *engine, place);
        const QStringList after = shownParagraphs(*engine);
        EXPECT_TRUE(after.contains(place)) << place.toStdString() << " not among " << after.join(u' ').toStdString()
                                           << " at " << engine->contentOffset().y() << " in " << turned.width();
        EXPECT_EQ(center->currentPageNumber(), 1);
    }
}

// A change of reading direction in the fonts menu, down the page to sideways and back: the
// page is laid out again along the new direction, not loaded again (what the page's script
// left in it stays), and shows the paragraph that started the view (sideways, in whole views).
TEST_F(ReflowEngineTest, ChangingTheDirectionRelaysThePageWithoutReloadingItAndKeepsThePlace) {
    const auto center = open(ScrollDirection::vertical);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 10 * engine->boundsSize().height(); }));
    const QPointF read = readDown(center, *engine);
    ASSERT_GT(read.y(), 2 * engine->boundsSize().height());
    evaluate(*engine, QStringLiteral("document.body.setAttribute('data-left-here', 'yes'); window.leftHere = 1;"));
    const auto leftHere = [&] {
        return evaluate(*engine, QStringLiteral("document.body.getAttribute('data-left-here') === 'yes' && window.leftHere === 1"))
            .toBool();
    };
    const auto sideways = [&] {
        return evaluate(*engine, QStringLiteral("document.documentElement.hasAttribute('data-page-direction')")).toBool();
    };
    const auto menu = presentFontsMenu(center);
    ASSERT_NE(menu, nullptr);
    SMSegmentView& layout = *menu->segmentView(FontsMenu::layoutTag);

    // Sideways: the view that holds the paragraph.
    QString place = shownParagraphs(*engine).value(0);
    layout.selectSegment(layout.segments()[1]);
    ASSERT_TRUE(waitUntil([&] { return sideways(); }));
    ASSERT_TRUE(toldLength(*engine));
    clock->advance(4s);
    ReadingSurface::stillOffset(*engine);
    const double width = engine->boundsSize().width();
    ASSERT_GE(engine->contentSize().width(), 10 * width);
    EXPECT_GT(engine->contentOffset().x(), 0);
    EXPECT_EQ(std::fmod(engine->contentOffset().x(), width), 0) << engine->contentOffset().x();
    EXPECT_TRUE(shownParagraphs(*engine).contains(place))
        << place.toStdString() << " not among " << shownParagraphs(*engine).join(u' ').toStdString();
    EXPECT_TRUE(leftHere());
    EXPECT_EQ(reader->configuration()->scrollDirection, ScrollDirection::horizontal);
    keepPicture(*engine, QStringLiteral("direction-sideways"));

    // Down again: the paragraph that started the view sideways.
    place = shownParagraphs(*engine).value(0);
    layout.selectSegment(layout.segments()[0]);
    ASSERT_TRUE(waitUntil([&] { return !sideways(); }));
    ASSERT_TRUE(toldLength(*engine));
    clock->advance(4s);
    ReadingSurface::stillOffset(*engine);
    EXPECT_GT(engine->contentOffset().y(), 0);
    EXPECT_TRUE(shownParagraphs(*engine).contains(place))
        << place.toStdString() << " not among " << shownParagraphs(*engine).join(u' ').toStdString();
    EXPECT_EQ(engine->contentOffset().x(), 0);
    EXPECT_TRUE(leftHere());
    EXPECT_EQ(center->currentPageNumber(), 1);
    keepPicture(*engine, QStringLiteral("direction-down"));
}

} // namespace
