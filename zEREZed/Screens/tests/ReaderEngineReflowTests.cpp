// A reflow of the page on the real web engine keeps the reading place: a long chapter of
// numbered paragraphs is read a few screens on with the wheel, then laid out again (another
// font, another text size, another window size, the window turned), and the paragraph that
// started the view is still on screen. A change of reading direction lays the page out again
// without reloading it, and gives the place back.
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

enum class ReflowChange { font, textSize, windowSize };

struct ReflowCase {
    const char* name;
    ReflowChange change;
    int value;    // the font's segment, or the text size (0 smallest … 4 largest)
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
    std::shared_ptr<ContentViewController> open(ScrollDirection direction, QSize size = QSize(360, 480)) {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("engine-reflow"));
        configuration->scrollDirection = direction;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Reflow.epub"),
                                                                                  reflowBook(60).files()),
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
        const QPointF before = placeOf(engine, id);
        make(change, center);
        ASSERT_TRUE(waitUntil([&] { return placeOf(engine, id) != before; })) << id.toStdString() << " stays";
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

// Read down the page, turning the window gives back the same share of the page once the page
// has been laid out at its new width; turned back, likewise.
TEST_F(ReflowEngineTest, TurningTheWindowReadingDownKeepsTheShareOfThePage) {
    const auto center = open(ScrollDirection::vertical);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().height() >= 10 * engine->boundsSize().height(); }));
    QPointF offset = readDown(center, *engine);
    ASSERT_GT(offset.y(), 2 * engine->boundsSize().height());
    const QString place = shownParagraphs(*engine).value(0);
    for (const QSize turned : {QSize(640, 360), QSize(360, 480)}) {
        const double share = offset.y() / engine->contentSize().height();
        reflow(ReflowCase{"turned", ReflowChange::windowSize, 0, turned}, center, *engine, place);
        offset = engine->contentOffset();
        EXPECT_NEAR(offset.y(), share * engine->contentSize().height(), 1) << turned.width();
        EXPECT_EQ(center->currentPageNumber(), 1);
    }
}

// A change of reading direction in the fonts menu, down the page to sideways and back: the
// page is laid out again along the new direction, not loaded again (what the page's script
// left in it stays), and shows the same share of the chapter (sideways, in whole views).
TEST_F(ReflowEngineTest, ChangingTheDirectionRelaysThePageWithoutReloadingItAndKeepsTheShare) {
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

    // Sideways: the share of the chapter read, in whole views.
    double share = read.y() / engine->contentSize().height();
    layout.selectSegment(layout.segments()[1]);
    ASSERT_TRUE(waitUntil([&] { return sideways(); }));
    ASSERT_TRUE(toldLength(*engine));
    clock->advance(4s);
    const double width = engine->boundsSize().width();
    ASSERT_GE(engine->contentSize().width(), 10 * width);
    const double view = std::round(share * engine->contentSize().width() / width);
    ASSERT_GT(view, 0);
    EXPECT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(view * width, 0); }))
        << engine->contentOffset().x() << " for view " << view;
    EXPECT_TRUE(leftHere());
    EXPECT_EQ(reader->configuration()->scrollDirection, ScrollDirection::horizontal);
    keepPicture(*engine, QStringLiteral("direction-sideways"));

    // Down again: the share of the chapter at the view's start.
    share = engine->contentOffset().x() / engine->contentSize().width();
    layout.selectSegment(layout.segments()[0]);
    ASSERT_TRUE(waitUntil([&] { return !sideways(); }));
    ASSERT_TRUE(toldLength(*engine));
    clock->advance(4s);
    EXPECT_TRUE(waitUntil([&] { return std::abs(engine->contentOffset().y() - share * engine->contentSize().height()) <= 1; }))
        << engine->contentOffset().y() << " for " << share << " of " << engine->contentSize().height();
    EXPECT_EQ(engine->contentOffset().x(), 0);
    EXPECT_TRUE(leftHere());
    EXPECT_EQ(center->currentPageNumber(), 1);
    keepPicture(*engine, QStringLiteral("direction-down"));
}

} // namespace
