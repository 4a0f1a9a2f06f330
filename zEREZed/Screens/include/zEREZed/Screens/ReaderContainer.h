#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderScreens.h>
#include <zEREZed/Screens/PageCell.h>

#include <Platform/UI/UIViewController.h>

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class UINavigationController;
}

namespace zEREZed {

class ContentViewController;

/// The root of the reader screen (`EPUBReader.ReaderContainerViewController`): links itself
/// to its reader before any preference is read, registers the preference defaults, settles
/// the reading direction and the bars, embeds the reading surface in a navigation
/// controller, opens the book in a task, makes the audio player when the book can be read
/// aloud, loads the pages and tells the reader's delegate. A book that cannot be opened
/// shows an alert, after which the screen goes. Made with `make`; main thread.
class ReaderContainer final : public Platform::UIViewController, public ReaderContainerViewController {
public:
    /// Makes the player of a book that can be played or read aloud.
    using AudioPlayerMaker = std::function<std::shared_ptr<ReaderAudioPlayer>(const std::shared_ptr<EPUBReader>&)>;

    /// `init(reader:)`. `pageViewMaker` makes the page view of each page cell (the web
    /// engine in the program, a fake in tests); `audioPlayerMaker` the player, none: no player.
    static std::shared_ptr<ReaderContainer> make(std::shared_ptr<EPUBReader> reader,
                                                 PageCell::PageViewMaker pageViewMaker,
                                                 AudioPlayerMaker audioPlayerMaker = {});
    ~ReaderContainer() override;

    bool shouldHideStatusBar = true;
    std::optional<QString> unzipPath;

    std::shared_ptr<EPUBReader> reader() const override { return m_reader; }
    std::shared_ptr<ReaderContentViewController> centerViewController() const override;
    const std::shared_ptr<ContentViewController>& contentViewController() const { return m_centerViewController; }
    const std::shared_ptr<Platform::UINavigationController>& centerNavigationController() const {
        return m_centerNavigationController;
    }
    const std::shared_ptr<ReaderAudioPlayer>& audioPlayer() const { return m_audioPlayer; }
    ePUB::BookPtr book() const { return m_reader->book(); }
    const std::shared_ptr<ReaderConfiguration>& readerConfig() const { return m_reader->configuration(); }
    const PageCell::PageViewMaker& pageViewMaker() const { return m_pageViewMaker; }
    /// Set when opening the book failed; never reset.
    bool errorOnLoad() const { return m_errorOnLoad; }

    void addAudioPlayer();

    bool prefersStatusBarHidden() const;
    Platform::UIStatusBarStyle preferredStatusBarStyle() const override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    ReaderContainer(std::shared_ptr<EPUBReader> reader, PageCell::PageViewMaker pageViewMaker,
                    AudioPlayerMaker audioPlayerMaker);
    void initialization();
    Platform::Async<void> openBook();
    void presentLoadAlert(const QString& message);

    std::shared_ptr<Platform::UINavigationController> m_centerNavigationController;
    std::shared_ptr<ContentViewController> m_centerViewController;
    std::shared_ptr<ReaderAudioPlayer> m_audioPlayer;
    std::shared_ptr<EPUBReader> m_reader;
    bool m_errorOnLoad = false;
    PageCell::PageViewMaker m_pageViewMaker;
    AudioPlayerMaker m_audioPlayerMaker;
    std::unique_ptr<QObject> m_resizeFollower;
};

} // namespace zEREZed
