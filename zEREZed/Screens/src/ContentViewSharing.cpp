// The reading surface: sharing the current chapter or a passage of it.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/ChapterSharing.h>
#include <zEREZed/Screens/QuoteBackgrounds.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/Sharing.h>

namespace zEREZed {

namespace {

// The share sheet's items: the provider's text for a plain share, and the web link.
void share(Platform::UIViewController& presenter, const ReaderConfiguration& configuration, const ShareTexts& texts) {
    // The provider receives subject, text and HTML, but is asked for its item with no activity
    // named. Only a plain string is taken from the answer; any other kind leaves the list of texts
    // empty.
    const SharingProvider provider(texts.subject, texts.text, texts.html);
    Platform::ShareItems items;
    const auto item = provider.itemForActivityType(std::nullopt);
    if (const auto* text = std::get_if<QString>(&item)) {
        items.texts << *text;
    }
    if (configuration.localizedShareWebLink) {
        items.urls << *configuration.localizedShareWebLink;
    }
    Platform::Sharing::current()->share(presenter, items, {});
}

} // namespace

// Shares the text of the page current at the call. The closure holds the cell and the controller,
// so both outlive the wait for the text even if the reader turns the page meanwhile.
void ContentViewController::shareChapter() {
    const std::shared_ptr<PageCell> cell = m_currentPage;
    if (!cell) {
        return;
    }
    auto body = [me = self(), cell]() -> Platform::Async<void> {
        const std::optional<QString> text = co_await cell->getBodyText();
        // The wait may resume elsewhere, and what follows reads the reader's state and presents a
        // sheet, so the main actor is entered again first.
        co_await Platform::MainActor::shared().enter();
        const auto book = me->m_reader->book();
        if (!text || !book) {
            co_return; // nothing to share
        }
        const auto configuration = me->m_reader->configuration();
        share(*me, *configuration, chapterShareTexts(*configuration, *book, me->getCurrentChapterName(), *text));
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), body);
}

// Needs a book but no loaded page, since the passage comes with the call. It therefore runs
// straight through, without a task.
void ContentViewController::shareHighlight(const QString& text) {
    const auto book = m_reader->book();
    if (!book) {
        return;
    }
    const auto configuration = m_reader->configuration();
    share(*this, *configuration, passageShareTexts(*configuration, *book, getCurrentChapterName(), text));
}

} // namespace zEREZed
