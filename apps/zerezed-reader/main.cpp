// zerezed-reader: reads an EPUB book in a window, in the reader screen of the EPUB module.
//
//     zerezed-reader [--size WIDTHxHEIGHT] [--page N] [--read-aloud CLIPS] [--snapshot FILE.png] BOOK.epub
//
// The reading position is kept per book (in the user's settings) and restored when the book
// is opened again. With --snapshot the window is drawn to FILE.png once the page is loaded
// (after moving to page N with --page) and the program ends. With --read-aloud the book is
// read aloud from that page until CLIPS clips have played (or the reading ends), each clip
// printed as it begins; then the snapshot, if asked, shows the clip being marked. Exit status 0; 1 when the book
// cannot be opened (an alert says why; in a window the program ends after its OK, and a
// snapshot shows the alert), when its first page cannot be loaded, or when the picture cannot
// be written; 2 and one line on standard error for bad input.

#include "ReadAloud.h"

#include <ComicEPUBSupport/ePUBFileDecompressor.h>
#include <FileSystem/Path.h>

#include <zEREZed/DesktopDictionary.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/EPUBResource.h>
#include <zEREZed/PageHTML.h>
#include <zEREZed/ViewControllerHelpers.h>
#include <zEREZed/Screens/ContentViewController.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/MPRISNowPlayingCenter.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UI/UIViewController.h>
#include <Platform/UI/UIWindowScene.h>
#include <Platform/Web/Schemes.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>

#include <unistd.h>

namespace {

void printError(const QString& line) { std::fprintf(stderr, "zerezed-reader: %s\n", qPrintable(line)); }

/// Reads a count option from 1 to `maximum` into `count` (left as it is when the option is not
/// given); prints `usage` and answers false when its value is not such a count.
bool readCount(const QCommandLineParser& parser, const QCommandLineOption& option, int maximum, const QString& usage,
               int& count) {
    if (!parser.isSet(option)) {
        return true;
    }
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1 || value > maximum) {
        printError(usage);
        return false;
    }
    count = value;
    return true;
}

QString describe(const std::exception& error) {
    if (const auto* platform = dynamic_cast<const Platform::Error*>(&error)) {
        return platform->toNSError().localizedDescription();
    }
    return QString::fromLocal8Bit(error.what());
}

/// Turns the event loop until `condition` holds; false after `seconds`.
template <class Condition>
bool waitFor(Condition condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    QTimer tick; // wakes the wait now and then, so that it sees the deadline
    tick.start(50);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        Platform::MainExecutor::shared().drain();
    }
    return true;
}

bool pageLoaded(const zEREZed::ContentViewController& center, int number) {
    const auto cell = center.currentPageCell();
    return cell && center.currentPageNumber() == number && cell->page()->pageNumber() == number &&
           cell->page()->status.value() == zEREZed::EPUBPageView::Status::loaded;
}

/// The window as drawn, with the current page's web view (drawn by the engine apart from
/// the widgets) put in its place.
QImage windowPicture(QWidget& window, const zEREZed::ContentViewController& center) {
    QImage picture = window.grab().toImage();
    const auto cell = center.currentPageCell();
    auto* engine = cell ? dynamic_cast<zEREZed::EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
    if (!engine || !engine->webView() || !engine->webView()->isVisible()) {
        return picture;
    }
    QWidget& view = *engine->webView();
    const Platform::Image page =
        Platform::blockingWait(engine->takeSnapshot(QRectF(QPointF(0, 0), QSizeF(view.size())), std::nullopt));
    QPainter painter(&picture);
    // The page lies under the page indicator and the scrubber, which the window drew.
    QRegion visible(QRect(view.mapTo(&window, QPoint(0, 0)), view.size()));
    if (QWidget* indicator = center.pageIndicator(); indicator && indicator->isVisible()) {
        visible -= QRect(indicator->mapTo(&window, QPoint(0, 0)), indicator->size());
    }
    painter.setClipRegion(visible);
    painter.drawImage(QRect(view.mapTo(&window, QPoint(0, 0)), view.size()), page.image());
    return picture;
}

/// Writes `picture` as a PNG file; false, with a line on standard error, when it cannot.
bool writePicture(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        printError(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

// The window's root: it shows the reader screen and ends the program once that screen has
// gone (closed by its button, or after the alert of a book that could not be opened). The
// root stays on screen under the reader screen, so it is not told that it appears again: the
// end of the reader screen's view is what tells.
class HostRoot final : public Platform::UIViewController, public QObject {
public:
    void presentReader(const std::shared_ptr<Platform::UIViewController>& reader) {
        present(reader, false);
        m_readerView = reader->view();
        m_readerView->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_readerView && (event->type() == QEvent::Hide || event->type() == QEvent::ParentChange)) {
            // The dismissal hides the view before it lets the screen go: look once it has.
            QMetaObject::invokeMethod(
                this, [this] { endWhenTheReaderHasGone(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void endWhenTheReaderHasGone() {
        if (!presentedViewController()) {
            QCoreApplication::quit();
        }
    }

    QPointer<QWidget> m_readerView;
};

/// How the first page shown in a window fared: a page that cannot be shown ends the reading
/// with an alert that says so, instead of a blank window. Looked at on a timer, as the page on
/// screen is settled only some time after the book is ready.
struct FirstPage {
    QTimer check;
    bool failed = false;
};

QString firstPageMessage(const QString& bookName, const zEREZed::ePUB::ResourcePtr& resource, int number) {
    const QString page = resource ? resource->href.value_or(QString()) : QString::number(number);
    return QStringLiteral("The first page of %1 (%2) could not be loaded: its file is missing, is no readable text, "
                          "or did not finish loading.")
        .arg(bookName, page);
}

void presentFirstPageFailure(const std::shared_ptr<zEREZed::ReaderContainer>& container, const QString& message) {
    printError(message);
    auto alert = std::make_shared<Platform::UIAlertController>(QStringLiteral("Error"), message,
                                                               Platform::UIAlertController::Style::alert);
    const std::weak_ptr<zEREZed::ReaderContainer> weak = container;
    alert->addAction(Platform::UIAlertAction(QStringLiteral("OK"), Platform::UIAlertAction::Style::cancel,
                                             [weak](const Platform::UIAlertAction&) {
                                                 if (const auto shown = weak.lock()) {
                                                     zEREZed::dismiss(*shown);
                                                 }
                                             }));
    container->present(alert, true);
}

/// Follows the page on screen until it has loaded; when it fails, `firstPage` says so and an
/// alert tells the person.
void watchFirstPage(const std::shared_ptr<zEREZed::ReaderContainer>& container, const std::shared_ptr<FirstPage>& firstPage,
                    const QString& bookName) {
    const std::weak_ptr<zEREZed::ReaderContainer> weak = container;
    const std::weak_ptr<FirstPage> weakFirstPage = firstPage;
    QObject::connect(&firstPage->check, &QTimer::timeout, [weak, weakFirstPage, bookName] {
        const auto container = weak.lock();
        const auto firstPage = weakFirstPage.lock();
        const auto center = container ? container->contentViewController() : nullptr;
        const auto cell = center ? center->currentPageCell() : nullptr;
        if (!firstPage || !cell) {
            return;
        }
        const auto status = cell->page()->status.value();
        if (status != zEREZed::EPUBPageView::Status::loaded && status != zEREZed::EPUBPageView::Status::failed) {
            return;
        }
        firstPage->check.stop();
        if (status == zEREZed::EPUBPageView::Status::failed) {
            firstPage->failed = true;
            const int number = center->currentPageNumber();
            presentFirstPageFailure(container,
                                    firstPageMessage(bookName, container->reader()->book()->spineResource(number - 1), number));
        }
    });
    firstPage->check.start(100);
}

// Told when the book is ready (a move to the asked page follows) and when the reader closes.
struct HostListener final : zEREZed::EPUBReaderDelegate {
    void ePUBReaderDidFinishedLoading(zEREZed::EPUBReader&, const zEREZed::ePUB::BookPtr&) override {
        if (ready) {
            ready();
        }
    }
    std::function<void()> ready;
};

/// Closes the reader and lets the saving of its place run: the reader saves it in a task on
/// the main actor, which finds nothing to save once the reading surface has gone.
void closeReader(zEREZed::EPUBReader& reader) {
    reader.close();
    Platform::MainExecutor::shared().drain();
}

/// Lets the last posted work run while the application is there, and leaves the session bus.
void finishWithTheApplication() {
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    zEREZed::setSharedNowPlayingCenter(nullptr);
}

/// Ends a session that may have spoken: the place is saved (the reader closed, its tasks run,
/// the settings written as they change), the desktop told that nothing plays any more, the
/// output flushed; then the process ends without taking its objects down. Qt 6.4's flite
/// speech plugin can crash in its audio thread while its engine goes, after a whole reading
/// went well.
[[noreturn]] void endAfterSpeech(zEREZed::EPUBReader& reader, int status) {
    closeReader(reader);
    finishWithTheApplication();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

/// Reads aloud from the page shown until `clips` clips have played (at most about a minute
/// a clip); prints each clip and how it ended. 1 when the book has nothing to read aloud.
int readPage(zEREZed::ReaderContainer& container, int clips) {
    const auto outcome = host::readAloud(container, clips, 30 + 60 * std::min(clips, 100), [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    if (!outcome.started) {
        printError(QStringLiteral("the book has nothing to read aloud"));
        return 1;
    }
    if (outcome.clips == 0) {
        printError(QStringLiteral("reading aloud did not start"));
        return 1;
    }
    if (outcome.stalled) {
        printError(QStringLiteral("reading aloud stalled after %1 clip(s)").arg(outcome.clips));
        return 1;
    }
    std::printf("read aloud: %d clip(s) played%s\n", outcome.ended ? outcome.clips : outcome.clips - 1,
                outcome.ended ? ", reading ended" : "");
    std::fflush(stdout); // before the reader's objects go
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    Platform::Web::registerSchemes(); // before the application object, or the engine ignores it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zerezed-reader"));
    // Before the book is opened on other threads: the engine writes the environment as it
    // starts, which a thread decoding the cover may be reading.
    Platform::Web::startEngine();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads an EPUB book in a window."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WIDTHxHEIGHT"),
                                        QStringLiteral("600x800"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page (chapter) to show."), QStringLiteral("N"));
    const QCommandLineOption snapshotOption(QStringLiteral("snapshot"),
                                            QStringLiteral("Write a picture of the window and end."), QStringLiteral("FILE"));
    const QCommandLineOption readAloudOption(QStringLiteral("read-aloud"),
                                             QStringLiteral("Read aloud from the page until CLIPS clips have played, and end."),
                                             QStringLiteral("CLIPS"));
    parser.addOptions({sizeOption, pageOption, snapshotOption, readAloudOption});
    parser.addPositionalArgument(QStringLiteral("BOOK"), QStringLiteral("The EPUB file."));
    parser.process(app);

    const QStringList books = parser.positionalArguments();
    if (books.size() != 1) {
        printError(QStringLiteral("give one EPUB file"));
        return 2;
    }
    const QFileInfo book(books.front());
    if (!book.isFile()) {
        printError(QStringLiteral("not a readable file: %1").arg(books.front()));
        return 2;
    }
    const QStringList sides = parser.value(sizeOption).split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&widthOk) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&heightOk) : 0;
    if (!widthOk || !heightOk || width < 200 || height < 200 || width > 8000 || height > 8000) {
        printError(QStringLiteral("--size takes WIDTHxHEIGHT, each from 200 to 8000"));
        return 2;
    }
    int page = 0;
    int readAloudClips = 0;
    if (!readCount(parser, pageOption, std::numeric_limits<int>::max(), QStringLiteral("--page takes a page number from 1"), page) ||
        !readCount(parser, readAloudOption, 10000, QStringLiteral("--read-aloud takes a number of clips from 1 to 10000"),
                   readAloudClips)) {
        return 2;
    }

    zEREZed::installControllerAnswers();
    // What is read aloud shows on the desktop, and its media keys drive the reader (MPRIS on
    // the session bus; without a bus the reader goes on without it). Made after the
    // application object, which the bus connection needs.
    zEREZed::setSharedNowPlayingCenter(std::make_shared<zEREZed::MPRISNowPlayingCenter>());
    // The reader's objects go before the application: presentations hand their last
    // completions to the event loop, which runs them here rather than while the
    // application object takes itself down.
    const auto session = [&]() -> int {
        std::shared_ptr<zEREZed::ePUBDecompressor> decompressor;
        try {
            decompressor = Platform::blockingWait(ComicEPUBSupport::ePUBFileDecompressor::make(
                CoreFileSystem::Path::fromFilePath(book.absoluteFilePath())));
        } catch (const std::exception& error) {
            printError(QStringLiteral("cannot open %1: %2").arg(book.fileName(), describe(error)));
            return 1;
        }
        auto configuration = std::make_shared<zEREZed::ReaderConfiguration>(QStringLiteral("zerezed-reader"), false);
        // The web engine lays a long chapter out in about a second, and in tens of seconds on a
        // busy machine; the reader's default wait of half a second gave such a page up and left
        // it blank. The wait only has to catch a page that never ends loading or never answers
        // (a book script that never yields): that page is given up, says so, and is loaded
        // again only when the reader comes back to it, never on its own.
        configuration->asyncRenderingTimeoutInterval = 30;
        configuration->asyncRenderingRetries = 0;
        // As a reading application: the page fills the window, and a click brings the bars.
        configuration->shouldHideNavigationOnTap = true;
        auto reader = zEREZed::EPUBReader::make(decompressor, configuration);
        auto listener = std::make_shared<HostListener>();
        reader->setDelegate(listener);
        auto container = zEREZed::ReaderContainer::make(reader, zEREZed::enginePageViewMaker());
        container->view(); // makes the reading surface
        // The pages' "Look Up" shows its definitions in a window of the desktop's dictionary.
        container->contentViewController()->setDictionaryPresenter(std::make_shared<zEREZed::DesktopDictionary>());

        QWidget window;
        window.setWindowTitle(book.fileName());
        window.resize(width, height);
        auto root = std::make_shared<HostRoot>();
        QWidget* rootView = root->view();
        rootView->setParent(&window);
        rootView->setGeometry(window.rect());
        Platform::UIApplication::shared().connectScene(&window);
        window.show();
        root->presentReader(container);

        if (!parser.isSet(snapshotOption) && readAloudClips == 0) {
            auto firstPage = std::make_shared<FirstPage>();
            const QString bookName = book.fileName();
            listener->ready = [container, page, firstPage, bookName] {
                auto show = [container, page, firstPage, bookName]() -> Platform::Async<void> {
                    const auto center = container->contentViewController();
                    if (center && page > 0) {
                        co_await center->changePageWith(page, false);
                    }
                    // A page whose file cannot be read never loads, and the reading surface
                    // keeps a blank window: the host looks for itself.
                    const int number = center ? center->currentPageNumber() : 1;
                    const auto resource = container->reader()->book()->spineResource(number - 1);
                    const bool picture = resource && resource->mediaType && zEREZed::isPicturePage(resource->mediaType->name());
                    const bool readable = resource && (picture || co_await zEREZed::ePUB::getHTMLContent(resource));
                    co_await Platform::MainActor::shared().enter();
                    if (!readable) {
                        firstPage->failed = true;
                        presentFirstPageFailure(container, firstPageMessage(bookName, resource, number));
                        co_return;
                    }
                    watchFirstPage(container, firstPage, bookName);
                };
                Platform::Task<void>::on(Platform::MainActor::shared(), show);
            };
            const int status = QApplication::exec();
            if (container->errorOnLoad()) {
                printError(QStringLiteral("cannot read %1").arg(bookName));
            }
            endAfterSpeech(*reader, status != 0 || container->errorOnLoad() || firstPage->failed ? 1 : 0);
        }

        const auto center = container->contentViewController();
        // A first page whose file cannot be read never shows: said at once, not after the wait.
        const auto firstPageUnreadable = [&] {
            const int number = center->currentPageNumber();
            const auto resource = reader->book()->spineResource(number - 1);
            if (resource && resource->mediaType && zEREZed::isPicturePage(resource->mediaType->name())) {
                return false;
            }
            if (resource && Platform::blockingWait(zEREZed::ePUB::getHTMLContent(resource))) {
                return false;
            }
            printError(firstPageMessage(book.fileName(), resource, number));
            return true;
        };
        if (waitFor([&] { return container->errorOnLoad() || reader->isReaderReady(); }, 30) && !container->errorOnLoad() &&
            firstPageUnreadable()) {
            return 1;
        }
        const bool opened = waitFor([&] { return container->errorOnLoad() || (reader->isReaderReady() && center->currentPageCell()); }, 30) ||
                            reader->isReaderReady();
        if (opened && !container->errorOnLoad() && !center->currentPageCell()) {
            printError(QStringLiteral("the first page of %1 did not load").arg(book.fileName()));
            return 1;
        }
        if (!opened || container->errorOnLoad()) {
            const auto alert = std::dynamic_pointer_cast<Platform::UIAlertController>(container->presentedViewController());
            printError(QStringLiteral("cannot read %1%2").arg(book.fileName(), alert ? QStringLiteral(": ") + alert->message() : QString()));
            // The picture shows what a person sees: the alert that says why.
            if (alert && waitFor([&] { return !alert->isBeingPresented(); }, 10)) {
                writePicture(window.grab().toImage(), parser.value(snapshotOption));
            }
            return 1;
        }
        int shown = page > 0 ? std::min(page, center->totalPages()) : center->currentPageNumber();
        if (shown != center->currentPageNumber()) {
            Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(),
                                                            [center, shown] { return center->changePageWith(shown, false); }));
        }
        const auto pageFailed = [&] {
            const auto cell = center->currentPageCell();
            return cell && cell->page()->status.value() == zEREZed::EPUBPageView::Status::failed;
        };
        if (!waitFor([&] { return pageLoaded(*center, shown) || pageFailed(); }, 90) || !pageLoaded(*center, shown)) {
            printError(QStringLiteral("page %1 of %2 did not load").arg(shown).arg(book.fileName()));
            return 1;
        }
        // The engine reports the page's length a little after the load; the indicator counts with it.
        waitFor([&] {
            const auto webView = center->currentPageCell()->page()->pageWebView();
            return webView && webView->contentSize().height() > 0;
        }, 10);
        if (readAloudClips > 0) {
            const int status = readPage(*container, readAloudClips);
            if (status != 0 || !parser.isSet(snapshotOption)) {
                endAfterSpeech(*reader, status);
            }
            // The reading may have turned the page: the picture is of the page it ended on,
            // once the turn is over and that page has loaded.
            waitFor([&] {
                return Platform::runningAnimationCount() == 0 && pageLoaded(*center, center->currentPageNumber());
            }, 30);
            shown = center->currentPageNumber();
        }
        if (!writePicture(windowPicture(window, *center), parser.value(snapshotOption))) {
            return 1;
        }
        std::printf("%s: page %d of %d\n", qPrintable(book.fileName()), shown, center->totalPages());
        if (readAloudClips > 0) {
            endAfterSpeech(*reader, 0);
        }
        closeReader(*reader);
        return 0;
    };
    const int status = session();
    finishWithTheApplication();
    return status;
}
