/*
 * Decides what happens when the page wants to go to a URL: let it load, or cancel it and name an
 * action for the caller to carry out. Nothing is performed here; the result is a plain value built
 * from the input. The scheme picks the branch, and the order of the tests matters, since
 * registered listeners are asked only after the built-in schemes have had their turn. What no
 * branch claims is cancelled.
 */
#include <zEREZed/NavigationDecision.h>

#include <zEREZed/ScriptReplies.h>

#include <QFileInfo>

namespace zEREZed {

namespace {

using Decision = NavigationDecision;

// Sets only the action and relies on the policy a new NavigationDecision starts with.
Decision cancel(Decision::Action action = Decision::Action::none) {
    Decision decision;
    decision.action = action;
    return decision;
}

Decision allow() {
    Decision decision;
    decision.policy = Decision::Policy::allow;
    return decision;
}

// Drops the "/" that starts the path of a message URL with an empty authority: the page
// scripts send "<scheme>:///<content>", since the web engine hands on no URL whose authority
// is not a host name (and lower-cases one that is).
QString messageContent(QString text) {
    if (text.startsWith(QLatin1Char('/'))) {
        text.remove(0, 1);
    }
    return text;
}

// The content after "<scheme>://" of a percent-decoded URL; absent when it cannot be decoded.
std::optional<QString> messageText(const QUrl& url, const QString& scheme) {
    const QString decoded = QUrl::fromPercentEncoding(url.toEncoded());
    const QString prefix = scheme + QStringLiteral("://");
    if (decoded.contains(QChar::ReplacementCharacter) || !decoded.startsWith(prefix)) {
        return std::nullopt;
    }
    return messageContent(decoded.mid(prefix.size()));
}

// A path without a file suffix is no chapter file: with a fragment it scrolls within the page,
// otherwise it loads. Other paths are matched against the spine to choose between scrolling here
// and changing page.
Decision bookLink(const NavigationInput& input) {
    const QUrl& url = input.url;
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!fragment.isEmpty()) {
            Decision decision = cancel(Decision::Action::scrollToAnchor);
            decision.text = fragment;
            return decision;
        }
        return allow();
    }
    // Spine hrefs are relative to the package document's folder; the URL's path is relative
    // to the book's folder.
    QString target = path;
    while (target.startsWith(QLatin1Char('/'))) {
        target.remove(0, 1);
    }
    // With the package document at "OEBPS/content.opf" the base is "OEBPS", and
    // "OEBPS/text/c2.xhtml" becomes "text/c2.xhtml". A package document at the top level gives
    // ".", so nothing is cut.
    const QString base = input.opfHref ? QFileInfo(*input.opfHref).path() : QString();
    if (!base.isEmpty() && base != QLatin1String(".")) {
        if (!target.startsWith(base + QLatin1Char('/'))) {
            return cancel(); // outside the package's folder: no spine item of this book
        }
        target = target.mid(base.size() + 1);
    }
    if (target.isEmpty()) {
        return allow();
    }
    int index = 0;
    if (input.hasContentViewController) {
        // A target not found in the spine keeps this value: with 3 items the index is 3, and the
        // comparison below looks for page 4. Without a content view controller the index stays 0,
        // so the target counts as page 1.
        index = static_cast<int>(input.spineHrefs.size());
        for (int position = 0; position < input.spineHrefs.size(); ++position) {
            if (input.spineHrefs[position] == target) {
                index = position;
                break;
            }
        }
    }
    // Page numbers start at 1 and spine positions at 0. A link to the page already shown scrolls
    // to its fragment, or does nothing without one.
    if (input.pageNumber == index + 1) {
        if (fragment.isEmpty()) {
            return cancel();
        }
        Decision decision = cancel(Decision::Action::scrollToAnchor);
        decision.text = fragment;
        return decision;
    }
    Decision decision = cancel(Decision::Action::changePage);
    decision.text = target;
    decision.fragment = fragment;
    return decision;
}

// Adds a hit for each registered position with this scheme, so a scheme registered twice is heard
// twice. The position in listenerSchemes is what identifies the listener to the caller.
Decision listeners(const NavigationInput& input, const QString& scheme) {
    const QString absolute = input.url.toString(QUrl::FullyEncoded);
    Decision decision = cancel(Decision::Action::clickListeners);
    for (int index = 0; index < input.listenerSchemes.size(); ++index) {
        if (input.listenerSchemes[index] != scheme) {
            continue;
        }
        const qsizetype marker = absolute.indexOf(QStringLiteral("/clientX="));
        if (marker < 0) {
            continue;
        }
        const std::optional<QPointF> point = eventTouchPoint(absolute.mid(marker));
        if (!point) {
            continue;
        }
        QString content = absolute.left(marker);
        content.remove(scheme + QStringLiteral("://"));
        const QString decoded = messageContent(QUrl::fromPercentEncoding(content.toUtf8()));
        std::optional<QString> text;
        // Content that does not decode leaves the text absent, but the hit with its touch point is
        // still recorded.
        if (!decoded.contains(QChar::ReplacementCharacter)) {
            text = decoded;
        }
        decision.hits.append({index, text, *point});
    }
    return decision;
}

} // namespace

NavigationDecision decideNavigation(const NavigationInput& input) {
    const QUrl& url = input.url;
    if (!input.hasReader || !url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
        return allow();
    }
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("highlight") || scheme == QLatin1String("highlight-with-note")) {
        const std::optional<QString> text = messageText(url, scheme);
        Decision decision = cancel();
        // Set even when the text cannot be decoded; only the menu depends on the rectangle.
        decision.hidesBarsOnTap = true;
        if (text) {
            decision.action = Decision::Action::showMenu;
            decision.rect = rectFromString(*text);
        }
        return decision;
    }
    if (scheme == QLatin1String("play-audio")) {
        const std::optional<QString> text = messageText(url, scheme);
        if (!text) {
            return cancel();
        }
        Decision decision = cancel(Decision::Action::playAudio);
        decision.text = *text;
        return decision;
    }
    if (!input.bookScheme.isEmpty() && scheme == input.bookScheme) {
        // The reader's own loading of a page passes straight through; only other navigations
        // within the book are treated as links.
        return input.isPageDocumentLoad ? allow() : bookLink(input);
    }
    if (scheme == QLatin1String("file")) {
        return cancel();
    }
    if (scheme == QLatin1String("mailto")) {
        // Without a user's tap nothing is opened, yet the URL and the logging flag are still set.
        Decision decision = cancel(input.userActivated ? Decision::Action::openInSystem : Decision::Action::none);
        decision.url = url;
        decision.logsEmail = true;
        return decision;
    }
    // An http or https URL that the user did not activate falls through to the listeners and is
    // cancelled if none hears it.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && input.userActivated) {
        Decision decision = cancel(Decision::Action::openInSystem);
        decision.url = url;
        return decision;
    }
    if (Decision heard = listeners(input, scheme); !heard.hits.isEmpty()) {
        return heard;
    }
    if (url.toString() == QLatin1String("about:blank")) {
        return allow();
    }
    return cancel();
}

} // namespace zEREZed
