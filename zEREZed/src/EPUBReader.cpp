/*
 * Ties a book parser to the screen that shows the book, and keeps the reading position and
 * settings of the open book. Loading calls go to the parser as coroutines. Screen calls go through
 * the reader container, from which the centre controller, the open book and its configuration are
 * looked up afresh. The delegate, container and audio player are held weakly, so code that uses
 * them must cope with null. One mutex guards these links, the web view configuration and the unzip
 * path.
 */
#include <zEREZed/EPUBReader.h>

#include "BookPath.h"

#include <zEREZed/ReaderError.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

namespace zEREZed {

void EPUBReaderDelegate::ePUBReaderDidFinishedLoading(EPUBReader&, const ePUB::BookPtr&) {}
void EPUBReaderDelegate::ePUBReaderDidClose(EPUBReader&) {}

std::shared_ptr<EPUBReader> EPUBReader::make(std::shared_ptr<ePUBDecompressor> decompressor,
                                             std::shared_ptr<Configuration> configuration,
                                             std::optional<QString> unzipPath) {
    return make(ePUB::Parser::make(std::move(decompressor), std::move(unzipPath)), std::move(configuration));
}

std::shared_ptr<EPUBReader> EPUBReader::make(std::shared_ptr<ePUB::Parser> parser,
                                             std::shared_ptr<Configuration> configuration) {
    // The reader must be owned by a shared_ptr from the start: saveReaderState() and several
    // preference setters call shared_from_this().
    return std::shared_ptr<EPUBReader>(new EPUBReader(std::move(parser), std::move(configuration)));
}

EPUBReader::EPUBReader(std::shared_ptr<ePUB::Parser> parser, std::shared_ptr<Configuration> configuration)
    : m_parser(std::move(parser)), m_configuration(std::move(configuration)) {}

std::shared_ptr<WebViewConfiguration> EPUBReader::sharedWebViewConfiguration() {
    std::lock_guard lock(m_mutex);
    // Made on first use and under the lock, so two threads that ask at the same moment get the
    // same object.
    if (!m_webViewConfiguration) {
        m_webViewConfiguration = std::make_shared<WebViewConfiguration>();
    }
    return m_webViewConfiguration;
}

void EPUBReader::setSharedWebViewConfiguration(std::shared_ptr<WebViewConfiguration> configuration) {
    std::lock_guard lock(m_mutex);
    m_webViewConfiguration = std::move(configuration);
}

std::optional<QString> EPUBReader::unzipPath() const {
    std::lock_guard lock(m_mutex);
    return m_unzipPath;
}

void EPUBReader::setUnzipPath(std::optional<QString> path) {
    std::lock_guard lock(m_mutex);
    m_unzipPath = std::move(path);
}

std::shared_ptr<EPUBReaderDelegate> EPUBReader::delegate() const {
    std::lock_guard lock(m_mutex);
    // lock() hands out an owning pointer, which keeps the delegate alive while the caller uses it;
    // it is null once the delegate is gone.
    return m_delegate.lock();
}

void EPUBReader::setDelegate(const std::shared_ptr<EPUBReaderDelegate>& delegate) {
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

std::shared_ptr<EPUBReader::ReaderContainer> EPUBReader::readerContainer() const {
    std::lock_guard lock(m_mutex);
    return m_readerContainer.lock();
}

void EPUBReader::setReaderContainer(const std::shared_ptr<ReaderContainer>& container) {
    std::lock_guard lock(m_mutex);
    m_readerContainer = container;
}

std::shared_ptr<EPUBReader::AudioPlayer> EPUBReader::readerAudioPlayer() const {
    std::lock_guard lock(m_mutex);
    return m_readerAudioPlayer.lock();
}

void EPUBReader::setReaderAudioPlayer(const std::shared_ptr<AudioPlayer>& player) {
    std::lock_guard lock(m_mutex);
    m_readerAudioPlayer = player;
}

std::shared_ptr<EPUBReader::ContentViewController> EPUBReader::readerCenter() const {
    const auto container = readerContainer();
    // readerContainer() has released the mutex by now, so the container is called without it being
    // held.
    return container ? container->centerViewController() : nullptr;
}

bool EPUBReader::needsRTLChange() const {
    const auto container = readerContainer();
    const auto reader = container ? container->reader() : nullptr;
    if (!reader) {
        return false;
    }
    // Both conditions must hold: an "rtl" book that scrolls vertically gives false, and so does a
    // left-to-right book that scrolls horizontally.
    return reader->book()->spine.pageProgressionDirection == QStringLiteral("rtl") &&
           reader->configuration()->scrollDirection == ScrollDirection::horizontal;
}

Platform::Async<ePUB::BookPtr> EPUBReader::readEpub() {
    // The local copy lives in the coroutine frame, so the parser stays alive across the suspension
    // even if this reader is destroyed meanwhile. The other loading methods do the same.
    auto parser = m_parser;
    ePUB::BookPtr book = co_await parser->readBook();
    // Nothing to show would leave the reader a blank window: the reader says why instead.
    if (book->spine.spineReferences.isEmpty()) {
        // Thrown after parsing has succeeded, so a caller that gets a book back can rely on at
        // least one spine entry.
        throw Platform::NSErrorException(Platform::NSError(
            QStringLiteral("NSCocoaErrorDomain"), 259,
            {{Platform::NSLocalizedDescriptionKey,
              QStringLiteral("The book has no page to show: its reading order names no file of the book.")}}));
    }
    co_return book;
}

Platform::Async<void> EPUBReader::loadMetadata() {
    auto parser = m_parser;
    co_await parser->loadMetadata();
}

Platform::Async<Platform::Image> EPUBReader::getCoverImage() {
    auto parser = m_parser;
    co_return co_await parser->getCoverImage();
}

Platform::Async<std::optional<Platform::Image>> EPUBReader::getImage(ePUB::ResourcePtr resource) {
    auto parser = m_parser;
    co_return co_await parser->getImage(std::move(resource));
}

// Reads the bytes of one resource by one of two routes: through the parser when the resource has a
// relativeHref, otherwise through the decompressor with the plain href.
Platform::Async<QByteArray> EPUBReader::getData(ePUB::ResourcePtr resource) {
    auto parser = m_parser;
    co_await parser->loadMetadata();
    const std::optional<QString> path = resource->relativeHref ? resource->relativeHref : resource->href;
    const auto inBook = path ? detail::bookRelativePath(*path) : std::nullopt;
    // A resource without either path and one whose path bookRelativePath() turns down end in the
    // same error, before anything is read.
    if (!inBook) {
        throw ReaderError::errorInOpf();
    }
    if (resource->relativeHref) {
        co_return co_await parser->archivedData(resource);
    }
    co_return co_await parser->decompressor()->dataFile(*path);
}

Platform::Async<QString> EPUBReader::getTitle() {
    auto parser = m_parser;
    co_return co_await parser->getTitle();
}

Platform::Async<QString> EPUBReader::getAuthorName() {
    auto parser = m_parser;
    co_return co_await parser->getAuthorName();
}

void EPUBReader::close() {
    // Has to come before the flags are cleared: saveReaderState() returns at once when
    // m_isReaderOpen is false, and the position would be lost.
    saveReaderState();
    m_isReaderOpen = false;
    m_isReaderReady = false;
    if (const auto player = readerAudioPlayer()) {
        player->stop(true);
    }
    store().set(0, PreferenceKey::currentTOCMenu);
    // The delegate hears of it last, when the flags are down and the player has been told to stop.
    // The position may still be waiting for its main-actor task.
    if (const auto listener = delegate()) {
        listener->ePUBReaderDidClose(*this);
    }
}

void EPUBReader::saveReaderState() {
    if (!m_isReaderOpen) {
        return;
    }
    // The task owns a reference to the reader, so the reader lives until the position is written,
    // even if the caller lets go of it right after close().
    auto self = shared_from_this();
    Platform::Task<void>::on(Platform::MainActor::shared(), [self] {
        const auto center = self->readerCenter();
        const auto page = center ? center->currentPage() : nullptr;
        const auto pageView = page ? page->pageView() : nullptr;
        const auto webView = pageView ? pageView->webView() : nullptr;
        // Any missing link from the centre to the web view ends here, and the position stored
        // earlier stays as it was.
        if (!webView) {
            return;
        }
        const QPointF offset = webView->contentOffset();
        self->setSavedPositionForCurrentBook(QVariantMap{
            {QStringLiteral("pageNumber"), center->currentPageNumber()},
            {QStringLiteral("pageOffsetX"), offset.x()},
            {QStringLiteral("pageOffsetY"), offset.y()},
        });
    });
}

namespace {

// The book's name is the key its position is stored under. No container, no reader and a book
// without a name all give nullopt.
std::optional<QString> bookNameOf(const std::shared_ptr<ReaderContainerViewController>& container) {
    const auto reader = container ? container->reader() : nullptr;
    return reader ? reader->book()->name : std::nullopt;
}

} // namespace

std::optional<QVariantMap> EPUBReader::savedPositionForCurrentBook() const {
    const auto name = bookNameOf(readerContainer());
    if (!name) {
        return std::nullopt;
    }
    const QVariant value = store().value(*name);
    // Positions are stored as maps, so anything else found under the book's name counts as no
    // position.
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

void EPUBReader::setSavedPositionForCurrentBook(const std::optional<QVariantMap>& position) {
    const auto name = bookNameOf(readerContainer());
    if (!name) {
        return;
    }
    // An absent position is passed on as an invalid QVariant under the same key.
    store().set(position ? QVariant(*position) : QVariant(), *name);
}

void EPUBReader::registerDefaults(const QVariantMap& defaults) {
    store().registerDefaults(defaults);
}

// Built anew for each call, because the identifier comes from the reader that is open at that
// moment. The same key may therefore be looked up in a different store before and after a reader
// is attached.
EPUBReader::UserDefaults EPUBReader::store() const {
    const auto container = readerContainer();
    const auto reader = container ? container->reader() : nullptr;
    return UserDefaults(reader ? reader->configuration()->identifier : std::nullopt);
}

} // namespace zEREZed
