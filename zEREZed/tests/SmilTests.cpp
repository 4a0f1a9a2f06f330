/*
 * Tests the lookups on media overlay documents, using element trees built by hand instead of
 * parsed files. A text source such as "ch1.xhtml#p2" serves two purposes: its fragment selects a
 * par, and its path, resolved from the document's own folder, names a page or a file in the book.
 * The tests cover both, including nested lists, missing sources and paths that lead out of the
 * book.
 */
#include <zEREZed/Smil.h>

#include <gtest/gtest.h>

using namespace zEREZed::ePUB;

namespace {

SmilElementPtr element(const QString& name, QMap<QString, QString> attributes = {},
                       QList<SmilElementPtr> children = {}) {
    auto e = std::make_shared<SmilElement>(name, attributes);
    e->children = std::move(children);
    return e;
}

// Without a source the src attribute is left out altogether, so the tests can tell a missing
// source from one that does not match.
SmilElementPtr par(const QString& id, std::optional<QString> src) {
    QMap<QString, QString> textAttributes;
    if (src) {
        textAttributes.insert(QStringLiteral("src"), *src);
    }
    return element(QStringLiteral("par"), {{QStringLiteral("id"), id}},
                   {element(QStringLiteral("text"), textAttributes),
                    element(QStringLiteral("audio"), {{QStringLiteral("clipBegin"), QStringLiteral("0s")}})});
}

// Gives "none" for a null element and "?" for one without an id, so a failed search can be
// compared as plain text and is not mistaken for an unnamed element.
QString idOf(const SmilElementPtr& e) {
    return e ? e->getAttribute(QStringLiteral("id")).value_or(QStringLiteral("?")) : QStringLiteral("none");
}

} // namespace

TEST(SmilFile, SearchesFindTheMatchingParAndItsNextSibling) {
    const QList<SmilElementPtr> body{par("a", "ch1.xhtml#p10"), par("b", "ch1.xhtml#p2"),
                                     par("c", "ch1.xhtml#p3")};
    struct Case {
        std::optional<QString> fragment;
        const char* found;
        const char* next;
    };
    const Case cases[] = {
        {std::nullopt, "a", "b"},
        {QStringLiteral("p2"), "b", "c"},
        {QStringLiteral("p3"), "c", "none"},
        {QStringLiteral("p1"), "a", "b"}, // containment: p1 is inside #p10
        {QStringLiteral("p9"), "none", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idOf(SmilFile::findParallelElement(body, c.fragment)), c.found);
        EXPECT_EQ(idOf(SmilFile::findNextParallelElement(body, c.fragment)), c.next);
    }
}

TEST(SmilFile, SearchesDescendIntoSeqButNextStaysInsideItsList) {
    const QList<SmilElementPtr> body{
        element(QStringLiteral("seq")),
        element(QStringLiteral("seq"), {}, {par("a", "c.xhtml#x1"), par("b", "c.xhtml#x2")}),
        par("c", "c.xhtml#x3")};
    EXPECT_EQ(idOf(SmilFile::findParallelElement(body, std::nullopt)), "a");
    EXPECT_EQ(idOf(SmilFile::findParallelElement(body, QStringLiteral("x2"))), "b");
    // The par b is last in its seq. The par c that follows in the outer list does not count as its
    // next.
    EXPECT_EQ(idOf(SmilFile::findNextParallelElement(body, QStringLiteral("x2"))), "none");
    EXPECT_EQ(idOf(SmilFile::findNextParallelElement(body, QStringLiteral("x1"))), "b");
}

TEST(SmilFile, AParWhoseTextHasNoSourceMatchesEveryFragment) {
    // A missing source counts as a match, and the search stops at the first hit, so such a par is
    // chosen ahead of any later one.
    const QList<SmilElementPtr> body{par("a", std::nullopt), par("b", "c.xhtml#x")};
    EXPECT_EQ(idOf(SmilFile::findParallelElement(body, QStringLiteral("anything"))), "a");
}

TEST(SmilElement, GetAttributePrefersThePresentValue) {
    const SmilElementPtr audio = element(QStringLiteral("audio"), {{QStringLiteral("clipEnd"), QStringLiteral("5s")}});
    // The second argument is used only when the attribute is absent: clipBegin is missing and
    // gives "0", while clipEnd keeps its "5s".
    EXPECT_EQ(audio->getAttribute(QStringLiteral("clipBegin"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(audio->getAttribute(QStringLiteral("clipEnd"), QStringLiteral("0")), QStringLiteral("5s"));
}

TEST(SmilFile, SourcePathsStayInsideTheBook) {
    auto resource = std::make_shared<Resource>();
    resource->relativeHref = QStringLiteral("OEBPS/Audio/ch1.smil");
    const SmilFile file{resource, {}};
    // From OEBPS/Audio, one step up leads to OEBPS, then down into Text. The fragment is dropped
    // and the book's folder is put in front.
    EXPECT_EQ(file.resolvedSourcePath(QStringLiteral("../Text/ch1.xhtml#p1"), QStringLiteral("/b")),
              QStringLiteral("/b/OEBPS/Text/ch1.xhtml"));
    EXPECT_EQ(file.resolvedSourcePath(QStringLiteral("a%20b.mp3"), QStringLiteral("/b")),
              QStringLiteral("/b/OEBPS/Audio/a b.mp3"));
    // The document lies two folders deep, so three steps up leave the book, also when the dots are
    // percent-encoded, which means decoding has to come before the check. Absolute paths and URLs
    // with a scheme are refused as well.
    for (const char* hostile : {"../../../etc/passwd", "/etc/passwd", "file:///etc/passwd",
                                "%2e%2e/%2e%2e/%2e%2e/x", "http://example.com/a.mp3"}) {
        EXPECT_FALSE(file.resolvedSourcePath(QString::fromUtf8(hostile), QStringLiteral("/b"))) << hostile;
    }
}

// One document reads several pages: each clip's page is the file its text source names,
// relative to the document's own folder.
TEST(SmilFile, AClipsPageIsTheFileItsTextNamesFromTheDocumentsFolder) {
    auto smil = std::make_shared<Resource>();
    smil->href = QStringLiteral("Overlays/book.smil");
    smil->relativeHref = QStringLiteral("OEBPS/Overlays/book.smil");
    QList<Spine::Item> spine;
    // The first and third pages share the file name p1.xhtml in different folders, so matching by
    // name alone would mix them up. The second keeps its space percent-encoded.
    for (const char* href : {"Text/p1.xhtml", "Text/p%202.xhtml", "Overlays/p1.xhtml"}) {
        auto page = std::make_shared<Resource>();
        page->href = QString::fromUtf8(href);
        page->relativeHref = QStringLiteral("OEBPS/") + page->href.value();
        spine.append({true, page});
    }
    // Clips lie both inside the seq and beside it, and the flattened list has to keep document
    // order. The source of e goes two steps up from OEBPS/Overlays, which is above OEBPS, so it
    // matches no page.
    const SmilFile file{smil,
                        {element(QStringLiteral("seq"), {},
                                 {par("a", "../Text/p1.xhtml#s1"), par("b", "../Text/p%202.xhtml#s1"),
                                  par("c", "p1.xhtml#s2"), par("none", std::nullopt)}),
                         par("d", "../Text/p1.xhtml#s3"), par("e", "../../p1.xhtml#s4")}};
    const QList<SmilElementPtr> clips = SmilFile::clips(file.data);
    QStringList order;
    for (const SmilElementPtr& clip : clips) {
        const ResourcePtr page = file.pageOf(*clip, spine);
        // Writes each clip as id@page#fragment, with "-" when no page is found, so one list
        // comparison checks order, page and fragment together.
        order << idOf(clip) + u'@' + (page ? *page->href : QStringLiteral("-")) + u'#' + SmilFile::fragmentOf(*clip);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("a@Text/p1.xhtml#s1"), QStringLiteral("b@Text/p%202.xhtml#s1"),
                                  QStringLiteral("c@Overlays/p1.xhtml#s2"), QStringLiteral("d@Text/p1.xhtml#s3"),
                                  QStringLiteral("e@-#s4")}))
        << "clips without a text source are left out; a source climbing out of the book names no page";
    // Fragments are gathered from the nested and the outer list alike. The s2 of clip c is absent
    // because its p1.xhtml is the one in Overlays.
    EXPECT_EQ(file.fragmentsOn(*spine[0].resource), (QStringList{QStringLiteral("s1"), QStringLiteral("s3")}));
    EXPECT_EQ(file.fragmentsOn(*spine[1].resource), QStringList{QStringLiteral("s1")});
}
