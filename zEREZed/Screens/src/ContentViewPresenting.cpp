// The reading surface: the screens it presents over the pages (the contents switcher, the
// quote card, the note editor, the pages' action sheets) and the bar state the pages ask for.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/ViewControllerHelpers.h>
#include <zEREZed/Screens/AddHighlightNote.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/HighlightListViewController.h>
#include <zEREZed/Screens/PageViewController.h>
#include <zEREZed/Screens/QuoteShare.h>

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIPresentationController.h>

namespace zEREZed {

// An empty result means there is no navigation controller, which is different from false, where a
// bar exists and is showing. Callers have to keep the three cases apart.
std::optional<bool> ContentViewController::barsHidden() const {
    const auto navigation = navigationController();
    if (!navigation) {
        return std::nullopt;
    }
    return navigation->isNavigationBarHidden();
}

Platform::Async<void> ContentViewController::animate(double duration, std::function<void()> changes) {
    return animateChanges(duration, std::move(changes));
}

void ContentViewController::presentChapterList() {
    const auto book = m_reader->book();
    if (!book) {
        return; // the button only exists once the book is loaded
    }
    // The reading state is saved first, before the lists are built and cover the page.
    m_reader->saveReaderState();
    const auto configuration = m_reader->configuration();
    auto chapters = std::make_shared<ChapterListViewController>(m_reader, configuration, book, self());
    auto highlights = std::make_shared<HighlightListViewController>(m_reader, configuration);
    auto switcher = std::make_shared<PageViewController>(m_reader, configuration);
    switcher->viewControllerOne = std::move(chapters);
    switcher->viewControllerTwo = std::move(highlights);
    // The titles stand in the same order as the controllers above: the contents title goes with
    // viewControllerOne, the highlights title with viewControllerTwo. Change one order and the
    // other has to follow.
    switcher->segmentedControlItems = {configuration->localizedContentsTitle, configuration->localizedHighlightsTitle};
    present(Platform::UINavigationController::withRoot(switcher), true);
}

// Only the contents entry is passed on. The index path is not used, because chapterListDidSelect
// finds the page by looking up the entry's resource in the spine. That work is queued on the main
// actor, so the page has not changed yet when this returns.
void ContentViewController::chapterList(ChapterListViewController&, const Platform::IndexPath&,
                                        const ePUB::TOCReferencePtr& tocReference) {
    chapterListDidSelect(tocReference);
}

// Queues a refresh of the current page and nothing more; moving to a chosen entry belongs to the
// selection callback above.
void ContentViewController::chapterListWithDidDismissedChapterList(ChapterListViewController&) {
    chapterListDidDismiss();
}

void ContentViewController::presentQuoteShare(const QString& text) {
    const auto book = m_reader->book();
    if (!book) {
        return; // a card names the book: without one there is nothing to draw
    }
    auto quote = std::make_shared<QuoteShare>(text, m_reader->configuration(), m_reader, book);
    const auto navigation = Platform::UINavigationController::withRoot(quote);
    // On a pad the card opens as a form sheet; on other devices the navigation controller keeps
    // its own presentation style.
    if (Platform::UIDevice::current().userInterfaceIdiom() == Platform::UIUserInterfaceIdiom::pad) {
        navigation->setModalPresentationStyle(Platform::UIModalPresentationStyle::formSheet);
    }
    present(navigation, true);
}

// The rectangle plays no part here: the text alone goes to the other overload, which opens the
// share sheet.
void ContentViewController::shareHighlight(const QString& text, QRectF rect) {
    (void)rect;
    shareHighlight(text);
}

// Opens the note editor in a form sheet on every device, unlike the quote card. A null highlight
// presents nothing. The pointer is moved into the editor, so it must not be read after that line.
void ContentViewController::presentHighlightNote(std::shared_ptr<Highlight> highlight, bool isEditHighlight) {
    if (!highlight) {
        return;
    }
    auto editor = std::make_shared<AddHighlightNote>(std::move(highlight), m_reader, m_reader->configuration());
    editor->isEditHighlight = isEditHighlight;
    const auto navigation = Platform::UINavigationController::withRoot(editor);
    navigation->setModalPresentationStyle(Platform::UIModalPresentationStyle::formSheet);
    present(navigation, true);
}

// The sheet is taken by value because its handlers are moved out one by one into the alert's
// actions. The alert gets neither a title nor a message.
void ContentViewController::presentActionSheet(ReaderActionSheet sheet) {
    auto alert = std::make_shared<Platform::UIAlertController>(QString(), QString(),
                                                               Platform::UIAlertController::Style::actionSheet);
    for (auto& action : sheet.actions) {
        // Only cancel is carried over as a style of its own; every other style becomes the default
        // one.
        const auto style = action.style == ReaderSheetAction::Style::cancel ? Platform::UIAlertAction::Style::cancel
                                                                           : Platform::UIAlertAction::Style::default_;
        Platform::UIAlertAction::Handler handler;
        // An action without a handler keeps an empty one. Wrapping it regardless would give a
        // callable that throws std::bad_function_call when the action is chosen.
        if (action.handler) {
            handler = [run = std::move(action.handler)](const Platform::UIAlertAction&) { run(); };
        }
        alert->addAction(Platform::UIAlertAction(action.title, style, std::move(handler)));
    }
    // Where an action sheet is a pop-over, it points at the passage on the page shown.
    const bool pad = Platform::UIDevice::current().userInterfaceIdiom() == Platform::UIUserInterfaceIdiom::pad;
    QWidget* anchor = m_currentPage ? m_currentPage->view() : nullptr;
    // The style has to be set before presenting. With no current page there is nothing to point
    // at, so even on a pad the alert then keeps its own style.
    if (pad && anchor) {
        alert->setModalPresentationStyle(Platform::UIModalPresentationStyle::popover);
    }
    present(alert, true);
    // The condition groups as (pad && anchor) ? controller : nullptr, so a phone, or a pad without
    // a page, skips the block. The sheet's rectangle is still intact here, since only the action
    // handlers were moved out of it.
    if (const auto popover = pad && anchor ? alert->popoverPresentationController() : nullptr) {
        popover->setSourceView(anchor);
        popover->setSourceRect(sheet.sourceRect);
    }
}

} // namespace zEREZed
