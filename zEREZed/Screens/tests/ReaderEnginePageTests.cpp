// The reader on the real web engine, its pages as a person sees them and clicks on them: a
// click shows or hides the bars and never moves the reader, wherever the keys took it before; a
// click that follows a link or works a control in the page leaves the bars alone, and a book's
// script opens nothing through the system; night darkens a page whose book gives it colours of
// its own.
#include "EngineSupport.h"
#include "QtPrinters.h"
#include "TestWav.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <Platform/Web/ScriptError.h>

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QMouseEvent>
#include <QKeySequence>
#include <QTest>

#include <cmath>
#include <set>
#include <tuple>

#include <memory>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::waitUntil;

namespace {

// A chapter file of the book: `body` in a page of its own.
QByteArray chapterFile(const QString& body) {
    return (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>") + body +
            QStringLiteral("</body></html>"))
        .toUtf8();
}

// A book's back matter: short chapters of one screen each, as a book's copyright page and its
// author's biography are, and a long one before them.
testbooks::BookFiles backMatterBook() {
    testbooks::BookFiles files;
    QString text;
    for (int line = 1; line <= 60; ++line) {
        text += QStringLiteral("<p>Chapter 1, line %1.</p>").arg(line);
    }
    files.addChapters({
        text,
        QStringLiteral("<p id=\"copyright\">Copyright: all rights kept.</p>"),
        QStringLiteral("<p id=\"biography\">Author Biography: she wrote this book.</p>"),
        QStringLiteral("<p>Chapter 4: the index.</p>"),
    });
    return files;
}

// A book of one chapter, `body`, with `extra` files beside it in its folder, and a second
// chapter after it.
testbooks::BookFiles oneChapterBook(const QString& head, const QString& body, const QMap<QString, QByteArray>& extra = {}) {
    testbooks::BookFiles files;
    files.manifest = QStringLiteral(
        "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"Text/c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    files.spine = QStringLiteral("<itemref idref=\"c1\"/><itemref idref=\"c2\"/>");
    files.extra.insert(QStringLiteral("OEBPS/Text/c1.xhtml"),
                       (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title>") + head +
                        QStringLiteral("</head><body>") + body + QStringLiteral("</body></html>"))
                           .toUtf8());
    files.extra.insert(QStringLiteral("OEBPS/Text/c2.xhtml"), chapterFile(QStringLiteral("<p id=\"second\">The second chapter.</p>")));
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                       testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol><li><a href=\"Text/c1.xhtml\">One</a>"
                                                             "</li></ol></nav>")));
    for (auto file = extra.cbegin(); file != extra.cend(); ++file) {
        files.extra.insert(QStringLiteral("OEBPS/") + file.key(), file.value());
    }
    return files;
}

// What the reader hands to the system's URL opener, in its stead, for the schemes a page may
// send out.
class SystemOpener : public QObject {
    Q_OBJECT
public:
    SystemOpener() {
        for (const QString& scheme : schemes()) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~SystemOpener() override {
        for (const QString& scheme : schemes()) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }

private:
    static QStringList schemes() { return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")}; }
};

// The reader of a book in a window of its own, on the engine, with the bars hidden and shown by
// taps as the reader's host has them.
class ReaderClicks : public ::testing::Test {
protected:
    void open(const testbooks::BookFiles& files, int page = 1, ScrollDirection direction = ScrollDirection::defaultVertical) {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("clicks"));
        configuration->scrollDirection = direction;
        configuration->loadSavedPositionForCurrentBook = false;
        configuration->shouldHideNavigationOnTap = true;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Clicks.epub"),
                                                                                  files.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(shows(1));
        if (page != 1) {
            ReadingSurface::run([center = center, page] { return center->changePageWith(page, false); });
            ASSERT_TRUE(shows(page));
        }
        clock.advance(5s); // the rests after the first load
    }

    void TearDown() override {
        window.reset();
        container.reset();
    }

    EngineWebView* engine() const { return ReadingSurface::shownEngine(*center); }
    QWidget* pageWidget() const { return ReadingSurface::shownPageWidget(*center, window.get()); }
    // Page `number` loaded and drawn on screen, so that it takes input.
    bool shows(int number) const {
        const bool loaded = ReadingSurface::showsLaidOut(*center, number);
        if (loaded) {
            ReadingSurface::stillOffset(*engine());
        }
        return loaded;
    }
    // The chapter the collection view stands on, as a person sees it.
    int chapterOnScreen() const {
        const QPointF offset = center->collectionView()->contentOffset();
        return int(std::lround(offset.y() / center->collectionView()->height() +
                               offset.x() / center->collectionView()->width())) +
               1;
    }
    QString pageText() const { return script(QStringLiteral("document.body.innerText")).toString(); }
    QVariant script(const QString& text) const {
        try {
            return Platform::blockingWait(engine()->evaluate(text));
        } catch (const Platform::Web::ScriptError& error) {
            ADD_FAILURE() << text.toStdString() << ": " << error.message().toStdString();
            throw;
        }
    }
    // The middle of the page's element `id`, in the page widget's coordinates.
    QPoint middleOf(const QString& id) const {
        const QVariantList rect =
            script(QStringLiteral("(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                       .arg(id))
                .toList();
        return rect.size() == 2 ? QPoint(int(rect[0].toDouble()), int(rect[1].toDouble())) : QPoint();
    }
    // A click at `at`, and everything the reader does for it that needs no wait of its own: what
    // the page answers before the reader would wait to show the bars.
    void clickAndSettle(QPoint at) {
        const QPointer<Platform::Web::WebView> clicked = engine()->webView();
        clock.mark();
        QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, at);
        // The page answers in order: once it has answered this, it has answered the tap's questions.
        for (int round = 0; round < 3 && clicked; ++round) {
            try {
                Platform::blockingWait(clicked->evaluate(QStringLiteral("0")));
            } catch (const Platform::CancellationError&) {
                break; // the page clicked has gone
            }
            Platform::MainExecutor::shared().drain();
        }
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ReadingSurface::pressKey(pageWidget(), *center, clock, key, modifiers);
    }
    // A key whose turn to another chapter is played frame by frame, as the program shows it: on
    // the way the chapter left and the one reached come and go in their cells, and load again.
    void pressFrameByFrame(int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(pageWidget(), Qt::Key(key), modifiers);
        ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; }));
        for (int frame = 0; frame < 12 && Platform::runningAnimationCount() > 0; ++frame) {
            clock.advance(ReadingSurface::waits::pageTurn / 10);
            QCoreApplication::processEvents();
            Platform::MainExecutor::shared().drain();
        }
        ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); }));
    }
    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
};

// Paged back from a chapter's start to the short chapter before it, by each key that goes back,
// a click shows the bars over that chapter and a second hides them; the reader stays there. Also
// with the turn shown frame by frame, which has the chapter left load again in its cell.
TEST_F(ReaderClicks, AClickAfterPagingBackShowsTheBarsOverTheChapterBefore) {
    for (const auto& [direction, key, modifiers, frameByFrame] :
         {std::tuple{ScrollDirection::defaultVertical, Qt::Key_Left, Qt::NoModifier, false},
          std::tuple{ScrollDirection::defaultVertical, Qt::Key_Space, Qt::ShiftModifier, false},
          std::tuple{ScrollDirection::horizontal, Qt::Key_Left, Qt::NoModifier, false},
          std::tuple{ScrollDirection::horizontal, Qt::Key_Space, Qt::ShiftModifier, false},
          std::tuple{ScrollDirection::defaultVertical, Qt::Key_Left, Qt::NoModifier, true},
          std::tuple{ScrollDirection::defaultVertical, Qt::Key_Space, Qt::ShiftModifier, true}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString() +
                     (direction == ScrollDirection::horizontal ? " sideways" : " down") +
                     (frameByFrame ? ", frame by frame" : ""));
        open(backMatterBook(), 3, direction);
        ASSERT_TRUE(pageText().contains(QStringLiteral("Author Biography")));
        if (frameByFrame) {
            pressFrameByFrame(key, modifiers);
        } else {
            press(key, modifiers);
        }
        ASSERT_TRUE(shows(2));
        clock.advance(5s); // the rests after the move
        ASSERT_TRUE(pageText().contains(QStringLiteral("Copyright")));
        ASSERT_TRUE(center->isNavigationBarHidden());

        const QPoint middle = pageWidget()->rect().center();
        clickAndSettle(middle);
        ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap)); // the page has said nothing is selected
        clock.advance(ReadingSurface::waits::tap);
        clock.advance(1s); // the bar's slide
        EXPECT_FALSE(center->isNavigationBarHidden()) << "the click showed no bars";
        EXPECT_EQ(center->currentPageNumber(), 2);
        EXPECT_EQ(chapterOnScreen(), 2);
        EXPECT_TRUE(pageText().contains(QStringLiteral("Copyright")));

        clickAndSettle(middle); // shown bars hide at once
        clock.advance(1s);
        EXPECT_TRUE(waitUntil([&] { return center->isNavigationBarHidden(); }));
        EXPECT_EQ(center->currentPageNumber(), 2);
        EXPECT_EQ(chapterOnScreen(), 2);
        TearDown();
    }
}

// The bars a click showed after paging back stay while the page lays out late (a picture or a
// font arriving makes it longer): only the reader's scrolling hides them. The reader stays on the
// chapter.
TEST_F(ReaderClicks, TheBarsAClickShowedStayWhileThePageGrows) {
    open(backMatterBook(), 3);
    press(Qt::Key_Left);
    ASSERT_TRUE(shows(2));
    clock.advance(5s); // the rests after the move
    clickAndSettle(pageWidget()->rect().center());
    ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap));
    clock.advance(ReadingSurface::waits::tap);
    clock.advance(1s); // the bar's slide
    ASSERT_FALSE(center->isNavigationBarHidden()) << "the click showed no bars";

    const double length = engine()->contentSize().height();
    script(QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<div style=\"height: 1500px\"></div>')"));
    // The engine tells the new length some frames later.
    ASSERT_TRUE(waitUntil([&] { return engine()->contentSize().height() > length; }));
    Platform::MainExecutor::shared().drain();
    clock.advance(1s);
    EXPECT_FALSE(center->isNavigationBarHidden()) << "the bars went while nobody scrolled";
    EXPECT_EQ(center->currentPageNumber(), 2);
    EXPECT_EQ(chapterOnScreen(), 2);
}

// A click on a link, a button or an audio player's play button in the page is theirs: the
// bars hidden stay hidden, the link is followed and the button works. A click on the text still
// shows the bars.
TEST_F(ReaderClicks, AClickOnALinkOrAControlInThePageLeavesTheBarsAlone) {
    const QString body = QStringLiteral(
        "<p id=\"text\" style=\"margin-top: 40px\">Some text to click on, far from anything a click works.</p>"
        "<p><button id=\"button\" onclick=\"window.pressed = true\">Press</button></p>"
        "<p><audio id=\"audio\" controls=\"controls\" src=\"../Audio/tone.wav\"></audio></p>"
        "<p><a id=\"link\" href=\"c2.xhtml\">The second chapter</a></p>");
    const QMap<QString, QByteArray> audio{{QStringLiteral("Audio/tone.wav"), testbooks::monoWav(80000)}};
    struct Case {
        const char* name;
        QString id;
        bool shownBefore;
        bool shownAfter;
        QString worked; // what the page says once the control has worked
    };
    const Case cases[] = {
        {"text", QStringLiteral("text"), false, true, QString()},
        {"button", QStringLiteral("button"), false, false, QStringLiteral("window.pressed === true")},
        {"audio", QStringLiteral("audio"), false, false, QString()},
        {"link", QStringLiteral("link"), false, false, QString()},
        {"text, the bars shown", QStringLiteral("text"), true, false, QString()},
        {"button, the bars shown", QStringLiteral("button"), true, true, QStringLiteral("window.pressed === true")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto files = oneChapterBook(QString(), body, audio);
        files.manifest += QStringLiteral("<item id=\"tone\" href=\"Audio/tone.wav\" media-type=\"audio/x-wav\"/>");
        open(files);
        if (test.shownBefore) {
            center->updateBarsStatus(false, false);
            clock.advance(1s); // the bar's slide
        }
        ASSERT_EQ(center->isNavigationBarHidden(), !test.shownBefore);
        QPoint at = middleOf(test.id);
        if (test.id == QLatin1String("audio")) {
            // The play button, at the player's left end.
            const QVariantList rect = script(QStringLiteral("(function () { var r = document.getElementById('audio')"
                                                            ".getBoundingClientRect(); return [r.left, r.top + r.height / 2]; })()"))
                                          .toList();
            at = QPoint(int(rect[0].toDouble()) + 20, int(rect[1].toDouble()));
        }
        clickAndSettle(at);
        if (!test.shownBefore && test.shownAfter) {
            ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap));
        }
        if (test.id == QLatin1String("link")) {
            // The link is followed: the turn to its chapter begins once the engine has asked
            // for its navigation, and ends before the tap's wait would.
            ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; })) << "the link was not followed";
            clock.advanceTo(ReadingSurface::waits::pageTurn);
            ASSERT_TRUE(shows(2)) << "the link was not followed";
        }
        clock.advanceTo(ReadingSurface::waits::tap);
        clock.advance(1s); // a bar's slide
        EXPECT_EQ(center->isNavigationBarHidden(), !test.shownAfter);
        if (!test.worked.isEmpty()) {
            // The engine hands the page a click apart from the scripts run in it, and on a busy
            // machine after scripts asked for later: the control works once the page has it.
            EXPECT_TRUE(waitUntil([&] { return script(test.worked).toBool(); })) << "the control did not work";
        }
        TearDown();
    }
}

// Night darkens the page of a book that gives its page and text colours of its own, switched on
// while the page shows or before it opens; the text keeps the margins it has by day, and a
// coloured box of the book keeps its colour.
TEST_F(ReaderClicks, NightDarkensAPageWithColoursOfItsOwnAndKeepsItsMargins) {
    const QByteArray css = "html { background-color: #ffffff; }\n"
                           "body { background-color: #ffffff; color: #000000; margin: 0 12%; }\n"
                           "p { color: #101010; background-color: #ffffff; font-size: 20px; }\n"
                           "#box { background-color: #2040c0; height: 24px; }\n";
    QString text = QStringLiteral("<div id=\"box\"></div>");
    for (int line = 0; line < 12; ++line) {
        text += QStringLiteral("<p>Lines of the book's own text, coloured by its own style sheet.</p>");
    }
    const auto book = oneChapterBook(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"../Styles/book.css\"/>"),
                                     text, {{QStringLiteral("Styles/book.css"), css}});
    // Where the text's ink begins and ends across the page: the margins it is read between.
    const auto inkEdges = [&](const QImage& page, const QColor& background) {
        int left = page.width();
        int right = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (!ReadingSurface::nearColor(page.pixelColor(x, y), background)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair{left, right};
    };
    const auto boxColor = [&](const QImage& page) {
        const QPoint box = middleOf(QStringLiteral("box"));
        return page.pixelColor(box);
    };
    open(book);
    const QImage day = ReadingSurface::drawnPage(*engine());
    const QColor dayBackground = day.pixelColor(day.width() / 2, day.height() - 2);
    const auto [dayLeft, dayRight] = inkEdges(day, dayBackground);
    ASSERT_GT(dayLeft, 20);
    ASSERT_LT(dayRight, day.width() - 20);
    const QColor dayBox = boxColor(day);

    for (const bool switched : {true, false}) {
        SCOPED_TRACE(switched ? "switched on over the page" : "on as the page opens");
        if (switched) {
            reader->setNightMode(true);
            ASSERT_TRUE(waitUntil(
                [&] { return script(QStringLiteral("document.documentElement.classList.contains('nightMode')")).toBool(); }));
            clock.advance(1s); // the screen's recolouring
        } else {
            TearDown();
            open(book); // night is kept
            ASSERT_TRUE(reader->nightMode());
        }
        ReadingSurface::stillOffset(*engine());
        const QImage night = ReadingSurface::drawnPage(*engine());
        int light = 0;
        for (int y = 0; y < night.height(); ++y) {
            for (int x = 0; x < night.width(); ++x) {
                light += night.pixelColor(x, y).lightness() > 160 ? 1 : 0;
            }
        }
        EXPECT_EQ(light, 0) << "light pixels on the night page";
        const QColor nightBackground = night.pixelColor(night.width() / 2, night.height() - 2);
        EXPECT_LT(nightBackground.lightness(), 40);
        const auto [nightLeft, nightRight] = inkEdges(night, nightBackground);
        EXPECT_NEAR(nightLeft, dayLeft, 2);
        EXPECT_NEAR(nightRight, dayRight, 2);
        EXPECT_TRUE(ReadingSurface::nearColor(boxColor(night), dayBox)) << boxColor(night).name().toStdString();
    }
}

// The colour of band `band` of the picture strip below.
QColor bandColor(int band) { return QColor::fromHsv((band * 29) % 360, 220, 210); }

// A chapter that is one long strip of pictures made to be scrolled down, as a comic drawn for the
// screen is: three pictures, each far taller than a view and made of bands of colour a screen
// tall, shown as wide as the page.
testbooks::BookFiles pictureStripBook(const QString& spineAttributes) {
    QMap<QString, QByteArray> pictures;
    QString body;
    for (int picture = 0; picture < 3; ++picture) {
        QImage image(300, 1600, QImage::Format_RGB32);
        for (int band = 0; band < 4; ++band) {
            for (int y = band * 400; y < (band + 1) * 400; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    image.setPixelColor(x, y, bandColor(picture * 4 + band));
                }
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pictures.insert(QStringLiteral("Images/strip%1.png").arg(picture), png);
        body += QStringLiteral("<img src=\"../Images/strip%1.png\" alt=\"\"/>").arg(picture);
    }
    auto files = oneChapterBook(QStringLiteral("<style>img { display: block; width: 100%; }</style>"), body, pictures);
    files.spineAttributes = spineAttributes;
    for (int picture = 0; picture < 3; ++picture) {
        files.manifest +=
            QStringLiteral("<item id=\"strip%1\" href=\"Images/strip%1.png\" media-type=\"image/png\"/>").arg(picture);
    }
    return files;
}

// A key pressed as the page grows (its pictures come in), before the engine has told of its
// new length, moves down the page: on the book's last page it does not stand still.
TEST_F(ReaderClicks, AKeyPressedAsThePageGrowsMovesDownIt) {
    open(oneChapterBook(QString(), QStringLiteral("<p>One line.</p>")));
    ASSERT_LE(engine()->contentSize().height(), engine()->boundsSize().height());
    script(QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<div style=\"height: 5000px\"></div>'); true"));
    press(Qt::Key_PageDown);
    EXPECT_TRUE(waitUntil([&] { return engine()->contentOffset().y() > 0; }))
        << "the key stood still; the page is " << engine()->contentSize().height() << " long";
}

// Read sideways, a strip of pictures keeps its width, each view showing the next part of it, and
// changes of direction keep the part being read; in a book read from the right too.
TEST_F(ReaderClicks, AStripOfPicturesReadSidewaysKeepsItsWidthAndItsPlace) {
    for (const QString& progression : {QStringLiteral("ltr"), QStringLiteral("rtl")}) {
        SCOPED_TRACE(progression.toStdString());
        open(pictureStripBook(QStringLiteral("page-progression-direction=\"%1\"").arg(progression)));
        ASSERT_TRUE(waitUntil([&] {
            return script(QStringLiteral("Array.prototype.every.call(document.images, function (i) { return i.complete; })"))
                .toBool();
        }));
        const auto pictureWidth = [](const QImage& page) {
            int width = 0;
            for (int x = 0; x < page.width(); ++x) {
                width += page.pixelColor(x, page.height() / 2).saturation() > 100 ? 1 : 0;
            }
            return width;
        };
        // The bands the middle column of the view shows.
        const auto bandsShown = [](const QImage& page) {
            std::set<int> bands;
            for (int y = 0; y < page.height(); ++y) {
                for (int band = 0; band < 12; ++band) {
                    if (ReadingSurface::nearColor(page.pixelColor(page.width() / 2, y), bandColor(band))) {
                        bands.insert(band);
                    }
                }
            }
            return bands;
        };
        const auto middleBand = [](const QImage& page) {
            for (int band = 0; band < 12; ++band) {
                if (ReadingSurface::nearColor(page.pixelColor(page.width() / 2, page.height() / 2), bandColor(band))) {
                    return band;
                }
            }
            return -1;
        };
        const auto directionShown = [&](bool sideways) {
            return waitUntil([&] {
                const bool attribute =
                    script(QStringLiteral("document.documentElement.hasAttribute('data-page-direction')")).toBool();
                return attribute == sideways &&
                       (sideways ? engine()->contentSize().width() > 2 * engine()->boundsSize().width()
                                 : engine()->contentSize().height() > 2 * engine()->boundsSize().height());
            });
        };
        for (int screen = 0; screen < 3; ++screen) {
            const double before = engine()->contentOffset().y();
            press(Qt::Key_PageDown);
            ASSERT_TRUE(waitUntil([&] { return engine()->contentOffset().y() > before; }));
        }
        clock.advance(5s);
        const QImage down = ReadingSurface::drawnPage(*engine());
        const int band = middleBand(down);
        ASSERT_GE(band, 2) << "three screens in: " << engine()->contentOffset().y() << " of " << engine()->contentSize().height();
        const int width = pictureWidth(down);
        ASSERT_GT(width, down.width() * 9 / 10);

        reader->setCurrentScrollDirection(1); // Horizontal, as the fonts menu sets it
        ASSERT_TRUE(directionShown(true));
        clock.advance(4s); // the place given back once the page has its new length
        ReadingSurface::stillOffset(*engine());
        const QImage sideways = ReadingSurface::drawnPage(*engine());
        EXPECT_GE(pictureWidth(sideways), width - 2) << "the strip shrank";
        EXPECT_TRUE(bandsShown(sideways).count(band)) << "another part of the strip: " << engine()->contentOffset().x();

        reader->setCurrentScrollDirection(0); // Vertical again
        ASSERT_TRUE(directionShown(false));
        clock.advance(4s);
        ReadingSurface::stillOffset(*engine());
        const QImage again = ReadingSurface::drawnPage(*engine());
        EXPECT_EQ(pictureWidth(again), width);
        EXPECT_TRUE(bandsShown(again).count(band)) << "another part of the strip: " << engine()->contentOffset().y();
        reader->setCurrentScrollDirection(0);
        TearDown();
    }
}

// A book's script opens nothing through the system with `window.open`, on load or in the
// listener of a click on the page, and gets null; nor by a frame's `window.open` or a form
// with a new window for its target. A link with such a target that the person clicks goes to
// the system's opener as before, and its click leaves the bars alone.
TEST_F(ReaderClicks, ABookScriptsWindowOpenOpensNothingWhileALinkThePersonClicksGoesOut) {
    SystemOpener opener;
    const QString head = QStringLiteral(
        "<script>var opened = [];"
        "function note(what, w) { opened.push(what + ':' + (w === null ? 'null' : 'window')); }"
        "note('load', window.open('https://example.com/on-load', '_blank'));"
        "document.addEventListener('click', function (event) {"
        "  if (event.target.id !== 'text') { return; }"
        "  note('click', window.open('https://example.com/from-window-open', '_blank'));"
        "  var frame = document.body.appendChild(document.createElement('iframe'));"
        "  note('frame', frame.contentWindow.open('https://example.com/from-frame', '_blank'));"
        "  document.getElementById('form').submit();"
        "});</script>");
    const QString body = QStringLiteral(
        "<p id=\"text\" style=\"margin-top: 40px\">Some text whose click the book's script answers.</p>"
        "<form id=\"form\" target=\"_blank\" action=\"https://example.com/from-form\"></form>"
        "<p><a id=\"out\" target=\"_blank\" href=\"https://example.com/from-link\">Out of the book</a></p>");
    open(oneChapterBook(head, body));
    clickAndSettle(middleOf(QStringLiteral("text")));
    ASSERT_TRUE(waitUntil([&] { return script(QStringLiteral("opened.length")).toInt() == 3; }));
    EXPECT_EQ(script(QStringLiteral("opened")).toStringList(),
              (QStringList{QStringLiteral("load:null"), QStringLiteral("click:null"), QStringLiteral("frame:null")}));
    ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap));
    clock.advanceTo(ReadingSurface::waits::tap);
    clock.advance(1s); // a bar's slide
    ASSERT_FALSE(center->isNavigationBarHidden()) << "the click on the text showed no bars";

    // The person's link, clicked after: what the page hands on comes in order.
    clickAndSettle(middleOf(QStringLiteral("out")));
    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("https://example.com/from-link")});
    clock.advanceTo(ReadingSurface::waits::tap);
    clock.advance(1s);
    EXPECT_FALSE(center->isNavigationBarHidden()) << "the link's click hid the bars";
    EXPECT_EQ(center->currentPageNumber(), 1);
    EXPECT_TRUE(pageText().contains(QStringLiteral("Out of the book")));
}

// A click on a link to an element far down the chapter shown scrolls the page to it and leaves
// the bars as they are, whether the link names it in its own letters, percent-encoded or in
// ASCII; so does a link to another chapter.
TEST_F(ReaderClicks, AClickThatFollowsALinkLeavesTheBarsAsTheyAre) {
    QString links;
    QString targets;
    const QString hrefs[] = {QStringLiteral("c1.xhtml#図1"), QStringLiteral("#%E5%9B%B32"), QStringLiteral("#fig3"),
                             QStringLiteral("c2.xhtml")};
    const QString ids[] = {QStringLiteral("図1"), QStringLiteral("図2"), QStringLiteral("fig3")};
    for (int link = 0; link < 4; ++link) {
        links += QStringLiteral("<p><a id=\"link%1\" href=\"%2\">図1･%1</a></p>").arg(link).arg(hrefs[link]);
    }
    for (const QString& id : ids) {
        targets += QStringLiteral("<div style=\"height: 3000px\"></div><p id=\"%1\">The figure %1.</p>").arg(id);
    }
    const auto book = oneChapterBook(QString(), QStringLiteral("<div style=\"margin-top: 40px\">") + links +
                                                    QStringLiteral("</div>") + targets +
                                                    QStringLiteral("<div style=\"height: 3000px\"></div>"));
    struct Case {
        const char* name;
        int link;
        bool shown;
    };
    const Case cases[] = {
        {"its own letters", 0, false},         {"percent-encoded", 1, false},
        {"ASCII", 2, false},                   {"ASCII, the bars shown", 2, true},
        {"another chapter", 3, false},         {"another chapter, the bars shown", 3, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        open(book);
        if (test.shown) {
            center->updateBarsStatus(false, false);
            clock.advance(1s); // the bar's slide
        }
        ASSERT_EQ(center->isNavigationBarHidden(), !test.shown);
        clickAndSettle(middleOf(QStringLiteral("link%1").arg(test.link)));
        if (test.link == 3) {
            ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; })) << "the link was not followed";
            clock.advanceTo(ReadingSurface::waits::pageTurn);
            ASSERT_TRUE(shows(2)) << "the link was not followed";
        } else {
            ASSERT_TRUE(waitUntil([&] { return engine()->contentOffset().y() > 2000; })) << "the link was not followed";
            EXPECT_NEAR(script(QStringLiteral("document.getElementById('%1').getBoundingClientRect().top").arg(ids[test.link]))
                            .toDouble(),
                        0, 2);
        }
        clock.advanceTo(ReadingSurface::waits::tap);
        clock.advance(1s); // a bar's slide
        EXPECT_EQ(center->isNavigationBarHidden(), !test.shown);
        TearDown();
    }
}

} // namespace

#include "ReaderEnginePageTests.moc"
