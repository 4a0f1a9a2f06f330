/*
 * Builds and runs the reader's edit menu and handles a few view operations beside it. showMenu
 * first asks the page for its selection, popUpMenu then offers the permitted actions, and perform
 * routes the chosen one to its handler. A right click joins the same path or opens the engine's
 * own menu, depending on the configuration. The engine's view can go before this object, so it is
 * checked before use.
 */
#include <zEREZed/EngineWebView.h>

#include <zEREZed/EditMenu.h>
#include <zEREZed/PageScripts.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QPalette>

// The desktop's stand-ins for what the reader web view gets from a touch platform: the shared
// edit menu (a pop-up menu), ending a selection, and the night-mode backdrop.
namespace zEREZed {

namespace {

struct MenuItem {
    const char* selector;
    const char* title;
};
// Table order is menu order. A selector must be one that editMenuAction knows, or choosing its
// entry does nothing.
constexpr MenuItem menuItems[] = {
    {"highlight:", "Highlight"}, {"highlightWithNote:", "Add Note"}, {"updateHighlightNote:", "Edit Note"},
    {"define:", "Look Up"},      {"play:", "Play"},                  {"share:", "Share…"},
    {"copy:", "Copy"},
};

} // namespace

// Answers only for copying, which needs a selection; any other selector gets false.
bool EngineWebView::platformCanPerformAction(const QString& selector) const {
    return selector == QLatin1String("copy:") && m_view && m_view->hasSelection();
}

void EngineWebView::showMenu(QRectF rect) {
    // The one-word flag follows the selection before the menu is made from it.
    auto body = [weak = weak_from_this(), rect]() -> Platform::Async<void> {
        // The task holds the web view weakly until it runs, so a queued menu does not keep a
        // discarded page alive.
        const auto self = std::static_pointer_cast<EngineWebView>(weak.lock());
        if (!self) {
            co_return;
        }
        // With isShare or isColors set, the page is not asked and the flag stays as it was.
        if (!self->isShare() && !self->isColors()) {
            std::optional<QString> text;
            try {
                text = co_await js(*self, PageScripts::selectedText());
            } catch (...) {
                // no selection
            }
            co_await Platform::MainActor::shared().enter();
            // Words are counted by splitting at spaces: "whale" gives 1 piece, "white whale" gives
            // 2. A failed script leaves no text, so the flag becomes false.
            self->setIsOneWord(text && text->split(QLatin1Char(' ')).size() == 1);
        }
        self->popUpMenu(rect);
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), std::move(body));
}

void EngineWebView::popUpMenu(QRectF rect) {
    hideMenu();
    if (!m_view) {
        return;
    }
    auto* menu = new QMenu(m_view.data());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Looking up is offered only where something presents definitions.
    const auto delegate = readerDelegate();
    const bool canLookUp = delegate && delegate->viewControllerForPresentingUIReferenceLibrary();
    for (const MenuItem& item : menuItems) {
        const QString selector = QString::fromLatin1(item.selector);
        if ((canLookUp || selector != QLatin1String("define:")) && canPerformAction(selector)) {
            // The view is the connection's context and is deleted by this object's destructor, so
            // the captured this cannot be used after it is gone.
            QObject::connect(menu->addAction(QString::fromUtf8(item.title)), &QAction::triggered, m_view.data(),
                             [this, selector] { perform(selector); });
        }
    }
    // A menu never shown is never closed, so delete-on-close would not free it.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    m_menu = menu;
    m_menuFrame = rect;
    // The rectangle is in view coordinates: one at (10, 20) sized 100 by 30 opens the menu at (10,
    // 50), just below it. popup returns without waiting for a choice.
    menu->popup(m_view->mapToGlobal(rect.bottomLeft().toPoint()));
}

void EngineWebView::hideMenu() {
    if (m_menu) {
        m_menu->close(); // deletes it
    }
    // Deletion on close is deferred, so the pointer is cleared here for editMenu and isMenuVisible
    // to report no menu at once.
    m_menu = nullptr;
}

bool EngineWebView::isMenuVisible() const { return m_menu && m_menu->isVisible(); }

void EngineWebView::perform(const QString& selector) {
    const auto action = editMenuAction(selector);
    if (!action) {
        return;
    }
    switch (*action) {
    case EditMenuAction::share:
        share();
        break;
    case EditMenuAction::highlight:
        highlight();
        break;
    case EditMenuAction::highlightWithNote:
        highlightWithNote();
        break;
    case EditMenuAction::updateHighlightNote:
        updateHighlightNote();
        break;
    case EditMenuAction::define:
        define();
        break;
    case EditMenuAction::play:
        play();
        break;
    case EditMenuAction::copy:
        if (m_view) {
            m_view->triggerPageAction(QWebEnginePage::Copy);
        }
        break;
    }
}

void EngineWebView::showContextMenu(QPoint position) {
    if (!m_view) {
        return;
    }
    const auto reader = this->reader();
    // With the reader's menu in use, a right click without a selection shows nothing.
    if (reader && reader->configuration()->useReaderMenuController) {
        if (m_view->hasSelection()) {
            showMenu(QRectF(position, QSizeF(1, 1)));
        }
        return;
    }
    auto* menu = m_view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(position));
}

void EngineWebView::toggleUserInteraction() {
    if (m_view) {
        m_view->triggerPageAction(QWebEnginePage::Unselect);
    }
}

void EngineWebView::reload() {
    if (m_view) {
        m_view->reload();
    }
}

void EngineWebView::setFrameSize(QSizeF size) {
    if (m_view) {
        m_view->resize(size.toSize());
    }
}

void EngineWebView::addColorView(const QColor& color) {
    if (!m_view) {
        return;
    }
    auto* view = new QWidget(m_view.data());
    // Clicks and drags must reach the page beneath.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    // A plain child widget paints its palette's window colour only with this set.
    view->setAutoFillBackground(true);
    // Stays hidden until setColorViewFrame gives it an area; an empty frame hides it again.
    view->hide();
    m_colorView = view;
}

void EngineWebView::setColorViewFrame(QRectF frame) {
    if (!m_colorView) {
        return;
    }
    if (frame.width() <= 0 || frame.height() <= 0) {
        m_colorView->hide();
        return;
    }
    m_colorView->setGeometry(frame.toRect());
    m_colorView->show();
    m_colorView->raise();
}

} // namespace zEREZed
