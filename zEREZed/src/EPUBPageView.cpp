#include <zEREZed/EPUBPageView.h>

#include <zEREZed/EPUBResource.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/PageHTML.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ScriptReplies.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace zEREZed {

namespace {

// The place of the first spine item whose href is `href`; the spine's length when none is.
int spinePosition(const ePUB::Book& book, const QString& href) {
    const auto& spine = book.spine.spineReferences;
    for (int index = 0; index < spine.size(); ++index) {
        if (spine[index].resource && spine[index].resource->href == href) {
            return index;
        }
    }
    return static_cast<int>(spine.size());
}

} // namespace

Platform::Async<std::optional<QString>> js(PageWebView& webView, QString script) {
    co_return textReply(co_await webView.evaluate(std::move(script)));
}

std::shared_ptr<EPUBPageView> EPUBPageView::make(WebViewFactory factory) {
    std::shared_ptr<EPUBPageView> page(new EPUBPageView(std::move(factory)));
    page->m_refreshObservation = Platform::NotificationCenter::defaultCenter().addObserver(
        EPUBReader::needRefreshPageMode, [weak = std::weak_ptr<EPUBPageView>(page)](const QString&, const QVariant&) {
            if (const auto self = weak.lock()) {
                self->refreshPageMode();
            }
        });
    return page;
}

std::optional<QSizeF> EPUBPageView::originalResolution() const {
    const auto book = m_reader ? m_reader->book() : nullptr;
    return book ? book->originalResolution() : std::nullopt;
}

void EPUBPageView::replaceWebView(std::shared_ptr<PageWebView> webView) {
    if (const auto old = m_webView.lock()) {
        // Its page ends with it: a task may hold the web view on (a script its page, held by
        // its own, never answers), and its render process would spin for as long.
        old->stopLoading();
        old->endPage();
        old->removeFromSuperview();
    }
    m_subview = webView;
    m_webView = webView;
}

QString EPUBPageView::pageDocument(const QString& text, const EPUBReader& reader, const PageWebView& webView) {
    const auto& configuration = *reader.configuration();
    PageHTMLInputs inputs;
    for (const QString& path : configuration.cssFilePaths) {
        inputs.cssFilePaths << webView.urlForFile(path);
    }
    for (const QString& path : configuration.jsFilePaths) {
        inputs.jsFilePaths << webView.urlForFile(path);
    }
    inputs.mediaOverlayColor = reader.configuration()->mediaOverlayColor().value_or(configuration.tintColor);
    inputs.font = reader.currentFont();
    inputs.mediaOverlayStyle = reader.currentMediaOverlayStyle();
    inputs.nightMode = reader.nightMode();
    inputs.fontSize = reader.currentFontSize();
    QString document = zEREZed::pageDocument(text, inputs);
    if (const auto delegate = m_delegate.lock()) {
        if (auto replaced = delegate->htmlContentForPage(*this, document)) {
            document = *replaced;
        }
    }
    // The kept highlights are put back by the page script once the page has loaded
    // (`restoreHighlights`), where the marks can be found again by the page's own text.
    return document;
}

Platform::Async<void> EPUBPageView::restoreHighlights(const EPUBReader& reader) {
    const auto name = reader.book() ? reader.book()->name : std::nullopt;
    if (!name || !m_pageNumber || !m_webView.lock()) {
        co_return;
    }
    const auto highlights =
        Highlight::allByBookId(*reader.configuration(), Highlight::bookIdForName(*name), *m_pageNumber);
    if (!highlights.isEmpty()) {
        co_await runIgnoringErrors(PageScripts::restoreHighlights(highlights));
    }
}

Platform::Async<void> EPUBPageView::setup(ePUB::ResourcePtr resource, int pageNumber, std::shared_ptr<EPUBReader> reader) {
    co_await attempt(std::move(resource), pageNumber, std::move(reader), 0);
}

Platform::Async<void> EPUBPageView::attempt(ePUB::ResourcePtr resource, int pageNumber,
                                            std::shared_ptr<EPUBReader> reader, int retries) {
    co_await Platform::MainActor::shared().enter();
    const auto self = shared_from_this(); // alive until the attempt ends
    m_resource = resource;
    m_pageNumber = pageNumber;
    m_reader = reader;
    const auto configuration = reader->configuration();
    replaceWebView(nullptr);
    m_readyToReadAloud = false;
    const std::shared_ptr<PageWebView> webView = m_factory(reader);
    replaceWebView(webView);
    webView->setReader(reader);
    webView->setReaderDelegate(self);
    webView->attach(self);
    status = Status::loading;
    if (!m_hasColorView) {
        // Made once; later attempts and setups leave it with the first web view.
        webView->addColorView(configuration->nightModeBackground);
        m_colorViewHost = webView;
        m_hasColorView = true;
    }
    webView->setupScrollDirection();

    const QString path = resource->fullHref.value_or(QString());
    std::optional<QString> text;
    QString documentPath = path;
    if (resource->mediaType && isPicturePage(resource->mediaType->name())) {
        // A picture in the spine is a page of its own (a comic or a photo book): the page
        // shows it; its bytes are no document text.
        text = picturePageText(QFileInfo(path).fileName());
        documentPath = picturePagePath(path);
    } else {
        text = co_await ePUB::getHTMLContent(resource);
        if (text && resource->mediaType && isSVGPage(resource->mediaType->name())) {
            // An SVG document has no head for the page scripts and styles: it is shown in a
            // page that has one, where its elements are found, marked and read as a page's.
            text = svgPageText(*text);
        }
    }
    co_await Platform::MainActor::shared().enter();
    if (!text) {
        status = Status::failed;
        throw PageViewError::cannotLoadHTML(path);
    }
    const QString document = pageDocument(*text, *reader, *webView);
    const auto wait = DelegatedTask<void>::make();
    dropRenderWait();
    m_renderWait = wait;
    webView->setAlpha(0);
    webView->loadHTMLString(document, documentPath);
    try {
        co_await wait->taskCompletion(configuration->asyncRenderingTimeoutInterval);
    } catch (...) {
        // How the wait ended does not matter: the status tells.
    }
    co_await Platform::MainActor::shared().enter();
    if (m_renderWait != wait) {
        // A newer setup, a clear or a stop took the page over: the status and the web view
        // are theirs now, and a retry here would load this attempt's resource over theirs.
        co_return;
    }

    if (status.value() == Status::loaded) {
        webView->setAlpha(1);
        co_return;
    }
    // Its page may never yield: it ends here, with what waits on it, rather than spin on
    // beside the next attempt.
    giveUpWebView(webView);
    if (configuration->asyncRenderingRetries > retries) {
        co_await attempt(resource, pageNumber, reader, retries + 1);
        co_return;
    }
    status = Status::failed;
}

void EPUBPageView::giveUpWebView(const std::shared_ptr<PageWebView>& webView) {
    webView->stopLoading();
    webView->endPage();
    webView->removeFromSuperview();
    if (m_subview == webView) {
        m_subview.reset();
    }
    if (m_webView.lock() == webView) {
        m_webView.reset();
    }
}

void EPUBPageView::webViewStoppedAnswering(std::shared_ptr<PageWebView> webView) {
    if (!webView) {
        return;
    }
    if (webView != m_subview) {
        webView->endPage(); // no longer kept, yet still held by some task
        return;
    }
    const bool loading = status.value() == Status::loading;
    status = Status::failed;
    if (loading && m_renderWait) {
        // The attempt under way gives it up and ends.
        m_renderWait->fail(PageViewError::renderDifFail());
        return;
    }
    giveUpWebView(webView);
}

bool EPUBPageView::isShownPage(const EPUBReader& reader) const {
    const auto center = reader.readerCenter();
    const auto cell = center ? center->currentPage() : nullptr;
    return cell && cell->pageView().get() == static_cast<const ReaderPageView*>(this);
}

void EPUBPageView::webViewDidFinish(std::shared_ptr<PageWebView> webView) {
    auto handle = [self = shared_from_this(), webView]() { return self->handleFinishedLoad(webView); };
    Platform::Task<void>::on(Platform::MainActor::shared(), handle);
}

Platform::Async<void> EPUBPageView::handleFinishedLoad(std::shared_ptr<PageWebView> webView) {
    co_await Platform::MainActor::shared().enter();
    // Only the web view the page shows: the one of an attempt given up, still alive through
    // this very call, shows nothing.
    if (!webView || webView != m_subview) {
        co_return;
    }
    const auto reader = m_reader;
    if (!reader || !webView->isReaderWebView()) {
        status = Status::failed;
        if (m_renderWait) {
            m_renderWait->fail(PageViewError::renderDifFail());
        }
        co_return;
    }
    const auto configuration = reader->configuration();
    if (const auto delegate = m_delegate.lock()) {
        delegate->pageWillLoad(*this);
    }
    for (const auto& listener : configuration->classBasedOnClickListeners) {
        if (m_webView.lock()) {
            co_await runIgnoringErrors(PageScripts::addClickListener(listener));
        }
    }
    co_await restoreHighlights(*reader);
    if (m_webView.lock()) {
        refreshPageMode();
    }
    if (configuration->enableTTS && reader->book()->smils->smils.isEmpty()) {
        co_await runIgnoringErrors(PageScripts::wrapSentences());
        m_readyToReadAloud = true;
        // Only the page shown goes on reading: the load of a neighbour, or a reload of the page
        // just left, would have the player read, restart or turn the page shown.
        if (const auto player = reader->readerAudioPlayer(); player && player->playing() && isShownPage(*reader)) {
            // In a task of its own: the reading (script calls, perhaps a page turn) is no part
            // of this load, whose render wait would otherwise run out and reload the page.
            Platform::Task<void>::on(Platform::MainActor::shared(), [player] { return player->readCurrentSentence(); });
        }
    }
    // A page that loads while its recording is read (turned to by the reading, or loaded
    // again) shows the clip being read.
    if (const auto player = reader->readerAudioPlayer(); player && m_resource && m_resource->href) {
        if (const std::optional<QString> fragment = player->fragmentReadOn(*m_resource->href)) {
            co_await audioMarkID(*fragment);
        }
    }
    // A page entered backwards shows its end. A right-to-left book's pages and chapters are
    // measured from their start as a left-to-right book's are (the web view counts from a
    // chapter's right end, the chapters' mirrored view from the first one), so going back is
    // the same direction in both.
    if (const auto center = reader->readerCenter()) {
        const ScrollDirection direction = configuration->scrollDirection;
        const bool vertical = direction == ScrollDirection::vertical || direction == ScrollDirection::defaultVertical;
        const ScrollScrubberDirection backward = vertical ? ScrollScrubberDirection::down : ScrollScrubberDirection::right;
        if (center->pageScrollDirection() == backward && center->isScrolling() &&
            direction != ScrollDirection::horizontalWithVerticalContent) {
            scrollPageToBottom();
        }
    }
    if (webView != m_subview) {
        co_return; // given up while its scripts ran
    }
    const double fade = configuration->onLoadFadeInAnimationDuration;
    if (fade == 0) {
        webView->setAlpha(1);
        webView->setIsColors(false);
        status = Status::loaded;
        if (m_renderWait) {
            m_renderWait->complete();
        }
    } else {
        auto faded = [self = shared_from_this(), webView, fade]() -> Platform::Async<void> {
            try {
                co_await webView->fadeIn(fade);
            } catch (...) {
                // A stopped animation completes the page all the same.
            }
            co_await Platform::MainActor::shared().enter();
            webView->setIsColors(false);
            if (webView != self->m_subview) {
                co_return; // replaced or given up during the fade
            }
            self->status = Status::loaded;
            if (self->m_renderWait) {
                self->m_renderWait->complete();
            }
        };
        Platform::Task<void>::on(Platform::MainActor::shared(), faded);
    }
    if (const auto delegate = m_delegate.lock()) {
        delegate->pageDidLoad(*this);
    }
}

Platform::Async<void> EPUBPageView::runIgnoringErrors(QString script) {
    if (const auto webView = m_webView.lock()) {
        try {
            co_await webView->evaluate(std::move(script));
        } catch (...) {
            // The page's failures here change nothing for the page view.
        }
    }
}

Platform::Async<std::optional<QString>> EPUBPageView::replyOrNone(QString script) {
    co_await Platform::MainActor::shared().enter();
    const auto webView = m_webView.lock();
    if (!webView) {
        co_return std::nullopt;
    }
    try {
        co_return co_await js(*webView, std::move(script));
    } catch (...) {
        co_return std::nullopt; // a script error counts as no reply
    }
}

Platform::Async<std::optional<QString>> EPUBPageView::performJavaScript(QString script) {
    co_await Platform::MainActor::shared().enter();
    const auto webView = m_webView.lock();
    if (!webView) {
        co_return std::nullopt;
    }
    co_return co_await js(*webView, std::move(script));
}

Platform::Async<void> EPUBPageView::runJavascript(QString script) {
    co_await performJavaScript(std::move(script));
}

Platform::Async<double> EPUBPageView::getAnchorOffset(QString anchorId) {
    co_await Platform::MainActor::shared().enter();
    const auto reader = m_reader;
    if (!reader) {
        co_return 0.0;
    }
    co_return leadingNumber(co_await replyOrNone(PageScripts::anchorOffset(anchorId, reader->configuration()->scrollDirection)));
}

Platform::Async<void> EPUBPageView::audioMarkID(QString fragmentId) {
    co_await Platform::MainActor::shared().enter();
    if (const auto reader = m_reader) {
        co_await runIgnoringErrors(PageScripts::audioMark(playbackActiveClass(reader->book()->metadata), fragmentId));
    }
}

Platform::Async<std::optional<QString>> EPUBPageView::getSentenceWith(QString playbackActiveClass) {
    return replyOrNone(PageScripts::sentence(playbackActiveClass));
}

Platform::Async<std::optional<qint64>> EPUBPageView::getReadingTime() {
    co_return integerReply(co_await replyOrNone(PageScripts::readingTime()));
}

Platform::Async<void> EPUBPageView::setMediaOverlayStyle(QString className) {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::mediaOverlayStyle(className));
}

Platform::Async<std::optional<QString>> EPUBPageView::removeHighlightById(QString highlightId) {
    return replyOrNone(PageScripts::removeHighlightById(highlightId));
}

Platform::Async<void> EPUBPageView::playAudio() {
    co_await Platform::MainActor::shared().enter();
    // The page starts at an element its media overlay reads: it is told which those are.
    QStringList fragments;
    const auto reader = m_reader;
    const auto book = reader ? reader->book() : nullptr;
    if (const auto smil = book && m_resource ? book->smilFileForResource(m_resource) : std::nullopt) {
        fragments = smil->fragmentsOn(*m_resource);
    }
    co_await runIgnoringErrors(PageScripts::playAudio(fragments));
}

Platform::Async<void> EPUBPageView::removeThisHighlight() {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::removeThisHighlight());
}

Platform::Async<void> EPUBPageView::resetCurrentSentenceIndex() {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::resetCurrentSentenceIndex());
}

Platform::Async<std::optional<QString>> EPUBPageView::getBodyText() { return replyOrNone(PageScripts::bodyText()); }

void EPUBPageView::scrollPageToOffset(double offset, bool animated) {
    const auto webView = m_webView.lock();
    if (!m_reader || !webView) {
        return;
    }
    const bool horizontal = m_reader->configuration()->scrollDirection == ScrollDirection::horizontal;
    webView->setContentOffset(horizontal ? QPointF(offset, 0) : QPointF(0, offset), animated);
}

void EPUBPageView::scrollPageToBottom() {
    const auto webView = m_webView.lock();
    if (!m_reader || !webView) {
        return;
    }
    const ScrollDirection direction = m_reader->configuration()->scrollDirection;
    const QSizeF content = webView->contentSize();
    const QSizeF bounds = webView->boundsSize();
    const bool vertical = direction == ScrollDirection::vertical || direction == ScrollDirection::defaultVertical;
    const QPointF end = vertical ? QPointF(0, content.height() - bounds.height())
                                 : QPointF(content.width() - bounds.width(), 0);
    // Only x is looked at in horizontal scrolling, y in every other direction.
    const double looked = direction == ScrollDirection::horizontal ? end.x() : end.y();
    if (looked < 0) {
        return;
    }
    auto scroll = [weak = std::weak_ptr<PageWebView>(webView), end]() {
        if (const auto view = weak.lock()) {
            view->setContentOffset(end, false);
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), scroll);
}

void EPUBPageView::handleAnchor(QString anchorId, bool avoidBeginningAnchors, bool animated) {
    if (!m_reader) {
        return;
    }
    auto scroll = [self = shared_from_this(), anchorId, avoidBeginningAnchors, animated]() -> Platform::Async<void> {
        if (anchorId.isEmpty()) {
            co_return;
        }
        const double offset = co_await self->getAnchorOffset(anchorId);
        const auto reader = self->m_reader;
        const auto webView = self->m_webView.lock();
        if (!reader || !webView) {
            co_return;
        }
        const ScrollDirection direction = reader->configuration()->scrollDirection;
        const bool vertical = direction == ScrollDirection::vertical || direction == ScrollDirection::defaultVertical;
        if (vertical && avoidBeginningAnchors && offset < 0.5 * webView->boundsSize().height()) {
            co_return;
        }
        self->scrollPageToOffset(offset, animated);
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), scroll);
}

Platform::Async<bool> EPUBPageView::showAnchor(QString anchorId, bool avoidBeginningAnchors) {
    co_await Platform::MainActor::shared().enter();
    const auto reader = m_reader;
    if (!reader || anchorId.isEmpty()) {
        co_return false;
    }
    const ScrollDirection direction = reader->configuration()->scrollDirection;
    const bool vertical = direction == ScrollDirection::vertical || direction == ScrollDirection::defaultVertical;
    const std::optional<QString> shown =
        co_await replyOrNone(PageScripts::showAnchor(anchorId, vertical && avoidBeginningAnchors));
    co_return shown == QStringLiteral("true");
}

NavigationInput EPUBPageView::navigationInput(const QUrl& url, bool userActivated, bool isPageDocumentLoad,
                                              const QString& bookScheme) const {
    NavigationInput input;
    input.url = url;
    input.userActivated = userActivated;
    input.isPageDocumentLoad = isPageDocumentLoad;
    input.bookScheme = bookScheme;
    input.hasReader = m_reader != nullptr;
    input.pageNumber = m_pageNumber;
    if (!m_reader) {
        return input;
    }
    const auto book = m_reader->book();
    if (book->opfResource) {
        input.opfHref = book->opfResource->href;
    }
    input.bookName = book->name;
    if (const auto center = m_reader->readerCenter()) {
        input.hasContentViewController = true;
        for (const auto& reference : book->spine.spineReferences) {
            input.spineHrefs.append(reference.resource ? reference.resource->href : std::nullopt);
        }
    }
    for (const auto& listener : m_reader->configuration()->classBasedOnClickListeners) {
        input.listenerSchemes.append(listener.schemeName);
    }
    return input;
}

void EPUBPageView::performNavigation(const NavigationDecision& decision) {
    if (decision.logsEmail) {
        std::fputs("Email\n", stdout);
        std::fflush(stdout);
    }
    if (decision.hidesBarsOnTap) {
        m_shouldShowBar = false; // until a tap comes once the menu has gone
    }
    const auto reader = m_reader;
    if (!reader) {
        return;
    }
    switch (decision.action) {
    case NavigationDecision::Action::scrollToAnchor:
        handleAnchor(decision.text, false, true);
        break;
    case NavigationDecision::Action::changePage:
        if (const auto center = reader->readerCenter(); center && decision.fragment.isEmpty()) {
            Platform::Task<void>::on(Platform::MainActor::shared(),
                                     [center, href = decision.text] { return center->changePageWith(href, true); });
        } else if (center) {
            const int page = spinePosition(*reader->book(), decision.text) + 1;
            Platform::Task<void>::on(Platform::MainActor::shared(), [center, page, fragment = decision.fragment] {
                return center->changePageWithFragment(page, fragment, true);
            });
        }
        break;
    case NavigationDecision::Action::playAudio:
        if (const auto player = reader->readerAudioPlayer()) {
            // The page read is this one, which need not be a chapter the contents name.
            const auto center = reader->readerCenter();
            const QString chapter = m_resource && m_resource->href ? *m_resource->href
                                    : center ? center->currentChapterHref().value_or(QString())
                                             : QString();
            player->playAudio(chapter, decision.text);
        }
        break;
    case NavigationDecision::Action::clickListeners: {
        const auto& listeners = reader->configuration()->classBasedOnClickListeners;
        for (const auto& hit : decision.hits) {
            if (hit.listener < listeners.size() && listeners.at(hit.listener).onClickAction) {
                Platform::Task<void>::on(Platform::MainActor::shared(),
                                         [action = listeners.at(hit.listener).onClickAction, hit] {
                                             action(hit.content, hit.point);
                                         });
            }
        }
        break;
    }
    case NavigationDecision::Action::openInSystem:
        if (m_systemOpener) {
            Platform::Task<void>::on(Platform::MainActor::shared(),
                                     [opener = m_systemOpener, url = decision.url] { opener(url); });
        }
        break;
    case NavigationDecision::Action::showMenu:
        if (const auto webView = m_webView.lock()) {
            webView->setMenuVisible(true, true, decision.rect);
        }
        m_menuIsVisible = true;
        break;
    case NavigationDecision::Action::none:
        break;
    }
}

Platform::Async<void> EPUBPageView::clear() {
    co_await Platform::MainActor::shared().enter();
    status = Status::idle;
    m_readyToReadAloud = false;
    m_pageNumber.reset();
    m_reader.reset();
    dropRenderWait();
    if (const auto webView = m_webView.lock()) {
        webView->stopLoading();
        webView->setAlpha(0);
        co_await runIgnoringErrors(PageScripts::emptyPage());
    }
}

void EPUBPageView::stopLoading() {
    if (const auto webView = m_webView.lock()) {
        webView->stopLoading();
    }
    status = Status::idle;
    dropRenderWait();
}

void EPUBPageView::dropRenderWait() {
    // The attempt waiting on it ends now instead of at its time-out; it finds the wait
    // replaced and leaves the page alone.
    if (const auto wait = std::exchange(m_renderWait, nullptr)) {
        wait->cancel();
    }
}

Platform::Async<Platform::Image> EPUBPageView::takeSnapshot(QRectF rect, std::optional<double> width) {
    co_await Platform::MainActor::shared().enter();
    const auto webView = m_webView.lock();
    if (!webView) {
        throw PageViewError::pageNotReady();
    }
    co_return co_await webView->takeSnapshot(rect, width);
}

Platform::Async<void> EPUBPageView::setNightMode(bool enabled) {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::nightMode(enabled));
}

Platform::Async<void> EPUBPageView::setFontName(QString name) {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::fontName(name));
}

Platform::Async<void> EPUBPageView::setFontSize(QString name) {
    co_await Platform::MainActor::shared().enter();
    co_await runIgnoringErrors(PageScripts::fontSize(name));
}

} // namespace zEREZed
