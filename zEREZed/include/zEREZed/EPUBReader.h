#pragma once

#include <zEREZed/DisplayEnums.h>
#include <zEREZed/Parser.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ReaderScreens.h>
#include <zEREZed/ReaderUserDefaults.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace zEREZed {

/// The web-view settings shared by all page views of a book (a plain value here; the page
/// view applies it when it makes a web view).
struct WebViewConfiguration {
    enum class DataDetectorTypes { none, links };
    enum class ContentMode { recommended, mobile, desktop };
    DataDetectorTypes dataDetectorTypes = DataDetectorTypes::links;
    bool ignoresViewportScaleLimits = true;
    ContentMode preferredContentMode = ContentMode::mobile;
};

/// Told about the reading of a book; both calls come on the main thread. Both are optional:
/// the defaults do nothing.
class EPUBReaderDelegate {
public:
    virtual ~EPUBReaderDelegate() = default;
    /// The book is open and its pages are loaded.
    virtual void ePUBReaderDidFinishedLoading(EPUBReader& reader, const ePUB::BookPtr& book);
    /// Last step of `close()`.
    virtual void ePUBReaderDidClose(EPUBReader& reader);
};

/// The one object through which the system works with an EPUB book: book operations on its
/// parser, the reading preferences and saved position, the shared web-view settings and
/// weak links to the screens that show the book.
///
/// Made with `make` and shared (`std::shared_ptr`); the reader screen holds it strongly, the
/// reader holds the screens, the audio player and the delegate weakly. Book operations run
/// on the pool and pass the parser's errors through unchanged. Preference accessors may be
/// called from any thread; their visible effects run later in tasks on the main actor.
class EPUBReader : public std::enable_shared_from_this<EPUBReader> {
public:
    using Configuration = ReaderConfiguration;
    using UserDefaults = ReaderUserDefaults;
    using ScrollDirection = zEREZed::ScrollDirection;
    using Font = ReaderFont;
    using FontSize = ReaderFontSize;
    using PageView = ReaderPageView;
    using ReaderContainer = ReaderContainerViewController;
    using ContentViewController = ReaderContentViewController;
    using AudioPlayer = ReaderAudioPlayer;

    /// Makes the parser for the book (its error is rethrown and no reader is made).
    static std::shared_ptr<EPUBReader> make(std::shared_ptr<ePUBDecompressor> decompressor,
                                            std::shared_ptr<Configuration> configuration,
                                            std::optional<QString> unzipPath = std::nullopt);
    static std::shared_ptr<EPUBReader> make(std::shared_ptr<ePUB::Parser> parser,
                                            std::shared_ptr<Configuration> configuration);

    const std::shared_ptr<ePUB::Parser>& parser() const { return m_parser; }
    const std::shared_ptr<Configuration>& configuration() const { return m_configuration; }
    /// The parser's book (empty until `loadMetadata()` or `readEpub()` has run).
    ePUB::BookPtr book() const { return m_parser->book(); }

    /// Made on first read, then kept.
    std::shared_ptr<WebViewConfiguration> sharedWebViewConfiguration();
    void setSharedWebViewConfiguration(std::shared_ptr<WebViewConfiguration> configuration);

    std::optional<QString> unzipPath() const;
    void setUnzipPath(std::optional<QString> path);
    std::shared_ptr<EPUBReaderDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<EPUBReaderDelegate>& delegate);
    std::shared_ptr<ReaderContainer> readerContainer() const;
    /// Set by the reader screen when it is made for this reader.
    void setReaderContainer(const std::shared_ptr<ReaderContainer>& container);
    std::shared_ptr<AudioPlayer> readerAudioPlayer() const;
    void setReaderAudioPlayer(const std::shared_ptr<AudioPlayer>& player);
    /// The container's paging view; null without container or before it is made.
    std::shared_ptr<ContentViewController> readerCenter() const;
    bool isReaderOpen() const { return m_isReaderOpen; }
    void setReaderOpen(bool open) { m_isReaderOpen = open; }
    bool isReaderReady() const { return m_isReaderReady; }
    void setReaderReady(bool ready) { m_isReaderReady = ready; }
    /// A right-to-left book ("rtl" exactly) shown with horizontal scrolling.
    bool needsRTLChange() const;

    Platform::Async<ePUB::BookPtr> readEpub();
    Platform::Async<void> loadMetadata();
    Platform::Async<Platform::Image> getCoverImage();
    Platform::Async<std::optional<Platform::Image>> getImage(ePUB::ResourcePtr resource);
    /// The resource's bytes through the decompressor, at its relative href as
    /// `Parser::archivedData` finds it (else at its href).
    /// A resource with neither, or whose path leaves the book, throws
    /// `ReaderError::errorInOpf`.
    Platform::Async<QByteArray> getData(ePUB::ResourcePtr resource);
    Platform::Async<QString> getTitle();
    Platform::Async<QString> getAuthorName();

    /// Saves the reading position, stops the audio, resets the menu index and tells the
    /// delegate. Main thread.
    void close();
    /// When open: saves the page number and the page's scroll offset in a main-actor task. The
    /// offset is how far into the page the view is along the reading direction: for a
    /// right-to-left book read sideways "pageOffsetX" counts from the page's right end, where
    /// its first column is (whole view widths, as left to right).
    void saveReaderState();
    /// The saved position of this book (under the book's name); absent without container or
    /// book name.
    std::optional<QVariantMap> savedPositionForCurrentBook() const;
    /// Stores (or, with absent, removes) the saved position; ignored without container or
    /// book name.
    void setSavedPositionForCurrentBook(const std::optional<QVariantMap>& position);
    /// Registers default preferences in the store of this reader.
    void registerDefaults(const QVariantMap& defaults);

    bool nightMode() const;
    void setNightMode(bool enabled);
    Font currentFont() const;
    void setCurrentFont(Font font);
    FontSize currentFontSize() const;
    void setCurrentFontSize(FontSize size);
    /// The stored integer as it is (no range check); 3 when absent.
    qint64 currentScrollDirection() const;
    void setCurrentScrollDirection(qint64 direction);
    MediaOverlayStyle currentMediaOverlayStyle() const;
    void setCurrentMediaOverlayStyle(MediaOverlayStyle style);
    qint64 currentMenuIndex() const;
    void setCurrentMenuIndex(qint64 index);
    qint64 currentAudioRate() const;
    void setCurrentAudioRate(qint64 rate);
    qint64 currentHighlightStyle() const;
    void setCurrentHighlightStyle(qint64 style);

    /// The name of the notification posted after a night-mode change has been applied.
    static inline const QString needRefreshPageMode = QStringLiteral("needRefreshPageMode");

private:
    EPUBReader(std::shared_ptr<ePUB::Parser> parser, std::shared_ptr<Configuration> configuration);

    /// A fresh store for one access: the identifier of the configuration of the reader held
    /// by the container, or none without container.
    UserDefaults store() const;
    std::optional<qint64> storedInteger(const QString& key) const;

    const std::shared_ptr<ePUB::Parser> m_parser;
    const std::shared_ptr<Configuration> m_configuration;

    mutable std::mutex m_mutex;
    std::shared_ptr<WebViewConfiguration> m_webViewConfiguration;
    std::optional<QString> m_unzipPath;
    std::weak_ptr<EPUBReaderDelegate> m_delegate;
    std::weak_ptr<ReaderContainer> m_readerContainer;
    std::weak_ptr<AudioPlayer> m_readerAudioPlayer;
    std::atomic<bool> m_isReaderOpen = false;
    std::atomic<bool> m_isReaderReady = false;
};

} // namespace zEREZed
