/*
 * Hosts the reading screen and opens the book in it. make links the container to its reader and
 * registers fonts and default preferences. viewDidLoad settles the scroll direction and bar
 * settings, embeds the centre screen in a navigation controller and starts openBook on the main
 * actor. openBook either loads the pages and tells the reader's delegate, or shows an alert that
 * closes the container.
 */
#include <zEREZed/Screens/ReaderContainer.h>

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/ModuleBundle.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/ViewControllerHelpers.h>
#include <zEREZed/Screens/ContentViewController.h>
#include <zEREZed/Screens/MediaClipPlayer.h>
#include <zEREZed/Screens/SystemSpeechSynthesizer.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UINavigationController.h>

#include <QDirIterator>
#include <QEvent>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace zEREZed {

namespace {

Q_LOGGING_CATEGORY(fontsLog, "zEREZed.Fonts")

// Every font file of the module's bundle becomes usable by name in the pages and views; the
// Debian fonts that stand for the reader's families come from the system, and one that is
// missing is said once, with its package, since its text then shows in a fallback font.
void registerBundleFonts() {
    // The static initialiser runs once per process, however many containers are made, so fonts are
    // not added twice and the warnings are not repeated.
    static const bool registered = [] {
        QDirIterator files(moduleBundle().bundlePath(), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (QFontDatabase::addApplicationFont(file) < 0) {
                qCWarning(fontsLog, "the font file %s could not be loaded", qPrintable(file));
            }
        }
        for (const QString& missing : missingReaderFontFamilies()) {
            for (const ReaderFontFamily& family : readerFontFamilies()) {
                if (family.debianFamily == missing) {
                    qCWarning(fontsLog, "the font \"%s\" (standing for \"%s\") is not installed; package %s",
                             qPrintable(missing), qPrintable(family.name), qPrintable(family.debianPackage));
                }
            }
        }
        return true;
    }();
    (void)registered;
}

// Keeps a view the size of the view it watches.
class ResizeFollower final : public QObject {
public:
    // The guarded pointer turns null when the followed view is destroyed, and resizes are then
    // ignored.
    explicit ResizeFollower(QWidget* follower) : m_follower(follower) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_follower) {
            m_follower->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_follower;
};

// Rethrows the stored exception to get its type back and turns it into a text for the alert. The
// pointer must not be null. Anything that is neither a platform error nor a standard exception
// gets the fixed sentence.
QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Platform::Error& platformError) {
        return platformError.toNSError().localizedDescription();
    } catch (const std::exception& standard) {
        return QString::fromLocal8Bit(standard.what());
    } catch (...) {
        return QStringLiteral("The book could not be opened.");
    }
}

} // namespace

// Creation takes two steps because the reader needs a shared pointer to the container, which does
// not exist while the constructor is running.
std::shared_ptr<ReaderContainer> ReaderContainer::make(std::shared_ptr<EPUBReader> reader,
                                                       PageCell::PageViewMaker pageViewMaker,
                                                       AudioPlayerMaker audioPlayerMaker) {
    std::shared_ptr<ReaderContainer> container(
        new ReaderContainer(std::move(reader), std::move(pageViewMaker), std::move(audioPlayerMaker)));
    // Linked before anything reads a preference: every read finds this reader's store through it.
    container->m_reader->setReaderContainer(container);
    container->initialization();
    return container;
}

ReaderContainer::ReaderContainer(std::shared_ptr<EPUBReader> reader, PageCell::PageViewMaker pageViewMaker,
                                 AudioPlayerMaker audioPlayerMaker)
    : m_reader(std::move(reader)), m_pageViewMaker(std::move(pageViewMaker)),
      m_audioPlayerMaker(std::move(audioPlayerMaker)) {
    // An empty maker is replaced here, so addAudioPlayer can call it without a check.
    if (!m_audioPlayerMaker) {
        m_audioPlayerMaker = [](const std::shared_ptr<EPUBReader>& reader) -> std::shared_ptr<ReaderAudioPlayer> {
            return AudioPlayer::make(reader, reader->book(), mediaClipPlayerFactory(), systemSpeechSynthesizerFactory());
        };
    }
}

ReaderContainer::~ReaderContainer() = default;

void ReaderContainer::initialization() {
    registerBundleFonts();
    m_reader->registerDefaults(ReaderUserDefaults::standardDefaults());
}

std::shared_ptr<ReaderContentViewController> ReaderContainer::centerViewController() const {
    return m_centerViewController;
}

// The container and the reader are given the same player. openBook calls this after the book has
// been read, since the default maker passes reader->book() on.
void ReaderContainer::addAudioPlayer() {
    m_audioPlayer = m_audioPlayerMaker(m_reader);
    m_reader->setReaderAudioPlayer(m_audioPlayer);
}

bool ReaderContainer::prefersStatusBarHidden() const {
    // Hiding takes both: the configuration must allow it and the current state must ask for it.
    return readerConfig()->shouldHideNavigationOnTap && shouldHideStatusBar;
}

Platform::UIStatusBarStyle ReaderContainer::preferredStatusBarStyle() const {
    return m_reader->nightMode() ? Platform::UIStatusBarStyle::lightContent : Platform::UIStatusBarStyle::default_;
}

void ReaderContainer::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto configuration = readerConfig();
    // A configuration set to horizontalWithVerticalContent loses the right to change direction, so
    // the stored preference below cannot override it.
    configuration->canChangeScrollDirection =
        configuration->canChangeScrollDirection &&
        configuration->scrollDirection != ScrollDirection::horizontalWithVerticalContent;
    if (configuration->canChangeScrollDirection) {
        // Outside 0…3 the stored value means vertical; defaultVertical keeps the configuration's own.
        const ScrollDirection stored =
            scrollDirection(m_reader->currentScrollDirection()).value_or(ScrollDirection::vertical);
        if (stored != ScrollDirection::defaultVertical) {
            configuration->scrollDirection = stored;
        }
    }
    if (configuration->hideBars) {
        // Switched on just for the set-up: the centre controller is created and its view loaded
        // with the flag set, and the navigation bar starts hidden. The flag is cleared again
        // further down.
        configuration->shouldHideNavigationOnTap = true;
    }
    const auto self = std::static_pointer_cast<ReaderContainer>(shared_from_this());
    m_centerViewController = std::make_shared<ContentViewController>(self);
    m_centerNavigationController = Platform::UINavigationController::withRoot(m_centerViewController);
    m_centerNavigationController->setNavigationBarHidden(configuration->shouldHideNavigationOnTap, false);

    QWidget* root = view();
    // Containment goes in this order: addChild, then the view placed under the root, then didMove.
    addChild(m_centerNavigationController);
    QWidget* embedded = m_centerNavigationController->view();
    embedded->setParent(root);
    embedded->setGeometry(root->rect());
    embedded->show();
    m_centerNavigationController->didMove(this);
    // The embedded screen follows the container's size.
    m_resizeFollower = std::make_unique<ResizeFollower>(embedded);
    root->installEventFilter(m_resizeFollower.get());

    if (configuration->hideBars) {
        // Must come after the centre view has been loaded above, which still had to find the flag
        // on.
        configuration->shouldHideNavigationOnTap = false;
        if (const auto outer = navigationController()) {
            outer->setNavigationBarHidden(true, false);
        }
        m_centerViewController->setPageIndicatorHeight(0);
    }
    // A task that has not started yet does not keep a closed container alive; it then finds the
    // pointer empty and does nothing.
    const std::weak_ptr<ReaderContainer> weak = self;
    auto open = [weak]() -> Platform::Async<void> {
        if (const auto container = weak.lock()) {
            co_await container->openBook();
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), open, Platform::TaskPriority::userInitiated);
}

// Reads the book and then starts a separate main actor task for the outcome, failure or success.
Platform::Async<void> ReaderContainer::openBook() {
    co_await Platform::MainActor::shared().enter();
    // This strong pointer keeps the container alive across the suspensions below.
    const auto self = std::static_pointer_cast<ReaderContainer>(shared_from_this());
    // co_await is not allowed inside a catch block, so the error is stored and dealt with after
    // it.
    std::exception_ptr failure;
    try {
        co_await m_reader->readEpub();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reading may resume on another thread, so the main actor is entered again before any screen
    // is touched.
    co_await Platform::MainActor::shared().enter();
    if (failure) {
        const QString message = describe(failure);
        auto failed = [self, message] {
            // The flag is set before the alert is presented, so that viewDidAppear can see it from
            // then on.
            self->m_errorOnLoad = true;
            self->presentLoadAlert(message);
        };
        Platform::Task<void>::on(Platform::MainActor::shared(), failed);
        co_return;
    }
    // The order matters to listeners: the reader is marked open, the audio player is added, the
    // pages are loaded, and after that the reader is marked ready and the delegate told.
    auto opened = [self]() -> Platform::Async<void> {
        co_await Platform::MainActor::shared().enter();
        const auto reader = self->m_reader;
        reader->setReaderOpen(true);
        const auto book = reader->book();
        // A player is made when the book has audio or speech is enabled; the book pointer is
        // checked because it may be null.
        if ((book && book->hasAudio()) || self->readerConfig()->enableTTS) {
            self->addAudioPlayer();
        }
        co_await self->m_centerViewController->reloadData();
        co_await Platform::MainActor::shared().enter();
        reader->setReaderReady(true);
        if (const auto listener = reader->delegate()) {
            listener->ePUBReaderDidFinishedLoading(*reader, reader->book());
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), opened);
}

// Shows why loading failed. The OK action closes the whole container and not just the alert, since
// there is no book to show.
void ReaderContainer::presentLoadAlert(const QString& message) {
    auto alert = std::make_shared<Platform::UIAlertController>(QStringLiteral("Error"), message,
                                                               Platform::UIAlertController::Style::alert);
    const std::weak_ptr<ReaderContainer> weak = std::static_pointer_cast<ReaderContainer>(shared_from_this());
    alert->addAction(Platform::UIAlertAction(QStringLiteral("OK"), Platform::UIAlertAction::Style::cancel,
                                             [weak](const Platform::UIAlertAction&) {
                                                 if (const auto container = weak.lock()) {
                                                     zEREZed::dismiss(*container);
                                                 }
                                             }));
    present(alert, true);
}

void ReaderContainer::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // If the container appears with a failed load behind it, it closes itself at once.
    if (m_errorOnLoad) {
        zEREZed::dismiss(*this);
    }
}

} // namespace zEREZed
