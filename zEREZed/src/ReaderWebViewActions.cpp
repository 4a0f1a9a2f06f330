#include <zEREZed/PageWebView.h>

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ScriptReplies.h>

#include <Platform/Concurrency/MainActor.h>

#include <QJsonDocument>

#include <cstdio>

// The reader's text-selection menu of a page web view: the menu check, and the actions
// the menu runs, each talking to the page scripts and handing its result to the reader's
// screens, player or dictionary.
namespace zEREZed {

namespace {

// A reply, or none when the script fails.
Platform::Async<std::optional<QString>> replyOrNone(std::shared_ptr<PageWebView> webView, QString script) {
    try {
        co_return co_await js(*webView, std::move(script));
    } catch (...) {
        co_return std::nullopt;
    }
}

// The reply of a highlight script read as the menu needs it. A reply that is no JSON at all
// says so on standard output; any other unusable reply ends the action quietly.
std::optional<HighlightReply> highlightReply(const std::optional<QString>& reply) {
    if (!reply) {
        return std::nullopt;
    }
    QJsonParseError error{};
    QJsonDocument::fromJson(reply->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        std::fputs("Could not receive JSON\n", stdout);
        std::fflush(stdout);
        return std::nullopt;
    }
    return parseHighlightReply(reply);
}

QString highlightStyle(const EPUBReader& reader) { return highlightStyleClass(reader.currentHighlightStyle()); }

template <class Body>
Platform::Task<void> onMain(Body body) {
    return Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

} // namespace

bool PageWebView::canPerformAction(const QString& selector) {
    const bool platformAnswer = platformCanPerformAction(selector);
    if (!m_reader) {
        return platformAnswer;
    }
    const auto& configuration = *m_reader->configuration();
    EditMenuState state;
    state.useReaderMenuController = configuration.useReaderMenuController;
    state.isShare = m_isShare;
    state.isColors = m_isColors;
    state.isOneWord = m_isOneWord;
    state.bookHasMediaOverlays = !m_reader->book()->smils->smils.isEmpty();
    state.enableTTS = configuration.enableTTS;
    state.allowSharing = configuration.allowSharing;
    return canPerformEditMenuAction(editMenuAction(selector), state, platformAnswer);
}

void PageWebView::share() {
    const auto reader = m_reader;
    if (!reader) {
        return;
    }
    const auto center = reader->readerCenter();
    if (!center) {
        return; // nothing presents the sheet
    }
    const auto& configuration = *reader->configuration();
    const std::weak_ptr<PageWebView> weak = weak_from_this();
    // Both quotes read the text to quote, hand it to the reader's screen, and hide the menu.
    auto quote = [weak](bool asImage) {
        auto body = [weak, asImage]() -> Platform::Async<void> {
            const auto self = weak.lock();
            if (!self || !self->m_reader) {
                co_return;
            }
            const bool fromHighlight = self->m_isShare;
            const auto text = co_await replyOrNone(
                self, fromHighlight ? PageScripts::highlightContent() : PageScripts::selectedText());
            co_await Platform::MainActor::shared().enter();
            const auto center = self->m_reader->readerCenter();
            if (text && center) {
                if (asImage) {
                    center->presentQuoteShare(*text);
                    if (!fromHighlight) {
                        self->toggleUserInteraction();
                    }
                } else {
                    center->shareHighlight(*text, self->menuFrame());
                }
            }
            self->setMenuVisible(false, true, QRectF());
        };
        onMain(std::move(body));
    };
    ReaderActionSheet sheet;
    sheet.sourceRect = menuFrame();
    sheet.actions = {
        {configuration.localizedShareImageQuote, ReaderSheetAction::Style::normal, [quote] { quote(true); }},
        {configuration.localizedShareTextQuote, ReaderSheetAction::Style::normal, [quote] { quote(false); }},
        {configuration.localizedCancel, ReaderSheetAction::Style::cancel, nullptr},
    };
    center->presentActionSheet(std::move(sheet));
}

Platform::Task<void> PageWebView::highlight() {
    auto body = [self = shared_from_this()]() -> Platform::Async<void> {
        const auto reader = self->m_reader;
        if (!reader) {
            co_return;
        }
        const auto reply = highlightReply(co_await replyOrNone(self, PageScripts::highlight(highlightStyle(*reader))));
        co_await Platform::MainActor::shared().enter();
        if (!reply) {
            co_return;
        }
        self->setMenuVisible(true, true, reply->rect);
        // Kept, so that the mark is on its page again when the book is next read.
        if (const auto highlight = co_await self->markedHighlight(*reply)) {
            highlight->persist(*reader->configuration());
        }
    };
    return onMain(std::move(body));
}

Platform::Async<std::shared_ptr<Highlight>> PageWebView::markedHighlight(HighlightReply reply) {
    const auto self = shared_from_this();
    const auto reader = m_reader;
    if (!reply.id) {
        co_return nullptr;
    }
    const auto html = co_await replyOrNone(self, PageScripts::html());
    co_await Platform::MainActor::shared().enter();
    const auto name = reader ? reader->book()->name : std::nullopt;
    if (!html || !name) {
        co_return nullptr;
    }
    const auto center = reader->readerCenter();
    Highlight::MatchingHighlight matching;
    matching.text = *html;
    matching.id = *reply.id;
    matching.startOffset = reply.startOffset;
    matching.endOffset = reply.endOffset;
    matching.bookId = Highlight::bookIdForName(*name);
    matching.currentPage = center ? center->currentPageNumber() : 0;
    co_return Highlight::matchHighlight(matching);
}

Platform::Task<void> PageWebView::highlightWithNote() {
    auto body = [self = shared_from_this()]() -> Platform::Async<void> { co_await self->openNoteEditor(); };
    return onMain(std::move(body));
}

Platform::Task<void> PageWebView::updateHighlightNote() {
    auto body = [self = shared_from_this()]() -> Platform::Async<void> { co_await self->openNoteEditor(); };
    return onMain(std::move(body));
}

// "Add Note" and "Edit Note" open the note editor on the mark the person means: the mark the
// selection lies in, or (from a mark's own menu, nothing selected) the mark clicked, with its
// kept note; a selection outside the marks is marked anew and the editor opens on that.
Platform::Async<void> PageWebView::openNoteEditor() {
    const auto self = shared_from_this();
    const auto reader = m_reader;
    if (!reader) {
        co_return;
    }
    const auto existing = co_await replyOrNone(self, PageScripts::noteHighlightId());
    co_await Platform::MainActor::shared().enter();
    if (existing && !existing->isEmpty()) {
        co_await editNote(*existing);
        co_return;
    }
    const auto reply =
        highlightReply(co_await replyOrNone(self, PageScripts::highlightWithNote(highlightStyle(*reader))));
    co_await Platform::MainActor::shared().enter();
    if (!reply) {
        co_return;
    }
    toggleUserInteraction();
    const auto highlight = co_await markedHighlight(*reply);
    const auto center = reader->readerCenter();
    if (highlight && center) {
        center->presentHighlightNote(highlight, false);
    }
}

Platform::Async<void> PageWebView::editNote(QString highlightId) {
    const auto reader = m_reader;
    toggleUserInteraction();
    // The kept highlight has the note and the date; a mark not kept yet is read off the page.
    auto highlight = Highlight::getById(*reader->configuration(), highlightId);
    if (!highlight) {
        HighlightReply reply;
        reply.id = highlightId;
        highlight = co_await markedHighlight(reply);
    }
    const auto center = reader->readerCenter();
    if (highlight && center) {
        center->presentHighlightNote(highlight, true);
    }
}

Platform::Task<void> PageWebView::define() {
    auto body = [self = shared_from_this()]() -> Platform::Async<void> {
        const auto text = co_await replyOrNone(self, PageScripts::selectedText());
        co_await Platform::MainActor::shared().enter();
        if (!text) {
            co_return;
        }
        self->setMenuVisible(false, true, QRectF());
        self->toggleUserInteraction();
        const auto delegate = self->readerDelegate();
        const auto presenter = delegate ? delegate->viewControllerForPresentingUIReferenceLibrary() : nullptr;
        if (presenter && self->m_reader) {
            presenter->showDefinition(*text, self->m_reader->configuration()->tintColor);
        }
    };
    return onMain(std::move(body));
}

Platform::Task<void> PageWebView::play() {
    const auto player = m_reader ? m_reader->readerAudioPlayer() : nullptr;
    auto body = [player]() {
        if (player) {
            player->play();
        }
    };
    auto task = onMain(std::move(body));
    toggleUserInteraction();
    return task;
}

void PageWebView::setMenuVisible(bool show, bool, QRectF rect) {
    if (show) {
        if (rect == QRectF()) {
            hideMenu();
        } else {
            showMenu(rect);
        }
        return;
    }
    m_isShare = false;
    m_isColors = false;
    hideMenu();
}

void PageWebView::setupScrollDirection() {
    const bool horizontal = m_reader && m_reader->configuration()->scrollDirection == ScrollDirection::horizontal;
    setScrollBehaviour(horizontal, !horizontal);
}

} // namespace zEREZed
