/*
 * Checks the decision a page view makes for a URL before loading it. One function takes a
 * description of the book, the current page and the URL, and returns whether the load goes ahead,
 * what else should happen, and the data for that action. Being free of any web view, it can be
 * tested with plain values: input() describes a common book and each test changes only what its
 * case needs. The large table covers the branches by scheme, and the smaller tests check the data
 * carried along and the special states.
 */
#include <zEREZed/NavigationDecision.h>

#include <gtest/gtest.h>

#include <utility>

using namespace zEREZed;
using Policy = NavigationDecision::Policy;
using Action = NavigationDecision::Action;

namespace {

// A book whose package document is "OEBPS/content.opf", with three spine items, on page 2.
NavigationInput input(const char* url, bool userActivated = false) {
    // Fields not set here, such as isPageDocumentLoad and hasReader, keep their defaults, and
    // single tests override them.
    NavigationInput made;
    made.url = QUrl(QString::fromUtf8(url));
    made.userActivated = userActivated;
    made.bookScheme = QStringLiteral("kaviro-book");
    made.opfHref = QStringLiteral("OEBPS/content.opf");
    made.bookName = QStringLiteral("book.epub");
    made.hasContentViewController = true;
    // These paths are relative to the folder of the package document, so the second item has the
    // URL path /OEBPS/text/two.xhtml. Pages count from 1, which makes that item the current page.
    made.spineHrefs = {QStringLiteral("one.xhtml"), QStringLiteral("text/two.xhtml"), QStringLiteral("three.xhtml")};
    made.pageNumber = 2;
    // "note" appears twice on purpose, so that one click has to reach two listeners, at index 0
    // and 2.
    made.listenerSchemes = {QStringLiteral("note"), QStringLiteral("other"), QStringLiteral("note")};
    return made;
}

TEST(NavigationDecision, decisionTable) {
    struct Case {
        const char* url;
        bool userActivated;
        Policy policy;
        Action action;
        const char* text; // the action's text, or its URL for openInSystem
    };
    // The folder URL alone is let through, but with a fragment it scrolls. A link to the current
    // page does nothing unless it has a fragment. A file in the package folder but outside the
    // spine still changes the page, whereas one outside that folder does nothing, even when its
    // name matches a spine item. Schemes have to match whole, so "xhttp" is not taken for a web
    // link.
    const Case cases[] = {
        // Page messages.
        {"highlight:///%7B%7B10,%2020%7D,%20%7B30,%2040%7D%7D", false, Policy::cancel, Action::showMenu, ""},
        {"highlight-with-note:///%7B%7B10,%2020%7D,%20%7B30,%2040%7D%7D", false, Policy::cancel, Action::showMenu, ""},
        {"play-audio:///frag%2012", false, Policy::cancel, Action::playAudio, "frag 12"},
        {"play-audio://frag1", false, Policy::cancel, Action::playAudio, "frag1"},
        // Links within the book.
        {"kaviro-book://book/OEBPS/", false, Policy::allow, Action::none, ""},
        {"kaviro-book://book/OEBPS/#intro", true, Policy::cancel, Action::scrollToAnchor, "intro"},
        {"kaviro-book://book/OEBPS/three.xhtml#part", true, Policy::cancel, Action::changePage, "three.xhtml"},
        {"kaviro-book://book/OEBPS/text/two.xhtml", true, Policy::cancel, Action::none, ""},
        {"kaviro-book://book/OEBPS/text/two.xhtml#here", true, Policy::cancel, Action::scrollToAnchor, "here"},
        {"kaviro-book://book/OEBPS/notes.xhtml", true, Policy::cancel, Action::changePage, "notes.xhtml"},
        {"kaviro-book://book/elsewhere/one.xhtml", true, Policy::cancel, Action::none, ""},
        // The system gets only links the user activated, and only web and mail links.
        {"https://example.org/a", true, Policy::cancel, Action::openInSystem, "https://example.org/a"},
        {"http://example.org/", true, Policy::cancel, Action::openInSystem, "http://example.org/"},
        {"https://example.org/a", false, Policy::cancel, Action::none, ""},
        {"mailto:someone@example.org", true, Policy::cancel, Action::openInSystem, "mailto:someone@example.org"},
        {"mailto:someone@example.org", false, Policy::cancel, Action::none, ""},
        {"xhttp://example.org/", true, Policy::cancel, Action::none, ""},
        {"file:///etc/passwd", true, Policy::cancel, Action::none, ""},
        {"file:///etc/", false, Policy::cancel, Action::none, ""},
        {"javascript:alert(1)", true, Policy::cancel, Action::none, ""},
        {"tel:123", true, Policy::cancel, Action::none, ""},
        {"about:blank", false, Policy::allow, Action::none, ""},
        {"", false, Policy::allow, Action::none, ""},
    };
    for (const Case& testCase : cases) {
        const NavigationDecision decision = decideNavigation(input(testCase.url, testCase.userActivated));
        EXPECT_EQ(decision.policy, testCase.policy) << testCase.url;
        EXPECT_EQ(decision.action, testCase.action) << testCase.url;
        const QString expected = QString::fromUtf8(testCase.text);
        // The text column holds a URL for this action, so it is compared with another field. An
        // empty expectation is not compared at all.
        if (testCase.action == Action::openInSystem) {
            EXPECT_EQ(decision.url.toString(), expected) << testCase.url;
        } else if (!expected.isEmpty()) {
            EXPECT_EQ(decision.text, expected) << testCase.url;
        }
    }
}

// A link into another chapter names the element to show there, decoded; one without a
// fragment names none.
TEST(NavigationDecision, aLinkIntoAnotherChapterCarriesTheElementItNames) {
    // The fragment arrives decoded, since it has to equal an element's id and not its
    // percent-encoded form. It travels apart from the text, which stays the bare file name.
    const std::pair<const char*, const char*> cases[] = {
        {"kaviro-book://book/OEBPS/three.xhtml#part", "part"},
        {"kaviro-book://book/OEBPS/three.xhtml#%E6%B7%B1%E3%81%84", "深い"},
        {"kaviro-book://book/OEBPS/three.xhtml#a%20b", "a b"},
        {"kaviro-book://book/OEBPS/three.xhtml", ""},
    };
    for (const auto& [url, fragment] : cases) {
        const NavigationDecision decision = decideNavigation(input(url, true));
        EXPECT_EQ(decision.action, Action::changePage) << url;
        EXPECT_EQ(decision.text, QStringLiteral("three.xhtml")) << url;
        EXPECT_EQ(decision.fragment, QString::fromUtf8(fragment)) << url;
    }
}

TEST(NavigationDecision, highlightMessagesCarryTheirRectangle) {
    // The path decodes to "{{10, 20}, {30, 40}}", origin first and then size.
    const NavigationDecision shown = decideNavigation(input("highlight:///%7B%7B10,%2020%7D,%20%7B30,%2040%7D%7D"));
    EXPECT_EQ(shown.rect, QRectF(10, 20, 30, 40));
    EXPECT_TRUE(shown.hidesBarsOnTap);
    // Unreadable rectangle text: the zero rectangle, which hides the menu.
    EXPECT_EQ(decideNavigation(input("highlight-with-note:///nonsense")).rect, QRectF());
    // The flag is set although this link was not activated by the user, the same case for which
    // the table expects no action.
    EXPECT_TRUE(decideNavigation(input("mailto:a@b.c")).logsEmail);
}

TEST(NavigationDecision, theOwnDocumentLoadsAndABookWithoutScreensResolvesToPageOne) {
    // Followed as an activated link, this address is cancelled in the table. The flag marks the
    // load of the page's own document, which has to go through or the page would stay empty.
    NavigationInput own = input("kaviro-book://book/OEBPS/text/two.xhtml");
    own.isPageDocumentLoad = true;
    EXPECT_EQ(decideNavigation(own).policy, Policy::allow);

    NavigationInput noScreen = input("kaviro-book://book/OEBPS/three.xhtml");
    noScreen.hasContentViewController = false;
    // Without screens the target counts as page 1, so the current page has to be 1 as well for the
    // link to mean "already here".
    noScreen.pageNumber = 1;
    EXPECT_EQ(decideNavigation(noScreen).action, Action::none); // index 0: this page

    // With the package document at the root there is no folder to strip, so the whole path is the
    // file name.
    NavigationInput rootPackage = input("kaviro-book://book/three.xhtml");
    rootPackage.opfHref = QStringLiteral("content.opf");
    EXPECT_EQ(decideNavigation(rootPackage).action, Action::changePage);
    EXPECT_EQ(decideNavigation(rootPackage).text, QStringLiteral("three.xhtml"));

    // With a reader, the same kind of link is cancelled and handed to the system.
    NavigationInput noReader = input("https://example.org/", true);
    noReader.hasReader = false;
    EXPECT_EQ(decideNavigation(noReader).policy, Policy::allow); // the web view's own gate still refuses it
}

TEST(NavigationDecision, listenersHearTheirSchemeInOrder) {
    // The last path part holds the click position and the part before it the text, which is
    // decoded: "some%20text" becomes "some text".
    const NavigationDecision heard = decideNavigation(input("note:///some%20text/clientX=10&clientY=20"));
    EXPECT_EQ(heard.policy, Policy::cancel);
    ASSERT_EQ(heard.action, Action::clickListeners);
    // The count is asserted before indexing. Each hit names its listener by position in the scheme
    // list, so the order of registration is kept.
    ASSERT_EQ(heard.hits.size(), 2);
    EXPECT_EQ(heard.hits[0].listener, 0);
    EXPECT_EQ(heard.hits[1].listener, 2);
    EXPECT_EQ(heard.hits[0].content, QStringLiteral("some text"));
    EXPECT_EQ(heard.hits[0].point, QPointF(10, 20));

    // A fraction, a missing coordinate and no position at all each leave the listeners uncalled.
    // The load is still cancelled, because the scheme belongs to a listener and is no page to
    // show.
    for (const char* url : {"note:///text/clientX=10.5&clientY=20", "note:///text/clientX=10", "note:///text"}) {
        const NavigationDecision skipped = decideNavigation(input(url, true));
        EXPECT_EQ(skipped.action, Action::none) << url;
        EXPECT_EQ(skipped.policy, Policy::cancel) << url;
    }
}

} // namespace
