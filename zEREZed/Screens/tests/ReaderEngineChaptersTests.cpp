// Moving through a book's chapters on the real web engine as a person does: a row of the
// contents clicked with the mouse, and the keys, in the book's direction and pressed faster
// than a page turns or a chapter loads.
#include "EngineSupport.h"
#include "QtPrinters.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/ChapterListCell.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/HighlightListViewController.h>
#include <zEREZed/Screens/PageViewController.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UITableView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

using namespace zEREZed;
using ReadingSurface::waitUntil;

namespace {

using namespace std::chrono_literals;

// The contents row `row` once it is shown; nothing when it never is.
QWidget* shownContentsRow(ChapterListViewController& list, int row) {
    QWidget* cell = nullptr;
    waitUntil([&] {
        cell = list.tableView()->cellForItem(Platform::IndexPath::forRow(row, 0));
        return cell && cell->isVisible();
    });
    return cell && cell->isVisible() ? cell : nullptr;
}

/// The colour of chapter `chapter`'s screens.
QColor chapterColor(int chapter) { return QColor(60 * chapter, 200 - 50 * chapter, 90); }

/// How a generated book lays its chapters out.
enum class Layout {
    flowing, ///< each chapter `screens` screens of its own colour (a line for none), read down or sideways
    fixed,   ///< each chapter one page drawn for a size of its own (a viewport declaration)
};

/// A book of `chapters` chapters kept as a book from a publisher often is: the chapters and
/// the navigation document in "xhtml/", the pictures in "image/". The contents name the
/// chapters by a label inside a span, by text split by markup, and by a picture's alt text.
testbooks::BookFiles chaptersBook(int chapters, Layout layout, const QString& direction, int screens = 2) {
    testbooks::BookFiles files;
    QString nav;
    for (int n = 1; n <= chapters; ++n) {
        const QString href = QStringLiteral("xhtml/c%1.xhtml").arg(n);
        files.manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(n).arg(href);
        files.spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(n);
        const QString labels[] = {QStringLiteral("<span>Chapter %1</span>"), QStringLiteral("Chapter <em>%1</em>"),
                                  QStringLiteral("<img src=\"../image/mark.png\" alt=\"Chapter %1\"/>")};
        nav += QStringLiteral("<li><a href=\"c%1.xhtml\">%2</a></li>").arg(n).arg(labels[(n - 1) % 3].arg(n));
        QString head = QStringLiteral("<title>c</title>");
        QString body;
        if (layout == Layout::fixed) {
            head += QStringLiteral("<meta name=\"viewport\" content=\"width=300, height=400\"/><style>body { margin: 0; }</style>");
            body = QStringLiteral("<div style=\"width: 300px; height: 400px; background-color: %1\"></div>")
                       .arg(chapterColor(n).name());
        } else {
            body = screens == 0 ? QStringLiteral("<p>Chapter %1.</p>").arg(n) : QString();
            for (int screen = 1; screen <= screens; ++screen) {
                body += QStringLiteral("<div style=\"break-before: column; height: 80vh; background-color: %1\">"
                                       "<p>Chapter %2, screen %3.</p></div>")
                            .arg(chapterColor(n).name())
                            .arg(n)
                            .arg(screen);
            }
        }
        files.extra.insert(QStringLiteral("OEBPS/") + href,
                           QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>%1</head><body>%2</body></html>")
                               .arg(head, body)
                               .toUtf8());
    }
    files.spineAttributes = QStringLiteral("page-progression-direction=\"%1\"").arg(direction);
    if (layout == Layout::fixed) {
        files.metadata += QStringLiteral("<meta property=\"rendition:layout\">pre-paginated</meta>");
    }
    files.manifest += QStringLiteral(
        "<item id=\"nav\" href=\"xhtml/nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
        "<item id=\"mark\" href=\"image/mark.png\" media-type=\"image/png\"/>");
    files.extra.insert(QStringLiteral("OEBPS/image/mark.png"), testbooks::pngBytes(8, 8));
    files.extra.insert(QStringLiteral("OEBPS/xhtml/nav.xhtml"),
                       testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol>") + nav + QStringLiteral("</ol></nav>")));
    return files;
}

// The reader of a generated book in a 360 × 480 window of its own, on the engine.
class ReaderChapters : public ::testing::Test {
protected:
    void open(const testbooks::BookFiles& files, ScrollDirection direction = ScrollDirection::vertical,
              QSize size = QSize(360, 480)) {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("chapters"));
        configuration->loadSavedPositionForCurrentBook = false;
        configuration->scrollDirection = direction;
        configuration->canChangeScrollDirection = false; // the stored preference does not replace it
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Chapters.epub"),
                                                                                  files.files()),
                                  configuration, dir.filePath(QStringLiteral("book%1").arg(++opened)));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, size);
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(shows(1));
    }

    void TearDown() override { close(); }

    void close() {
        window.reset();
        container.reset();
        center.reset();
        reader.reset();
    }

    EngineWebView* engine() const { return ReadingSurface::shownEngine(*center); }
    // The contents opened with a click on the bars' button, once they have slid in.
    std::shared_ptr<ChapterListViewController> openContents() {
        center->navigationController()->setNavigationBarHidden(false, false);
        QWidget* button = center->navigationItem().leftBarButtonItems().at(1)->view(); // close, then contents
        if (!button) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        std::shared_ptr<ChapterListViewController> list;
        const bool shown = waitUntil([&] {
            const auto navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
            const auto switcher = navigation ? std::dynamic_pointer_cast<PageViewController>(navigation->topViewController()) : nullptr;
            list = switcher ? std::dynamic_pointer_cast<ChapterListViewController>(switcher->viewControllerOne) : nullptr;
            return list && list->tableView();
        });
        clock.advance(1s); // the contents slide in
        return shown ? list : nullptr;
    }
    QWidget* pageWidget() const { return ReadingSurface::shownPageWidget(*center, window.get()); }
    // Page `number` loaded, laid out and drawn on screen.
    bool shows(int number) const {
        const bool loaded = ReadingSurface::showsLaidOut(*center, number);
        if (loaded) {
            Platform::blockingWait(engine()->view().frameDrawn());
        }
        return loaded;
    }
    void press(int key) { ReadingSurface::pressKey(pageWidget(), *center, clock, key); }
    // How far the page shown is read along its axis (sideways, from the chapter's start).
    double along(ScrollDirection direction) const {
        const QPointF offset = engine() ? engine()->contentOffset() : QPointF(-1, -1);
        return direction == ScrollDirection::horizontal ? offset.x() : offset.y();
    }

    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    int opened = 0;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
};

// The contents of a book whose navigation document lies in a folder of its own: every row
// is named (a span's text, text split by markup, a picture's alt text), and a row clicked
// with the mouse closes the contents and shows its chapter.
TEST_F(ReaderChapters, AContentsRowClickedShowsItsChapterWhereverTheContentsLie) {
    open(chaptersBook(3, Layout::flowing, QStringLiteral("ltr")));
    const std::shared_ptr<ChapterListViewController> list = openContents();
    ASSERT_TRUE(list);

    const auto rowText = [&](int row) {
        const auto* cell = list->tableView()->cellForItem(Platform::IndexPath::forRow(row, 0));
        const auto* label = cell ? static_cast<const ChapterListCell*>(cell)->indexLabel() : nullptr;
        return label && label->isVisible() ? label->text() : QStringLiteral("(no row)");
    };
    ASSERT_TRUE(waitUntil([&] { return rowText(2) != QStringLiteral("(no row)"); }));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rowText(row), QStringLiteral("Chapter %1").arg(row + 1)) << row;
    }
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-contents-in-a-folder"));

    QWidget* third = list->tableView()->cellForItem(Platform::IndexPath::forRow(2, 0));
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton, Qt::NoModifier, third->rect().center());
    clock.advance(1s); // the contents slide out
    ASSERT_TRUE(waitUntil([&] { return !center->presentedViewController(); }));
    ASSERT_TRUE(shows(3));
    EXPECT_TRUE(ReadingSurface::nearColor(ReadingSurface::middleColor(*engine()), chapterColor(3)));
}

// A book whose files, links and ids are Japanese, on the engine: a row of its contents clicked
// with the mouse shows its label and, once clicked, the chapter that holds its heading,
// whichever way the link writes the file name and the id (escaped or not), with the heading it
// names at the top of the view: rows of its NCX, and of its navigation document when the NCX
// lists nothing.
TEST_F(ReaderChapters, AJapaneseContentsRowShowsItsChapter) {
    struct Case {
        testbooks::JapaneseNcx ncx;
        int row;
    };
    // The NCX's headings "第一章" … "第四章" and the navigation document's "一", "五", "七"
    // cover the four ways of writing a link.
    const Case cases[] = {{testbooks::JapaneseNcx::chaptersAndHeadings, 2}, {testbooks::JapaneseNcx::chaptersAndHeadings, 4},
                          {testbooks::JapaneseNcx::chaptersAndHeadings, 6}, {testbooks::JapaneseNcx::chaptersAndHeadings, 8},
                          {testbooks::JapaneseNcx::nothing, 1},             {testbooks::JapaneseNcx::nothing, 5},
                          {testbooks::JapaneseNcx::nothing, 7}};
    for (const Case& c : cases) {
        const testbooks::JapaneseNamesEntry expected = testbooks::japaneseNamesContents(c.ncx).at(c.row);
        SCOPED_TRACE((expected.label + u' ' + expected.file + u'#' + expected.fragment).toStdString());
        open(testbooks::japaneseNamesBook(c.ncx), ScrollDirection::vertical, QSize(360, 800));
        const std::shared_ptr<ChapterListViewController> list = openContents();
        ASSERT_TRUE(list);
        QWidget* row = shownContentsRow(*list, c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(static_cast<const ChapterListCell*>(row)->indexLabel()->text(), expected.label);
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
        clock.advance(1s); // the contents slide out
        ASSERT_TRUE(waitUntil([&] { return !center->presentedViewController(); }));
        ASSERT_TRUE(shows(expected.page));
        // The chapter shown is the one whose heading the entry names.
        const QString heading = QStringLiteral("document.getElementById('%1').textContent").arg(expected.fragment);
        EXPECT_EQ(Platform::blockingWait(engine()->evaluate(heading)).toString(), expected.file.section(u'/', -1).chopped(6));
        if (!expected.fragment.isEmpty()) {
            // A screenful down its chapter, the heading shows at the top of the view.
            const auto cell = center->currentPageCell();
            ASSERT_TRUE(waitUntil([&] { return !cell->holdsPageBack(); }));
            const QString top = QStringLiteral("document.getElementById('%1').getBoundingClientRect().top").arg(expected.fragment);
            EXPECT_NEAR(Platform::blockingWait(engine()->evaluate(top)).toDouble(), 0, 1);
        }
        close();
    }
}

// The contents opened from the bars fill the space under their bar: in a 600 × 800 window, and
// in the same window made larger and smaller.
TEST_F(ReaderChapters, TheContentsFillTheSpaceUnderTheirBarAtEverySize) {
    open(chaptersBook(40, Layout::flowing, QStringLiteral("ltr"), 0), ScrollDirection::vertical, QSize(600, 800));
    const std::shared_ptr<ChapterListViewController> list = openContents();
    ASSERT_TRUE(list);
    const auto navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
    ASSERT_TRUE(navigation);
    QWidget* presented = navigation->view();
    QWidget* bar = navigation->navigationBar();
    const auto area = [&](QWidget* view) { return QRect(view->mapTo(presented, QPoint(0, 0)), view->size()); };
    for (const QSize size : {QSize(600, 800), QSize(800, 1000), QSize(480, 600)}) {
        window->resize(size);
        container->view()->setGeometry(QRect(QPoint(), size));
        ASSERT_TRUE(waitUntil([&] { return presented->size() == size; })) << presented->width() << "x" << presented->height();
        const QRect underBar(0, area(bar).bottom() + 1, size.width(), size.height() - bar->height());
        EXPECT_EQ(area(list->tableView()), underBar) << size.width() << "x" << size.height();
        // Rows down to the window's foot.
        Platform::UITableView* table = list->tableView();
        int rowsFoot = 0;
        for (const Platform::IndexPath& path : table->indexPathsForVisibleItems()) {
            if (QWidget* row = table->cellForItem(path)) {
                rowsFoot = std::max(rowsFoot, row->mapTo(table, QPoint(0, row->height())).y());
            }
        }
        EXPECT_GE(rowsFoot, table->height()) << size.width() << "x" << size.height();
        ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-contents-%1x%2").arg(size.width()).arg(size.height()));
    }
}

// In a right-to-left book Left goes on and Right goes back, whatever the layout: chapters read
// down, read sideways, and pages drawn for a size of their own, down and sideways. Every press
// moves, along the chapter or to the next one, from the first chapter's start to the third
// chapter and back.
TEST_F(ReaderChapters, InARightToLeftBookLeftGoesOnAndRightGoesBackInEveryLayout) {
    const std::pair<Layout, ScrollDirection> cases[] = {
        {Layout::flowing, ScrollDirection::vertical},
        {Layout::flowing, ScrollDirection::horizontal},
        {Layout::fixed, ScrollDirection::vertical},
        {Layout::fixed, ScrollDirection::horizontal},
    };
    for (const auto& [layout, direction] : cases) {
        SCOPED_TRACE(std::string(layout == Layout::fixed ? "fixed " : "flowing ") +
                     (direction == ScrollDirection::horizontal ? "sideways" : "down"));
        open(chaptersBook(3, layout, QStringLiteral("rtl")), direction);
        // The chapter shown and how far along it, once the engine shows it still.
        const auto place = [&, direction = direction] {
            EXPECT_TRUE(shows(center->currentPageNumber()));
            ReadingSurface::stillOffset(*engine());
            return std::pair(center->currentPageNumber(), along(direction));
        };
        press(Qt::Key_Right); // back, before the book's start: nothing
        EXPECT_EQ(place(), std::pair(1, 0.0));
        for (int presses = 0; center->currentPageNumber() < 3; ++presses) {
            ASSERT_LT(presses, 8) << "Left does not reach the third chapter";
            const auto before = place();
            press(Qt::Key_Left);
            const auto after = place();
            ASSERT_GT(after, before) << "Left from " << before.first << ", " << before.second << " to " << after.first
                                     << ", " << after.second;
        }
        for (int presses = 0; place() != std::pair(1, 0.0); ++presses) {
            ASSERT_LT(presses, 8) << "Right does not reach the book's start";
            const auto before = place();
            press(Qt::Key_Right);
            const auto after = place();
            ASSERT_LT(after, before) << "Right from " << before.first << ", " << before.second << " to " << after.first
                                     << ", " << after.second;
        }
        close();
    }
}

// Ends the moves the keys pressed asked for: each turn to another chapter begins once the page
// before has loaded, and runs on the test clock.
void endKeyMoves(ContentViewController& center, ReadingSurface::EngineClock& clock) {
    while (center.isMovingByKey()) {
        ASSERT_TRUE(waitUntil([&] { return !center.isMovingByKey() || Platform::runningAnimationCount() > 0; }));
        if (Platform::runningAnimationCount() > 0) {
            clock.advance(ReadingSurface::waits::pageTurn);
        }
    }
}

// A key held down: `repeats` more presses the system makes of it.
void holdKey(QWidget* target, Qt::Key key, int repeats) {
    QTest::keyPress(target, key);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &event);
    }
    QTest::keyRelease(target, key);
}

// Keys pressed while a page turns each count once the turn has ended, and each from where the
// one before led: three presses at a chapter's end go three short chapters on, or one chapter
// on and two screenfuls down the next; six presses go six chapters on; a key held down stops
// soon after it is let go (its repeats count while a few keys wait, no more).
TEST_F(ReaderChapters, KeysPressedDuringAPageTurnCountAfterIt) {
    struct Case {
        int screens;      // of each chapter
        int presses;      // of Right, at once, at the first chapter's end
        int repeats;      // of the last press, the key held down
        int page;         // where they lead
        int screenfulsIn; // and how far down it
    };
    const Case cases[] = {{0, 3, 0, 4, 0}, {0, 6, 0, 7, 0}, {4, 3, 0, 2, 2}, {0, 1, 8, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presses << " presses, " << c.repeats << " repeats, " << c.screens << " screens");
        open(chaptersBook(8, Layout::flowing, QStringLiteral("ltr"), c.screens));
        if (c.screens > 0) {
            press(Qt::Key_End);
        }
        for (int n = 0; n < c.presses - 1; ++n) {
            QTest::keyClick(pageWidget(), Qt::Key_Right);
        }
        holdKey(pageWidget(), Qt::Key_Right, c.repeats);
        endKeyMoves(*center, clock);
        ASSERT_TRUE(shows(c.page)) << "on chapter " << center->currentPageNumber();
        const double screenful = engine()->boundsSize().height() - center->pageIndicator()->height();
        EXPECT_TRUE(waitUntil([&] { return std::abs(along(ScrollDirection::vertical) - c.screenfulsIn * screenful) <= 1; }))
            << along(ScrollDirection::vertical) << " for screenfuls of " << screenful;
        close();
    }
}

// A book's front matter and text as a textbook has them: a cover and a copyright page of one
// screen each, then long chapters that the engine lays out late, as on a busy machine: parsed
// in parts, and their thread held once parsed and again once loaded.
testbooks::BookFiles slowTextbook() {
    const QString drawnLate = QStringLiteral(
        "<script>function hold(ms) { var end = Date.now() + ms; while (Date.now() < end) {} }"
        " document.addEventListener('DOMContentLoaded', function () { hold(600); });"
        " addEventListener('load', function () { setTimeout(function () { hold(900); }, 0); });</script>");
    const auto longChapter = [&](int chapter) {
        QString text = QStringLiteral("<h1>Chapter %1</h1>").arg(chapter);
        for (int line = 1; line <= 3000; ++line) {
            text += QStringLiteral("<p>Line %1 of chapter %2.</p>").arg(line).arg(chapter);
        }
        return text + drawnLate;
    };
    testbooks::BookFiles files;
    files.addChapters({QStringLiteral("<p>Cover.</p>"), QStringLiteral("<p>Copyright: all rights kept.</p>"),
                       longChapter(1), longChapter(2), QStringLiteral("<p>Index.</p>")},
                      QStringLiteral("Part"));
    return files;
}

// Keys pressed quickly from the one-screen copyright page, while the chapters they turn to load
// slowly, each act, in order, from where the keys before them led: five Rights go to the first
// chapter and four screenfuls down it; Right Right End Right Home PageDown PageDown go to the
// first chapter, a screenful down it, to its end, to the second chapter's start, from there to
// the book's start (the cover), and on over the copyright page to the first chapter's start.
TEST_F(ReaderChapters, KeysPressedFastWhileSlowChaptersLoadEachAct) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        int page;         // where they lead
        int screenfulsIn; // and how far down it
    };
    const Case cases[] = {
        {"Right x5", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 3, 4},
        {"Right Right End Right Home PageDown PageDown",
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Right, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown},
         3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(slowTextbook(), ScrollDirection::vertical, QSize(600, 800));
        ReadingSurface::run([center = center] { return center->changePageWith(2, false); });
        ASSERT_TRUE(shows(2));
        for (const Qt::Key key : c.keys) {
            QTest::keyClick(pageWidget(), key);
        }
        endKeyMoves(*center, clock);
        ASSERT_TRUE(shows(c.page)) << "on chapter " << center->currentPageNumber();
        const double screenful = engine()->boundsSize().height() - center->pageIndicator()->height();
        EXPECT_TRUE(waitUntil([&] { return std::abs(along(ScrollDirection::vertical) - c.screenfulsIn * screenful) <= 1; }))
            << along(ScrollDirection::vertical) << " for screenfuls of " << screenful;
        EXPECT_EQ(center->currentPageNumber(), c.page);
        close();
    }
}

// A book's front matter as the reader goes back through it: a cover picture of one screen, a
// title page that is a picture a screen and a quarter tall, a contents page of one screen, a
// preface and an introduction of a screen and a half each, then a long first chapter. The
// chapters after the title page are laid out late, as on a busy machine: their thread is held
// once parsed and again once loaded, so the engine tells their lengths late. Each page has a
// colour of its own where it has no picture.
testbooks::BookFiles slowFrontMatter() {
    const QString drawnLate = QStringLiteral(
        "<script>function hold(ms) { var end = Date.now() + ms; while (Date.now() < end) {} }"
        " document.addEventListener('DOMContentLoaded', function () { hold(300); });"
        " addEventListener('load', function () { setTimeout(function () { hold(700); }, 0); });</script>");
    const auto lines = [](int from, int count) {
        QString text;
        for (int line = from; line < from + count; ++line) {
            text += QStringLiteral("<p>Line %1.</p>").arg(line);
        }
        return text;
    };
    const auto colour = [](int chapter) { return QStringLiteral("background-color: %1").arg(chapterColor(chapter).name()); };
    const QStringList bodies = {
        QStringLiteral("<div style=\"height: 90vh; %1\"></div>").arg(colour(1)),
        QStringLiteral("<img src=\"../image/title.png\" style=\"display: block; width: 100%; height: 125vh\" alt=\"Title\"/>"),
        QStringLiteral("<div style=\"height: 90vh; %1\"><p>Contents.</p></div>").arg(colour(3)) + drawnLate,
        QStringLiteral("<div style=\"height: 150vh; %1\"><p>Preface.</p></div>").arg(colour(4)) + drawnLate,
        QStringLiteral("<div style=\"height: 150vh; %1\"><p>Introduction.</p></div>").arg(colour(5)) + drawnLate,
        QStringLiteral("<h1>Chapter 1</h1>") + lines(1, 2000) + drawnLate,
    };
    testbooks::BookFiles files;
    files.addChapters(bodies, QStringLiteral("Part"), QStringLiteral("p"), QStringLiteral("<style>body { margin: 0; }</style>"));
    files.manifest += QStringLiteral("<item id=\"title\" href=\"image/title.png\" media-type=\"image/png\"/>");
    files.extra.insert(QStringLiteral("OEBPS/image/title.png"), testbooks::pngBytes(60, 90));
    return files;
}

// Left pressed quickly from the start of the first chapter, while the pages it goes back onto
// load slowly, lands where the same presses one at a time land: each enters the page before
// at its end, then goes up it a screenful at a time. Six go back over the introduction and
// the preface (each shown at its end, then at its start) and the contents to the title
// page's end, seven to its start; none goes on to the cover. The page landed on is drawn.
TEST_F(ReaderChapters, LeftPressedFastWhileSlowChaptersLoadLandsWhereOneAtATimeDoes) {
    for (const int presses : {6, 7}) {
        SCOPED_TRACE(testing::Message() << "Left x" << presses);
        // Where `presses` Lefts from the first chapter's start lead: pressed one at a time, or
        // all at once.
        const auto land = [&](bool oneAtATime) {
            open(slowFrontMatter(), ScrollDirection::vertical, QSize(600, 800));
            ReadingSurface::run([center = center] { return center->changePageWith(6, false); });
            EXPECT_TRUE(shows(6));
            for (int n = 0; n < presses; ++n) {
                if (oneAtATime) {
                    press(Qt::Key_Left);
                } else {
                    QTest::keyClick(pageWidget(), Qt::Key_Left);
                }
            }
            endKeyMoves(*center, clock);
            const int page = center->currentPageNumber();
            EXPECT_TRUE(shows(page));
            const double offset = ReadingSurface::stillOffset(*engine()).y();
            // Shown, not held back behind the reader's background.
            const auto cell = center->currentPageCell();
            EXPECT_TRUE(waitUntil([&] { return cell && !cell->holdsPageBack(); })) << "page " << page;
            const QColor middle = ReadingSurface::middleColor(*engine());
            close();
            return std::tuple(page, offset, middle);
        };
        const auto [slowPage, slowOffset, slowMiddle] = land(true);
        const auto [fastPage, fastOffset, fastMiddle] = land(false);
        EXPECT_EQ(slowPage, 2);
        EXPECT_EQ(fastPage, slowPage);
        EXPECT_NEAR(fastOffset, slowOffset, 1);
        EXPECT_TRUE(ReadingSurface::nearColor(fastMiddle, slowMiddle))
            << fastMiddle.name().toStdString() << " for " << slowMiddle.name().toStdString();
    }
}

// A book whose links lead into the middle of its second chapter: the first chapter links to
// two headings far down the second, "deep" and the Japanese "深い", writing the second's id as
// it is and percent-encoded; the contents name them too, in the NCX (`ncx`) or, when the NCX
// lists nothing, in the navigation document. The second chapter's own script lays it out again
// once loaded (a block put before everything), as a page whose fonts or pictures come late is.
testbooks::BookFiles deepLinksBook(bool ncx) {
    const QString deep = QStringLiteral("deep");
    const QString japanese = QString::fromUtf8("深い");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(japanese));
    QString first = QStringLiteral("<p><a id=\"to-deep\" href=\"c2.xhtml#%1\">Deep</a></p>"
                                   "<p><a id=\"to-encoded\" href=\"c2.xhtml#%2\">Encoded</a></p>"
                                   "<p><a id=\"to-raw\" href=\"c2.xhtml#%3\">Raw</a></p>")
                        .arg(deep, encoded, japanese);
    QString second;
    for (int line = 1; line <= 150; ++line) {
        second += QStringLiteral("<p>Line %1 of the second chapter.</p>").arg(line);
        if (line == 70) {
            second += QStringLiteral("<h2 id=\"%1\">Deep</h2>").arg(deep);
        } else if (line == 110) {
            second += QStringLiteral("<h2 id=\"%1\">%1</h2>").arg(japanese);
        }
    }
    second += QStringLiteral(
        "<script>addEventListener('message', function () {"
        " var block = document.createElement('div'); block.style.height = '70vh';"
        " document.body.insertBefore(block, document.body.firstChild);"
        " document.documentElement.setAttribute('data-late', ''); });"
        " addEventListener('load', function () { postMessage('late', '*'); });</script>");
    testbooks::BookFiles files;
    const QString chapters[] = {first, second};
    for (int n = 1; n <= 2; ++n) {
        files.addSpineDocument(QStringLiteral("c%1").arg(n), QStringLiteral("Text/c%1.xhtml").arg(n),
                               QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head>"
                                              "<body>%1</body></html>")
                                   .arg(chapters[n - 1])
                                   .toUtf8());
    }
    const QString links[] = {QStringLiteral("Text/c1.xhtml"), QStringLiteral("Text/c2.xhtml#") + deep,
                             QStringLiteral("Text/c2.xhtml#") + encoded, QStringLiteral("Text/c2.xhtml#") + japanese};
    const QString labels[] = {QStringLiteral("One"), QStringLiteral("Deep"), QStringLiteral("Encoded"),
                              QStringLiteral("Raw")};
    QString items;
    QString points;
    for (int n = 0; n < 4; ++n) {
        items += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(links[n], labels[n]);
        points += QStringLiteral("<navPoint id=\"p%1\" playOrder=\"%1\"><navLabel><text>%2</text></navLabel>"
                                 "<content src=\"%3\"/></navPoint>")
                      .arg(n + 1)
                      .arg(labels[n], links[n]);
    }
    files.addNavDocument(items);
    files.spineAttributes = QStringLiteral("toc=\"ncx\"");
    files.manifest += QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
    files.extra.insert(QStringLiteral("OEBPS/toc.ncx"),
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
                                      "<navMap>%1</navMap></ncx>")
                           .arg(ncx ? points : QString())
                           .toUtf8());
    return files;
}

// Where the element `id` is in the view: its top read down, its left edge read sideways; the
// view's width, and how far the page is scrolled sideways. No numbers without the element.
struct ElementPlace {
    double top = std::nan("");
    double left = std::nan("");
    double width = 0;
    double scrollX = std::nan("");
};

class ReaderDeepLinks : public ReaderChapters {
protected:
    ElementPlace place(const QString& id) const {
        const QString script = QStringLiteral(
            "(function () { var r = document.getElementById(%1).getBoundingClientRect();"
            " return [r.top, r.left, window.innerWidth, window.scrollX].join(' '); })()")
                                   .arg(QStringLiteral("'%1'").arg(id));
        const QStringList numbers = Platform::blockingWait(engine()->evaluate(script)).toString().split(u' ');
        if (numbers.size() != 4) {
            return {};
        }
        return {numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(), numbers[3].toDouble()};
    }
    // The second chapter shown, drawn, and laid out again by its own script.
    void secondChapterSettled() {
        ASSERT_TRUE(shows(2));
        const auto cell = center->currentPageCell();
        ASSERT_TRUE(waitUntil([&] { return !cell->holdsPageBack(); }));
        ASSERT_TRUE(waitUntil([&] {
            return Platform::blockingWait(engine()->evaluate(QStringLiteral(
                       "document.documentElement.hasAttribute('data-late')"))).toBool();
        }));
        Platform::blockingWait(engine()->view().frameDrawn());
    }
    // The element `id` at the top of the view read down; read sideways, in the view shown, the
    // page turned to a whole view (as the engine tells it too).
    void expectShownAtTop(const QString& id, ScrollDirection direction) {
        const ElementPlace at = place(id);
        if (direction == ScrollDirection::horizontal) {
            EXPECT_GE(at.left, 0) << id.toStdString();
            EXPECT_LT(at.left, at.width) << id.toStdString();
            EXPECT_GT(at.scrollX, 0) << id.toStdString() << ": the chapter's first view";
            EXPECT_NEAR(std::fmod(at.scrollX, at.width), 0, 0.5) << at.scrollX;
            EXPECT_TRUE(waitUntil([&] { return std::abs(engine()->contentOffset().x() - at.scrollX) < 0.5; }))
                << engine()->contentOffset().x() << " for " << at.scrollX;
        } else {
            EXPECT_NEAR(at.top, 0, 1) << id.toStdString();
        }
    }
};

const ScrollDirection bothDirections[] = {ScrollDirection::vertical, ScrollDirection::horizontal};

const char* directionName(ScrollDirection direction) {
    return direction == ScrollDirection::horizontal ? "sideways" : "down";
}

// A contents row clicked with the mouse that names an element far down another chapter shows
// that element at the top of the view (read sideways, the view that holds it), whether the row
// comes from the NCX or from the navigation document, and its id is written as it is, or
// percent-encoded and Japanese; read down and sideways.
TEST_F(ReaderDeepLinks, AContentsRowShowsTheElementItNamesAtTheTop) {
    struct Case {
        bool ncx;
        int row;
        const char* id;
    };
    const Case cases[] = {{true, 1, "deep"}, {true, 2, "深い"}, {false, 2, "深い"}, {false, 3, "深い"}};
    for (const ScrollDirection direction : bothDirections) {
        for (const Case& c : cases) {
            const QString id = QString::fromUtf8(c.id);
            SCOPED_TRACE(testing::Message() << directionName(direction) << (c.ncx ? ", NCX row " : ", navigation row ")
                                            << c.row);
            open(deepLinksBook(c.ncx), direction);
            const std::shared_ptr<ChapterListViewController> list = openContents();
            ASSERT_TRUE(list);
            QWidget* row = shownContentsRow(*list, c.row);
            ASSERT_TRUE(row);
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
            clock.advance(1s); // the contents slide out
            ASSERT_TRUE(waitUntil([&] { return !center->presentedViewController(); }));
            secondChapterSettled();
            expectShownAtTop(id, direction);
            ScreensTest::keep(window->grab().toImage(),
                              QStringLiteral("reader-engine-contents-row-%1-%2").arg(directionName(direction)).arg(c.row));
            close();
        }
    }
}

// A link of a chapter clicked with the mouse that leads far down another chapter shows the
// element it names at the top of the view there, its id written as it is or percent-encoded
// (and Japanese); read down and sideways.
TEST_F(ReaderDeepLinks, ALinkIntoAnotherChapterShowsTheElementItNamesAtTheTop) {
    const std::pair<const char*, const char*> cases[] = {{"to-deep", "deep"}, {"to-encoded", "深い"}, {"to-raw", "深い"}};
    for (const ScrollDirection direction : bothDirections) {
        for (const auto& [link, target] : cases) {
            SCOPED_TRACE(testing::Message() << directionName(direction) << ", " << link);
            open(deepLinksBook(true), direction);
            const QStringList box = Platform::blockingWait(engine()->evaluate(
                                        QStringLiteral("(function () { var r = document.getElementById('%1')"
                                                       ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                                       " r.top + r.height / 2].join(' '); })()")
                                            .arg(QString::fromUtf8(link))))
                                        .toString()
                                        .split(u' ');
            ASSERT_EQ(box.size(), 2);
            QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier,
                              QPointF(box[0].toDouble(), box[1].toDouble()).toPoint());
            // The turn to the other chapter begins, and runs on the clock.
            ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; }));
            clock.advance(ReadingSurface::waits::pageTurn);
            secondChapterSettled();
            expectShownAtTop(QString::fromUtf8(target), direction);
            close();
        }
    }
}

// Once shown at the top, the element stays there while the page lays itself out again (a block
// put before it, as a picture coming late is); once the person has moved the view (the wheel),
// a change of layout leaves the view where the person took it.
TEST_F(ReaderDeepLinks, TheElementStaysShownAsThePageLaysItselfOutUntilThePersonMoves) {
    for (const ScrollDirection direction : bothDirections) {
        SCOPED_TRACE(directionName(direction));
        open(deepLinksBook(true), direction);
        ReadingSurface::run([center = center] { return center->changePageWithFragment(2, QStringLiteral("deep"), false); });
        secondChapterSettled();
        expectShownAtTop(QStringLiteral("deep"), direction);
        const QString growBefore = QStringLiteral(
            "(function () { var block = document.createElement('div'); block.style.height = '130vh';"
            " document.body.insertBefore(block, document.body.firstChild); return true; })()");
        Platform::blockingWait(engine()->evaluate(growBefore));
        Platform::blockingWait(engine()->view().frameDrawn());
        expectShownAtTop(QStringLiteral("deep"), direction);

        const QPointF before = ReadingSurface::stillOffset(*engine());
        ReadingSurface::turnWheel(*engine(), 1, direction == ScrollDirection::horizontal);
        ASSERT_TRUE(waitUntil([&] { return engine()->contentOffset() != before; }));
        ReadingSurface::stillOffset(*engine());
        const ElementPlace left = place(QStringLiteral("deep"));
        Platform::blockingWait(engine()->evaluate(growBefore));
        Platform::blockingWait(engine()->view().frameDrawn());
        const ElementPlace after = place(QStringLiteral("deep"));
        // Not brought back: sideways the view stays; read down the element stays where the move
        // left it, or goes down with what was put before it.
        if (direction == ScrollDirection::horizontal) {
            EXPECT_EQ(after.scrollX, left.scrollX);
        } else {
            EXPECT_LT(left.top, -1);
            EXPECT_GE(after.top, left.top - 1);
        }
        close();
    }
}

// A highlight kept in the second chapter, far down it, chosen in the highlight list with the
// mouse from the first chapter: the second chapter shows the marked passage at the top of the
// view (read sideways, the view that holds it); read down and sideways.
TEST_F(ReaderDeepLinks, AHighlightChosenInTheListShowsItsPassageAtTheTop) {
    for (const ScrollDirection direction : bothDirections) {
        SCOPED_TRACE(directionName(direction));
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("chapters"));
        Highlight(Highlight::bookIdForName(QStringLiteral("Chapters.epub")), QStringLiteral("Line 120 of the second chapter."),
                  QString(), QString(), QDateTime::currentDateTimeUtc(), QStringLiteral("kept-mark"), 2, 0, -1, -1,
                  std::nullopt)
            .persist(*configuration);
        open(deepLinksBook(true), direction);
        // The contents opened with the bars' button (on the list chosen last time), then the
        // highlight list chosen in their bar.
        center->navigationController()->setNavigationBarHidden(false, false);
        QWidget* button = center->navigationItem().leftBarButtonItems().at(1)->view();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        std::shared_ptr<PageViewController> switcher;
        ASSERT_TRUE(waitUntil([&] {
            const auto navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
            switcher = navigation ? std::dynamic_pointer_cast<PageViewController>(navigation->topViewController()) : nullptr;
            return switcher && switcher->segmentedControl() && switcher->segmentedControl()->isVisible();
        }));
        clock.advance(1s); // the contents slide in
        QWidget* segments = switcher->segmentedControl();
        QTest::mouseClick(segments, Qt::LeftButton, Qt::NoModifier, QPoint(segments->width() * 3 / 4, segments->height() / 2));
        clock.advance(1s); // the list slides in
        const auto list = std::dynamic_pointer_cast<HighlightListViewController>(switcher->viewControllerTwo);
        ASSERT_TRUE(list);
        QWidget* row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            row = list->tableView() ? list->tableView()->cellForItem(Platform::IndexPath::forRow(0, 0)) : nullptr;
            return row && row->isVisible();
        }));
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
        ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0 || !center->presentedViewController(); }));
        clock.advance(1s); // the list slides out
        ASSERT_TRUE(waitUntil([&] { return !center->presentedViewController(); }));
        secondChapterSettled();
        expectShownAtTop(QStringLiteral("kept-mark"), direction);
        close();
    }
}

} // namespace
