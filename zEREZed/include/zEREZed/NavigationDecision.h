#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zEREZed {

/// What the page view knows when a page asks to navigate.
struct NavigationInput {
    QUrl url;
    /// A link the user activated (not a script's click or location change).
    bool userActivated = false;
    bool hasReader = true;
    /// The scheme through which the page reads its book's files; its URLs' paths are
    /// relative to the book's folder.
    QString bookScheme;
    /// The load of the page's own document (not a link to it).
    bool isPageDocumentLoad = false;
    /// The href of the book's package document, relative to the book's folder.
    std::optional<QString> opfHref;
    std::optional<QString> bookName;
    /// Whether the reader has a content screen, and the hrefs of its book's spine in order.
    bool hasContentViewController = false;
    QList<std::optional<QString>> spineHrefs;
    std::optional<int> pageNumber;
    /// The scheme names of the configured click listeners, in order.
    QStringList listenerSchemes;
};

/// The answer, with the one side effect the page view then starts in a task.
struct NavigationDecision {
    enum class Policy { cancel, allow };
    enum class Action {
        none,
        showMenu,       // the edit menu at `rect` (a highlight message)
        playAudio,      // media-overlay playback from fragment `text`
        scrollToAnchor, // the anchor `text` on this page
        changePage,     // the spine item of href `text`, at the element `fragment` names (if any)
        openInSystem,   // `url` in the system's browser or mail program
        clickListeners, // each hit's listener with its content and point
    };
    struct ListenerHit {
        int listener;
        std::optional<QString> content;
        QPointF point;
    };

    Policy policy = Policy::cancel;
    Action action = Action::none;
    QRectF rect;
    QString text;
    /// A link into another chapter: the element it names there (decoded), or empty.
    QString fragment;
    QUrl url;
    QList<ListenerHit> hits;
    /// A highlight message: from now on a tap no longer brings the bars back.
    bool hidesBarsOnTap = false;
    /// The "Email" line of a mail link.
    bool logsEmail = false;
};

/// Decides a navigation of a page. Page messages ("highlight", "highlight-with-note",
/// "play-audio", the listeners' schemes) and links within the book are handled in the page
/// view; only a link the user activated goes to the system, and only http, https and mailto.
/// Nothing else loads but the book, and a `file:` URL never does.
NavigationDecision decideNavigation(const NavigationInput& input);

} // namespace zEREZed
