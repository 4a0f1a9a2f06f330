// Chapters whose book scripts never yield, or yield only after the reader's time-out, on the
// real web engine: such a page is given up with its render process once the time-out has
// passed, says so over the reader's background with the page indicator, and is loaded again
// only when the reader comes back to it; meanwhile the bars, a click and the keys do not
// wait on it. A web view the reader no longer keeps ends its render process too, and a
// book's script's dialogs are answered without being shown.
#include "EngineSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace zEREZed;
using ReadingSurface::waitUntil;

namespace {

using namespace std::chrono_literals;

QByteArray chapter(int number, const QString& body, const QString& head = {}) {
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c%1</title>%2</head>"
                          "<body><h1>Chapter %1</h1>%3</body></html>")
        .arg(number)
        .arg(head, body)
        .toUtf8();
}

QString lines(int chapter) {
    QString text;
    for (int line = 1; line <= 3; ++line) {
        text += QStringLiteral("<p>Chapter %1, line %2.</p>").arg(chapter).arg(line);
    }
    return text;
}

// A head script that runs `body` in the page's first task after its load event. A posted
// message, not a timer: the engine may hold a timer of a page off screen for up to a second,
// time enough for the reader to have its scripts answered first.
QString onceLoaded(const QString& body) {
    return QStringLiteral("<script>window.addEventListener(\"load\", () => { const channel = new MessageChannel();"
                          " channel.port1.onmessage = () => { ") +
           body + QStringLiteral(" }; channel.port2.postMessage(0); })</script>");
}

// Eight chapters, the scripted ones marked so in the manifest: c1, c3, c5 and c7 plain; c2's
// script never yields once the page has loaded; c4's holds the page until `c4Until` (the
// system's time, in ms since the epoch) and then writes "UNBLOCKED"; c6's never yields
// between two paragraphs of its body, so the page never finishes loading; c8 loads and
// answers as a plain page does until a mouse button is pressed on it, when its script names
// the page "spinning" and never yields again.
testbooks::BookFiles hungBook(qint64 c4Until) {
    testbooks::BookFiles files;
    const QString scripted = QStringLiteral("scripted");
    for (int n = 1; n <= 8; ++n) {
        const QString id = QStringLiteral("c%1").arg(n);
        const QString href = QStringLiteral("Text/c%1.xhtml").arg(n);
        switch (n) {
        case 2:
            files.addSpineDocument(id, href,
                                   chapter(n, QStringLiteral("<p>Chapter two.</p>"), onceLoaded(QStringLiteral("while (true) {}"))),
                                   scripted);
            break;
        case 4:
            files.addSpineDocument(
                id, href,
                chapter(n, QStringLiteral("<p id=\"out\">Chapter four waits.</p>"),
                        onceLoaded(QStringLiteral("while (Date.now() < %1) {}"
                                                  " document.getElementById(\"out\").textContent = \"UNBLOCKED\";")
                                       .arg(c4Until))),
                scripted);
            break;
        case 6:
            files.addSpineDocument(
                id, href,
                chapter(n, QStringLiteral("<p>Before the script.</p><script>while (true) {}</script><p>After it.</p>")),
                scripted);
            break;
        case 8:
            files.addSpineDocument(id, href,
                                   chapter(n, lines(n),
                                           QStringLiteral("<script>document.addEventListener(\"mousedown\", () => {"
                                                          " document.title = \"spinning\"; while (true) {} })</script>")),
                                   scripted);
            break;
        default:
            files.addSpineDocument(id, href, chapter(n, lines(n)));
        }
    }
    files.addNavDocument(QStringLiteral("<li><a href=\"Text/c1.xhtml\">One</a></li>"));
    return files;
}

// Three plain chapters but the second, whose script, run once the page has loaded, is
// `onLoad`.
testbooks::BookFiles scriptedSecondChapter(const QString& onLoad) {
    testbooks::BookFiles files;
    for (int n = 1; n <= 3; ++n) {
        const QString head =
            n == 2 ? QStringLiteral("<script>window.addEventListener(\"load\", function () { %1 })</script>").arg(onLoad)
                   : QString();
        files.addSpineDocument(QStringLiteral("c%1").arg(n), QStringLiteral("Text/c%1.xhtml").arg(n),
                               chapter(n, lines(n), head), n == 2 ? QStringLiteral("scripted") : QString());
    }
    files.addNavDocument(QStringLiteral("<li><a href=\"Text/c1.xhtml\">One</a></li>"));
    return files;
}

// The process that `pid` names has `ancestor` among its parents.
bool descendsFrom(qint64 pid, qint64 ancestor) {
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z") {
            return false; // ended, not yet reaped
        }
        pid = fields[1].toLongLong();
        if (pid == ancestor) {
            return true;
        }
    }
    return false;
}

bool isEngineProcess(const QByteArray& commandLine) {
    return commandLine.split('\0').first().split(' ').first().endsWith("QtWebEngineProcess");
}

QByteArray parentCommandLine(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    QFile parent(QStringLiteral("/proc/%1/cmdline").arg(fields.value(1).toLongLong()));
    return parent.open(QIODevice::ReadOnly) ? parent.readAll() : QByteArray();
}

// The web engine's render processes of this test program.
QSet<qint64> renderProcesses() {
    QSet<qint64> found;
    const qint64 self = ::getpid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) {
            continue;
        }
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // A renderer is forked by the engine's zygote, whose command line it keeps (as one
        // string or not): an engine process whose parent is an engine process.
        if (isEngineProcess(file.readAll()) && isEngineProcess(parentCommandLine(pid)) && descendsFrom(pid, self)) {
            found.insert(pid);
        }
    }
    return found;
}

// The dialogs shown while it lives, each closed as soon as it is seen (a dialog the engine
// shows runs an event loop of its own, which would hold the test).
class DialogWatch {
public:
    DialogWatch() {
        m_look.callOnTimeout([this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(window);
                if (dialog && dialog->isVisible()) {
                    QStringList texts;
                    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                        texts << label->text();
                    }
                    shown << texts.join(QLatin1Char(' ')).trimmed();
                    dialog->reject();
                }
            }
        });
        m_look.start(std::chrono::milliseconds(10)); // looks often; what it finds does not depend on when
    }
    QStringList shown;

private:
    QTimer m_look;
};

class HungPages : public ::testing::Test {
protected:
    static constexpr double renderingTimeOut = 20;
    static constexpr std::chrono::nanoseconds timeOut = 20s;

    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }
    void TearDown() override {
        window.reset();
        container.reset();
    }

    // Opens the book in a 360 × 480 window, the bars hidden until a click as a reading
    // application has them, the rendering time-out on the test clock; ends once chapter 1 is
    // shown.
    void open(qint64 c4Until = 0) { open(hungBook(c4Until)); }
    void open(const testbooks::BookFiles& book) {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("hung-pages"));
        configuration->asyncRenderingTimeoutInterval = renderingTimeOut;
        configuration->shouldHideNavigationOnTap = true;
        configuration->loadSavedPositionForCurrentBook = false;
        // As the host has it: the reader marks a loaded page's sentences, a script the page
        // must answer before it counts as loaded.
        configuration->enableTTS = true;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Hung.epub"),
                                                                                  book.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(loaded(1));
    }

    // The cells the reader keeps.
    std::vector<PageCell::View*> cellViews() const {
        std::vector<PageCell::View*> views;
        for (QWidget* child : center->collectionView()->findChildren<QWidget*>()) {
            if (auto* view = dynamic_cast<PageCell::View*>(child)) {
                views.push_back(view);
            }
        }
        return views;
    }
    // The cell of chapter `number` (index `number` - 1), while the reader keeps it.
    std::shared_ptr<PageCell> cellOf(int number) const {
        for (auto* view : cellViews()) {
            if (view->cell() && view->cell()->page()->pageNumber() == number) {
                return view->cell();
            }
        }
        return nullptr;
    }
    EPUBPageView::Status statusOf(int number) const {
        const auto cell = cellOf(number);
        return cell ? cell->page()->status.value() : EPUBPageView::Status::idle;
    }
    // Chapter `number` is the one shown, and loaded.
    bool loaded(int number) const {
        return waitUntil([&] {
            return center->currentPageNumber() == number && statusOf(number) == EPUBPageView::Status::loaded;
        });
    }
    // The pages kept besides `hung` have loaded and answered every script sent to them: the
    // clock may move by the time-out without giving any of them up (the engine's answers come
    // in real time, the time-out in the test's).
    bool othersAtRest(QSet<int> hung) const {
        return waitUntil([&] {
            for (auto* view : cellViews()) {
                const auto page = view->cell() ? view->cell()->page() : nullptr;
                if (!page || !page->pageNumber() || hung.contains(*page->pageNumber()) ||
                    page->status.value() == EPUBPageView::Status::idle) {
                    continue;
                }
                auto* engine = dynamic_cast<EngineWebView*>(page->pageWebView().get());
                if (page->status.value() != EPUBPageView::Status::loaded || !engine || engine->scriptsUnanswered() > 0) {
                    return false;
                }
            }
            return true;
        });
    }
    // The render process of chapter `number`'s page, once the engine has started it.
    qint64 rendererOf(int number) const {
        qint64 pid = 0;
        waitUntil([&] {
            const auto cell = cellOf(number);
            auto* engine = cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
            pid = engine && engine->webView() ? engine->webView()->page()->renderProcessPid() : 0;
            return pid > 0;
        });
        return pid;
    }
    // The engine has finished loading chapter `number`'s page (its load event has run, and
    // with it the page's own script): the reader's scripts wait on the page from here.
    bool engineLoaded(int number) const {
        return waitUntil([&] {
            const auto cell = cellOf(number);
            auto* engine = cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
            return engine && engine->webView() && !engine->webView()->page()->url().isEmpty() &&
                   !engine->webView()->page()->isLoading();
        });
    }
    // The render processes of the pages the reader keeps.
    QSet<qint64> keptRenderers() const {
        QSet<qint64> pids;
        for (auto* view : cellViews()) {
            const auto page = view->cell() ? view->cell()->page() : nullptr;
            auto* engine = page ? dynamic_cast<EngineWebView*>(page->pageWebView().get()) : nullptr;
            if (engine && engine->webView() && engine->webView()->page()->renderProcessPid() > 0) {
                pids.insert(engine->webView()->page()->renderProcessPid());
            }
        }
        return pids;
    }
    // Every render process of the test's engine is that of a page the reader keeps.
    bool onlyKeptRenderers() const {
        return waitUntil([&] { return keptRenderers().contains(renderProcesses()); });
    }
    // Opens the book on chapter 8, loaded, every page kept at rest. Returns its render process.
    qint64 openOnChapterEight() {
        open();
        ReadingSurface::run([center = center] { return center->changePageWith(8, false); });
        EXPECT_TRUE(loaded(8));
        EXPECT_TRUE(othersAtRest({}));
        return rendererOf(8);
    }
    // A mouse button pressed on chapter 8, and held: from the moment the page names itself
    // "spinning" its script never yields.
    void pressUntilItSpins() {
        QTest::mousePress(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
        auto* engine = ReadingSurface::shownEngine(*center);
        EXPECT_TRUE(waitUntil([&] { return engine && engine->webView()->page()->title() == QStringLiteral("spinning"); }));
    }
    // Moves the clock from `from` to `until` after the mark a time-out at a time, the pages
    // kept besides `hung` answering in between: the watch on a page asks it something each
    // time-out, and the engine answers in real time.
    void advanceWhileOthersAnswer(const QSet<int>& hung, std::chrono::nanoseconds from, std::chrono::nanoseconds until) {
        for (std::chrono::nanoseconds at = from + timeOut;; at += timeOut) {
            EXPECT_TRUE(othersAtRest(hung));
            clock.advanceTo(std::min(at, until));
            if (at >= until) {
                return;
            }
        }
    }
    // Chapter `number`'s page is given up: it says so, and its render process `renderer` has ended.
    void expectGivenUp(int number, qint64 renderer) {
        EXPECT_TRUE(waitUntil([&] { return statusOf(number) == EPUBPageView::Status::failed; }));
        EXPECT_TRUE(waitUntil([&] { return center->currentPageCell()->showsPageNotShown(); }));
        EXPECT_TRUE(waitUntil([&] { return !renderProcesses().contains(renderer); })) << "its render process spins on";
        EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                         << keptRenderers().size() << " pages";
    }
    QWidget* pageWidget() const { return ReadingSurface::shownPageWidget(*center, window.get()); }
    // `key` turns to chapter `number` with no wait but the turn's own: the clock stands still
    // until the turn has begun (or the key has done).
    bool keyLeavesAtOnce(Qt::Key key, int number) {
        QTest::keyClick(pageWidget(), key);
        if (!waitUntil([&] { return !center->isMovingByKey() || Platform::runningAnimationCount() > 0; })) {
            return false;
        }
        clock.advance(ReadingSurface::waits::pageTurn);
        return waitUntil([&] { return !center->isMovingByKey() && center->currentPageNumber() == number; });
    }
    void press(int key) { ReadingSurface::pressKey(pageWidget(), *center, clock, key); }
    // `key` turns to the next or previous chapter as a person sees it: the turn goes by in
    // frames, both pages in view between its start and its end.
    void turnInSteps(int key) {
        QTest::keyClick(pageWidget(), Qt::Key(key));
        ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; })) << "no turn";
        for (int step = 0; step < 10 && center->isMovingByKey(); ++step) {
            clock.advance(ReadingSurface::waits::pageTurn / 10);
            QCoreApplication::processEvents(); // the step's frame, with both pages in it
        }
        ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); }));
    }
    // The reader shows chapter `number`, loaded, its cover gone, with `text` in its page.
    bool showsWithText(int number, const QString& text) const {
        const auto cell = center->currentPageCell();
        auto* engine = ReadingSurface::shownEngine(*center);
        if (center->currentPageNumber() != number || !cell || cell->page()->pageNumber() != number ||
            cell->page()->status.value() != EPUBPageView::Status::loaded || !engine || cell->holdsPageBack() ||
            cell->showsPageNotShown() || !engine->webView()->isVisible()) {
            return false;
        }
        return Platform::blockingWait(engine->evaluate(QStringLiteral("document.body.textContent"))).toString().contains(text);
    }
    QString indicatorText() const {
        return center->pageIndicator()->minutesLabel()->text() + center->pageIndicator()->pagesLabel()->text();
    }

    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
};

// Chapter 2, a page whose script never yields once loaded, turned to: once the time-out has
// passed it is given up and its render process ends; it is not loaded again on its own,
// however long the reader stays, and never does the reader run a render process beyond one
// per page it keeps. Come back to, it is loaded afresh, and given up again in the same way.
TEST_F(HungPages, APageThatNeverYieldsIsGivenUpWithItsRendererAndLoadedAgainOnlyWhenComeBackTo) {
    open();
    press(Qt::Key_Right);
    ASSERT_EQ(center->currentPageNumber(), 2);
    const qint64 spinning = rendererOf(2);
    ASSERT_GT(spinning, 0);
    ASSERT_TRUE(engineLoaded(2));
    ASSERT_TRUE(renderProcesses().contains(spinning));
    ASSERT_EQ(statusOf(2), EPUBPageView::Status::loading);
    ASSERT_TRUE(othersAtRest({2}));

    clock.mark();
    clock.advanceTo(timeOut);
    EXPECT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::failed; }));
    EXPECT_TRUE(waitUntil([&] { return !renderProcesses().contains(spinning); })) << "its render process spins on";
    EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                     << keptRenderers().size() << " pages";
    for (int round = 2; round <= 4; ++round) {
        ASSERT_TRUE(othersAtRest({2}));
        clock.advanceTo(round * timeOut);
        EXPECT_EQ(statusOf(2), EPUBPageView::Status::failed) << "loaded again on its own";
        EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                         << keptRenderers().size() << " pages after " << round << " time-outs";
    }

    press(Qt::Key_Right);
    ASSERT_TRUE(loaded(3));
    ReadingSurface::run([center = center] { return center->changePageWith(2, false); });
    ASSERT_EQ(center->currentPageNumber(), 2);
    ASSERT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::loading; })) << "not loaded afresh";
    const qint64 again = rendererOf(2);
    EXPECT_NE(again, spinning);
    ASSERT_TRUE(othersAtRest({2}));
    clock.mark();
    clock.advanceTo(timeOut);
    EXPECT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::failed; }));
    EXPECT_TRUE(waitUntil([&] { return !renderProcesses().contains(again); }));
    EXPECT_TRUE(onlyKeptRenderers());
}

// Chapter 4's script holds its page past the time-out and then writes its text: the page is
// given up meanwhile, and comes back with its text once the reader comes back to it; never
// blank for good. (Should the machine be so slow that the script ended before the time-out,
// the page simply shows its text.)
TEST_F(HungPages, APageWhoseScriptYieldsAfterTheTimeOutShowsItsTextWhenComeBackTo) {
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 20000;
    open(until);
    ReadingSurface::run([center = center] { return center->changePageWith(4, false); });
    ASSERT_EQ(center->currentPageNumber(), 4);
    ASSERT_GT(rendererOf(4), 0);
    ASSERT_TRUE(engineLoaded(4)); // its script holds the page from here
    ASSERT_TRUE(othersAtRest({4}));
    clock.mark();
    clock.advanceTo(timeOut);
    EXPECT_TRUE(waitUntil([&] { return center->currentPageCell()->showsPageNotShown(); }))
        << "the page is blank, not said to be given up";

    ReadingSurface::run([center = center] { return center->changePageWith(3, false); });
    ASSERT_TRUE(loaded(3));
    ReadingSurface::run([center = center] { return center->changePageWith(4, false); });
    ASSERT_EQ(center->currentPageNumber(), 4);
    const auto shows = [&](const QString& text) {
        const auto cell = center->currentPageCell();
        auto* engine = ReadingSurface::shownEngine(*center);
        if (!cell || cell->page()->status.value() != EPUBPageView::Status::loaded || !engine || cell->holdsPageBack() ||
            cell->showsPageNotShown() || !engine->webView()->isVisible()) {
            return false;
        }
        return Platform::blockingWait(engine->evaluate(QStringLiteral("document.body.textContent"))).toString().contains(text);
    };
    // Only the engine's work is waited for from here: its script ends by the system's time.
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("UNBLOCKED")); }, 120s)) << "the page stays blank";
}

// While chapter 2 never yields, a click on it brings the bars after the usual delay; once
// the time-out has passed, the keys leave it at once. Chapter 6, which never finishes loading,
// says that it could not be shown once the time-out has passed, with the page indicator.
TEST_F(HungPages, TheBarsAClickAndTheKeysDoNotWaitOnAPageThatNeverYields) {
    open();
    press(Qt::Key_Right);
    ASSERT_EQ(center->currentPageNumber(), 2);
    ASSERT_GT(rendererOf(2), 0);
    ASSERT_TRUE(engineLoaded(2));
    ASSERT_EQ(statusOf(2), EPUBPageView::Status::loading);
    ASSERT_TRUE(center->isNavigationBarHidden());
    clock.advance(5s); // the turn's own waits

    clock.mark();
    QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
    ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap)) << "the click waits on the page";
    clock.advanceTo(ReadingSurface::waits::tap);
    EXPECT_FALSE(center->isNavigationBarHidden()) << "no bars";
    clock.advance(1s); // the bar's slide
    QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return center->isNavigationBarHidden(); }));
    clock.advance(1s);

    ASSERT_TRUE(othersAtRest({2}));
    clock.mark();
    clock.advanceTo(timeOut);
    ASSERT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::failed; }));
    ASSERT_TRUE(waitUntil([&] { return center->currentPageCell()->showsPageNotShown(); }));
    EXPECT_FALSE(indicatorText().trimmed().isEmpty());
    // A click on what it says brings the bars too.
    QWidget* cover = center->currentPageCell()->view()->findChild<QWidget*>(QStringLiteral("PageCover"));
    ASSERT_NE(cover, nullptr);
    clock.mark();
    QTest::mouseClick(cover, Qt::LeftButton, Qt::NoModifier, cover->rect().center());
    ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap));
    clock.advanceTo(ReadingSurface::waits::tap);
    EXPECT_FALSE(center->isNavigationBarHidden());
    clock.advance(1s);

    // Right goes on without another time-out: the clock stands still meanwhile.
    EXPECT_TRUE(keyLeavesAtOnce(Qt::Key_Right, 3)) << "still on " << center->currentPageNumber();

    // Chapter 6: nothing of it ever loads.
    ASSERT_TRUE(loaded(3));
    press(Qt::Key_Right);
    ASSERT_TRUE(loaded(4));
    press(Qt::Key_Right);
    ASSERT_TRUE(loaded(5));
    clock.advance(1s);
    QTest::keyClick(pageWidget(), Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey() || Platform::runningAnimationCount() > 0; }));
    clock.advance(ReadingSurface::waits::pageTurn);
    ASSERT_TRUE(waitUntil([&] { return center->currentPageNumber() == 6; }));
    ASSERT_GT(rendererOf(6), 0) << "its load has not begun"; // its time-out runs from here
    ASSERT_TRUE(othersAtRest({6}));
    clock.mark();
    clock.advanceTo(timeOut);
    ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); }));
    ASSERT_TRUE(waitUntil([&] { return center->currentPageCell()->showsPageNotShown(); }));
    EXPECT_TRUE(waitUntil([&] { return !indicatorText().trimmed().isEmpty(); })) << "no page indicator";
    const QLabel* message = center->currentPageCell()->view()->findChild<QLabel*>(QStringLiteral("PageNotShown"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), reader->configuration()->localizedReaderPageNotShown);
}

// Chapter 8 loaded and answering is kept however long the reader stays; held by its script
// while nobody asks it anything, it is given up with its render process within two time-outs
// and a moment, however little the reader asks of it; not before the time-out.
TEST_F(HungPages, APageThatStopsAnsweringOnceLoadedIsGivenUpWithItsRendererThoughTheReaderAsksNothing) {
    const qint64 renderer = openOnChapterEight();
    ASSERT_GT(renderer, 0);
    // While it answers, it is kept however long the reader stays on it.
    clock.mark();
    advanceWhileOthersAnswer({}, 0s, 4 * timeOut);
    EXPECT_EQ(statusOf(8), EPUBPageView::Status::loaded);
    EXPECT_EQ(rendererOf(8), renderer);

    pressUntilItSpins();
    clock.mark();
    clock.advanceTo(timeOut - 1ms);
    EXPECT_EQ(statusOf(8), EPUBPageView::Status::loaded);
    advanceWhileOthersAnswer({8}, timeOut - 1ms, 2 * timeOut + 2s);
    expectGivenUp(8, renderer);
    QTest::mouseRelease(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
}

// A click on chapter 8 once its script holds it: the page says nothing of the click, and the
// bars come a second after it all the same, and go a second after the next; a key that asks the page waits for it no longer
// than the time-out. Once the page has answered nothing for that long, and a moment more, it
// is given up, and Left leaves it at once.
TEST_F(HungPages, AClickAndTheKeysOnALoadedPageThatStoppedAnsweringWaitForItNoLongerThanTheirOwnBounds) {
    const qint64 renderer = openOnChapterEight();
    ASSERT_GT(renderer, 0);
    pressUntilItSpins();
    ASSERT_TRUE(center->isNavigationBarHidden());
    clock.mark();
    QTest::mouseRelease(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
    ASSERT_TRUE(clock.waitUntilDue(1s)) << "the click waits on the page";
    clock.advanceTo(1s - 1ms);
    EXPECT_TRUE(center->isNavigationBarHidden());
    clock.advanceTo(1s);
    EXPECT_FALSE(center->isNavigationBarHidden()) << "no bars";
    clock.advanceTo(2s); // the bars' slide
    // The bars shown, a click hides them a second after it.
    QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, pageWidget()->rect().center());
    ASSERT_TRUE(clock.waitUntilDue(1s)) << "the click waits on the page";
    clock.advanceTo(3s - 1ms);
    EXPECT_FALSE(center->isNavigationBarHidden());
    clock.advanceTo(3s);
    EXPECT_TRUE(center->isNavigationBarHidden()) << "the bars stay";
    clock.advanceTo(4s);

    // Right asks the page how long it is (it may have grown since the engine told), and waits
    // for its answer no longer than the time-out: then it moves on what the engine told.
    QTest::keyClick(pageWidget(), Qt::Key_Right);
    ASSERT_TRUE(center->isMovingByKey());
    clock.advanceTo(4s + timeOut - 1ms);
    EXPECT_TRUE(center->isMovingByKey());
    clock.advanceTo(4s + timeOut);
    EXPECT_TRUE(waitUntil([&] { return !center->isMovingByKey(); })) << "the key waits on the page";
    EXPECT_EQ(statusOf(8), EPUBPageView::Status::loaded);

    // The clicks' and the key's questions unanswered since, the page is given up.
    advanceWhileOthersAnswer({8}, 4s + timeOut, 2 * timeOut + 4s);
    expectGivenUp(8, renderer);
    clock.advance(1s);
    EXPECT_TRUE(keyLeavesAtOnce(Qt::Key_Left, 7)) << "still on " << center->currentPageNumber();
}

// Chapter 2 never yields once loaded. Four times over, as a person reads: turned to, it is
// given up; back on chapter 1 (the reader may load chapter 2 again beside it, which spins
// too), chapter 2 is turned to again before that copy's time-out. Every page the reader keeps,
// shown or not, is watched, and a web view it no longer keeps ends its render process,
// whatever task still holds it: never more than one render process per kept page, and once
// the time-out and a moment have passed on chapter 1, none but those of pages that answer.
TEST_F(HungPages, AChapterThatNeverYieldsVisitedAgainLeavesNoRendererSpinning) {
    open(scriptedSecondChapter(QStringLiteral("setTimeout(function () { while (true) {} }, 0);")));
    for (int visit = 1; visit <= 4; ++visit) {
        turnInSteps(Qt::Key_Right);
        ASSERT_EQ(center->currentPageNumber(), 2);
        ASSERT_GT(rendererOf(2), 0);
        ASSERT_TRUE(engineLoaded(2));
        ASSERT_TRUE(othersAtRest({2}));
        clock.mark();
        advanceWhileOthersAnswer({2}, 0s, 2 * timeOut + 2s);
        ASSERT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::failed; })) << "visit " << visit;
        EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                         << keptRenderers().size() << " pages on chapter 2, visit " << visit;
        turnInSteps(Qt::Key_Left);
        ASSERT_TRUE(loaded(1)) << "visit " << visit;
        ASSERT_TRUE(othersAtRest({2}));
        if (cellOf(2) && statusOf(2) == EPUBPageView::Status::loading) {
            ASSERT_TRUE(engineLoaded(2)); // the copy beside chapter 1 spins from here
        }
        EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                         << keptRenderers().size() << " pages back on chapter 1, visit " << visit;
    }
    clock.mark();
    advanceWhileOthersAnswer({2}, 0s, 2 * timeOut + 2s);
    QSet<int> givenUp;
    for (int number = 1; number <= 3; ++number) {
        if (statusOf(number) == EPUBPageView::Status::failed) {
            givenUp.insert(number);
        }
    }
    EXPECT_TRUE(othersAtRest(givenUp)) << "a kept page neither answers nor was given up";
    EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for " << keptRenderers().size()
                                     << " pages, two time-outs after the last visit";
}

// Chapter 2 never yields once loaded. Twenty keys, Right and Left in turn, pressed each once
// the move before it has ended or all at once: the last ends on chapter 1, which is shown
// with its text, no key waiting on chapter 2 (the clock moves by the turns alone, never to the
// time-out). Past the time-outs no render process is left but those of pages that answer, and
// chapter 2, kept beside, is given up once and not loaded again on its own.
TEST_F(HungPages, QuickKeysThroughAChapterThatNeverYieldsEndOnTheLastKeysPageAtOnce) {
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "keys pressed together" : "each key once the move before it has ended");
        open(scriptedSecondChapter(QStringLiteral("setTimeout(function () { while (true) {} }, 0);")));
        clock.mark();
        std::chrono::nanoseconds moved{0};
        // The turns' frames, until the keys have done: a key that waits on a page instead
        // keeps the reader moving with no turn under way.
        const auto turnsUntilDone = [&] {
            for (;;) {
                if (!waitUntil([&] { return !center->isMovingByKey() || Platform::runningAnimationCount() > 0; })) {
                    return false;
                }
                if (!center->isMovingByKey()) {
                    return true;
                }
                clock.advance(ReadingSurface::waits::pageTurn);
                moved += ReadingSurface::waits::pageTurn;
            }
        };
        for (int key = 0; key < 20; ++key) {
            QTest::keyClick(pageWidget(), key % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
            if (!together) {
                ASSERT_TRUE(turnsUntilDone()) << "key " << key + 1 << " waits on chapter " << center->currentPageNumber();
            }
        }
        ASSERT_TRUE(turnsUntilDone()) << "the keys wait on chapter " << center->currentPageNumber();
        ASSERT_LT(moved, timeOut);
        ASSERT_EQ(center->currentPageNumber(), 1);
        const auto shown = [&] { return showsWithText(1, QStringLiteral("Chapter 1, line 3.")); };
        EXPECT_TRUE(waitUntil(shown)) << "chapter 1 is not shown";

        // Two time-outs and a moment: whatever of chapter 2 is kept has been given up.
        ASSERT_TRUE(othersAtRest({2}));
        clock.mark();
        advanceWhileOthersAnswer({2}, 0s, 2 * timeOut + 2s);
        if (cellOf(2)) {
            EXPECT_TRUE(waitUntil([&] { return statusOf(2) == EPUBPageView::Status::failed; }));
        }
        EXPECT_TRUE(onlyKeptRenderers()) << renderProcesses().size() << " render processes for "
                                         << keptRenderers().size() << " pages";
        const QSet<qint64> left = renderProcesses();
        EXPECT_TRUE(othersAtRest({2})) << "a page kept beside neither answers nor was given up";
        // And it is not loaded again on its own.
        advanceWhileOthersAnswer({2}, 2 * timeOut + 2s, 4 * timeOut + 2s);
        if (cellOf(2)) {
            EXPECT_EQ(statusOf(2), EPUBPageView::Status::failed) << "loaded again on its own";
        }
        EXPECT_TRUE(othersAtRest({2}));
        EXPECT_EQ(renderProcesses(), left) << "a render process was started or left";
        EXPECT_TRUE(waitUntil([&] { return shown(); }));

        window.reset();
        container.reset();
        center.reset();
        reader.reset();
        ASSERT_TRUE(waitUntil([&] { return renderProcesses().isEmpty(); }));
    }
}

// Chapter 2's script calls every dialog a page may open, once a second, and notes what each
// answered. No dialog shows: alert returns, confirm answers false, prompt null; print() and
// window.open() open nothing. The page answers the reader meanwhile and is kept however long
// the reader stays; closing the reader while the script goes on ends every render process.
TEST_F(HungPages, ABookScriptsDialogsShowNothingAndAnswerAsDismissed) {
    open(scriptedSecondChapter(QStringLiteral(
        "setInterval(function () {"
        " var answers = [alert(\"ALERT from chapter 2\"), confirm(\"CONFIRM?\"), prompt(\"PROMPT?\", \"typed\"),"
        " print(), window.open(\"c1.xhtml\")];"
        " window.dialogRounds = (window.dialogRounds || 0) + 1;"
        " window.dialogAnswers = answers.map(function (answer) { return String(answer); }).join(\",\"); }, 1000);")));
    DialogWatch dialogs;
    press(Qt::Key_Right);
    ASSERT_TRUE(loaded(2));
    const qint64 renderer = rendererOf(2);
    const auto rounds = [&] {
        auto* engine = ReadingSurface::shownEngine(*center);
        return engine ? Platform::blockingWait(engine->evaluate(QStringLiteral("window.dialogRounds || 0"))).toInt() : 0;
    };
    ASSERT_TRUE(waitUntil([&] { return rounds() >= 3; })) << "the script's dialogs hold it";
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "shown: " << dialogs.shown.join(QStringLiteral(" | ")).toStdString();
    auto* engine = ReadingSurface::shownEngine(*center);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(Platform::blockingWait(engine->evaluate(QStringLiteral("window.dialogAnswers"))).toString(),
              QStringLiteral("undefined,false,null,undefined,null"));

    // It answers the reader between its dialogs: kept over several time-outs.
    clock.mark();
    advanceWhileOthersAnswer({}, 0s, 3 * timeOut);
    EXPECT_EQ(statusOf(2), EPUBPageView::Status::loaded);
    EXPECT_EQ(rendererOf(2), renderer);
    EXPECT_TRUE(onlyKeptRenderers());
    const int before = rounds();
    ASSERT_TRUE(waitUntil([&] { return rounds() > before; })) << "the script stopped";
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "shown: " << dialogs.shown.join(QStringLiteral(" | ")).toStdString();

    // Closed while the script goes on: nothing of the reader's pages runs on.
    window.reset();
    container.reset();
    center.reset();
    reader.reset();
    EXPECT_TRUE(waitUntil([&] { return renderProcesses().isEmpty(); })) << renderProcesses().size() << " render processes";
}

// Chapter 2's script alerts and asks to confirm once a second, and goes on between: come back
// to from chapter 3, again and again, it is shown with its text as any page that yields, the
// clock standing still meanwhile (the time-out never gives it up, nor ends its hold).
TEST_F(HungPages, AChapterWhoseScriptAlertsInALoopIsShownWhenComeBackTo) {
    open(scriptedSecondChapter(QStringLiteral("setInterval(function () {"
                                              " alert(\"ALERT from chapter 2\"); confirm(\"CONFIRM?\");"
                                              " window.dialogRounds = (window.dialogRounds || 0) + 1; }, 1000);")));
    DialogWatch dialogs;
    const auto alerted = [&] {
        auto* engine = ReadingSurface::shownEngine(*center);
        return engine && Platform::blockingWait(engine->evaluate(QStringLiteral("window.dialogRounds || 0"))).toInt() >= 2;
    };
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return showsWithText(2, QStringLiteral("Chapter 2, line 3.")); }));
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(waitUntil(alerted)) << "the script's dialogs hold it";
        press(Qt::Key_Right);
        ASSERT_TRUE(loaded(3));
        press(Qt::Key_Left);
        ASSERT_EQ(center->currentPageNumber(), 2);
        EXPECT_TRUE(waitUntil([&] { return showsWithText(2, QStringLiteral("Chapter 2, line 3.")); }))
            << "the page stays blank";
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "shown: " << dialogs.shown.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
