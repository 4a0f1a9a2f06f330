#include <zEREZed/ColorText.h>
#include <zEREZed/PageHTML.h>

#include <gtest/gtest.h>

using namespace zEREZed;

namespace {

PageHTMLInputs inputs(QStringList css = {}, QStringList js = {}) {
    PageHTMLInputs made;
    made.cssFilePaths = std::move(css);
    made.jsFilePaths = std::move(js);
    made.mediaOverlayColor = QColor(0x6A, 0xCC, 0x50);
    return made;
}

const QString colours =
    QStringLiteral("<script type=\"text/javascript\">setMediaOverlayStyleColors(\"#6ACC50\", \"%1\")</script>")
        .arg(hexString(highlightColor(QColor(0x6A, 0xCC, 0x50)), false));

TEST(PageHTML, headHoldsStyleSheetsScriptsAndColoursInOrder) {
    EXPECT_EQ(pageHeadContent(inputs()), QStringLiteral("<head>\n") + colours);
    EXPECT_EQ(pageHeadContent(inputs({QStringLiteral("/a.css"), QStringLiteral("/b.css")}, {QStringLiteral("/s.js")})),
              QStringLiteral("<head>\n"
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"/a.css\"/>\n"
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"/b.css\"/>\n"
                             "<script type=\"text/javascript\" src=\"/s.js\"></script>\n") +
                  colours);
}

TEST(PageHTML, pathsAreEscapedSoTheyCannotLeaveTheirAttribute) {
    const QString head = pageHeadContent(
        inputs({QStringLiteral("/x\"><script>alert(1)</script>.css")}, {QStringLiteral("/a&b'.js")}));
    EXPECT_TRUE(head.contains(QStringLiteral("href=\"/x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;.css\"")));
    EXPECT_TRUE(head.contains(QStringLiteral("src=\"/a&amp;b&#39;.js\"")));
    EXPECT_FALSE(head.contains(QStringLiteral("<script>alert")));
}

TEST(PageHTML, classListFollowsThePreferences) {
    struct Case {
        ReaderFont font;
        MediaOverlayStyle style;
        bool night;
        ReaderFontSize size;
        const char* classes;
    };
    const Case cases[] = {
        {ReaderFont::andada, MediaOverlayStyle::default_, false, ReaderFontSize::m, "andada mediaOverlayStyle0 textSizeThree"},
        {ReaderFont::lato, MediaOverlayStyle::underline, true, ReaderFontSize::xl, "lato mediaOverlayStyle1 nightMode textSizeFive"},
        {ReaderFont::lora, MediaOverlayStyle::textColor, false, ReaderFontSize::xs, "lora mediaOverlayStyle2 textSizeOne"},
        {ReaderFont::raleway, MediaOverlayStyle::default_, true, ReaderFontSize::s, "raleway mediaOverlayStyle0 nightMode textSizeTwo"},
        {ReaderFont::andada, MediaOverlayStyle::default_, false, ReaderFontSize::l, "andada mediaOverlayStyle0 textSizeFour"},
    };
    for (const Case& testCase : cases) {
        PageHTMLInputs made = inputs();
        made.font = testCase.font;
        made.mediaOverlayStyle = testCase.style;
        made.nightMode = testCase.night;
        made.fontSize = testCase.size;
        EXPECT_EQ(pageClassList(made), QString::fromUtf8(testCase.classes));
    }
}

TEST(PageHTML, documentRewritesExactTagsEveryTimeTheyOccur) {
    const QString head = pageHeadContent(inputs());
    const QString classes = QStringLiteral("<html class=\"andada mediaOverlayStyle0 textSizeThree\" ");
    struct Case {
        QString text;
        QString document;
    };
    const Case cases[] = {
        {QStringLiteral("<html xmlns=\"x\"><head></head><body/></html>"),
         classes + QStringLiteral("xmlns=\"x\">") + head + QStringLiteral("<script></script></head><body/></html>")},
        // An html tag without attributes, or in capitals, gets no class; nor a head tag with attributes.
        {QStringLiteral("<html><head id=\"h\"></head></html>"),
         QStringLiteral("<html><head id=\"h\"><script></script></head></html>")},
        {QStringLiteral("<HTML lang=\"en\"><HEAD></HEAD></HTML>"), QStringLiteral("<HTML lang=\"en\"><HEAD></HEAD></HTML>")},
        // A tag that already has a class gets a second one before it.
        {QStringLiteral("<html class=\"own\">"), classes + QStringLiteral("class=\"own\">")},
        // "<head>" twice (one in a comment) gets the content twice.
        {QStringLiteral("<!-- <head> --><head>"), QStringLiteral("<!-- ") + head + QStringLiteral(" -->") + head},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(pageDocument(testCase.text, inputs()), testCase.document) << testCase.text.toStdString();
    }
}

} // namespace

TEST(PageHTML, picturesInTheSpineArePagesOfTheirOwn) {
    for (const char* name : {"image/jpeg", "image/png", "image/gif", "image/webp", " IMAGE/PNG"}) {
        EXPECT_TRUE(zEREZed::isPicturePage(QString::fromLatin1(name))) << name;
    }
    for (const char* name : {"image/svg+xml", "application/xhtml+xml", "text/html", ""}) {
        EXPECT_FALSE(zEREZed::isPicturePage(QString::fromLatin1(name))) << name;
    }
    // The name stays one relative URL inside its attribute, whatever it holds.
    const QString page = zEREZed::picturePageText(QStringLiteral("p 1#\"<x>.jpg"));
    EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"p%201%23%22%3Cx%3E.jpg\" alt=\"\"/>"))) << page.toStdString();
    // The page document fills it like any other page.
    const QString document = zEREZed::pageDocument(page, zEREZed::PageHTMLInputs{});
    EXPECT_TRUE(document.contains(QStringLiteral("<html class=\""))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("<script></script></head>")));
}

TEST(PageHTML, anSVGDocumentIsShownInAPageWithAHead) {
    for (const char* name : {"image/svg+xml", " IMAGE/SVG+XML"}) {
        EXPECT_TRUE(isSVGPage(QString::fromLatin1(name))) << name;
    }
    for (const char* name : {"image/png", "application/xhtml+xml", ""}) {
        EXPECT_FALSE(isSVGPage(QString::fromLatin1(name))) << name;
    }
    // The drawing's text stays as the book wrote it, in the page's body; the page document
    // gives the page its scripts and classes.
    const QString svg = QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
                                       "<text id=\"t1\">A &amp; &lt;b&gt;</text></svg>");
    const PageHTMLInputs scripted = inputs({}, {QStringLiteral("Bridge.js")});
    const QString document = pageDocument(svgPageText(svg), scripted);
    EXPECT_TRUE(document.contains(QStringLiteral("<html class=\""))) << document.toStdString();
    EXPECT_TRUE(document.contains(pageHeadContent(scripted))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("<body>") + svg + QStringLiteral("</body>"))) << document.toStdString();
}

// The engine reads a page as HTML, which knows no internal subset: what follows the subset's
// first ">" would show as text. The page goes without the subset and without references to
// what it declares, none of which is ever expanded; names HTML knows it reads itself.
TEST(PageHTML, theDocumentTypeLosesItsInternalSubsetAndItsEntitiesAreNeverExpanded) {
    struct Case {
        QString text;
        QString page;
    };
    const QString bomb = QStringLiteral("<!ENTITY a \"lol\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">");
    Case manyEntities{QStringLiteral("<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">"), QStringLiteral("<!DOCTYPE html>")};
    for (int entity = 0; entity < 20000; ++entity) {
        manyEntities.text += QStringLiteral("<!ENTITY e%1 \"x\">").arg(entity);
    }
    manyEntities.text += QStringLiteral("]><html><body>");
    manyEntities.page += QStringLiteral("<html><body>");
    for (int entity = 0; entity < 20000; entity += 10) {
        manyEntities.text += QStringLiteral("<p>&e%1;%1&nbsp;&e%1;</p>").arg(entity);
        manyEntities.page += QStringLiteral("<p>%1&nbsp;</p>").arg(entity);
    }
    manyEntities.text += QStringLiteral("</body></html>");
    manyEntities.page += QStringLiteral("</body></html>");
    const Case cases[] = {
        {QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE html [") + bomb +
             QStringLiteral("]>\n<html><body><p>&c;A&b;</p></body></html>"),
         QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html><body><p>A</p></body></html>")},
        // Over several lines, with an external identifier; ">" and "]" inside quoted values,
        // comments and processing instructions end nothing; a parameter entity is the
        // subset's own; "&nbsp;" and "&amp;" are HTML's.
        {QStringLiteral("\xFEFF<!-- first --><!doctype html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x[1].dtd\" [\n"
                        "  <!-- a ]> comment -->\n  <!ENTITY j 'x>y]'>\n  <?pi ]> ?>\n"
                        "  <!ENTITY % p \"<!ENTITY q 'z'>\">\n  <!ENTITY nbsp \"&#160;\">\n"
                        "  <!ENTITY\tamp \"&#38;\">\n  <!ENTITY \u4E00 \"\u4E00\">\n]\n>\n"
                        "<html><p title=\"&j;\">&j;&nbsp;&amp;&p;&\u4E00;&jj;</p></html>"),
         QStringLiteral("\xFEFF<!-- first --><!doctype html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x[1].dtd\">\n"
                        "<html><p title=\"\">&nbsp;&amp;&p;&jj;</p></html>")},
        // Nothing to take out: no subset, one after the first element, one not closed.
        {QStringLiteral("<!DOCTYPE html>\n<html><p>&j;</p></html>"), QString()},
        {QStringLiteral("<!DOCTYPE html SYSTEM \"a[b>\">\n<html/>"), QString()},
        {QStringLiteral("<html><!DOCTYPE html [<!ENTITY j \"x\">]><p>&j;</p></html>"), QString()},
        {QStringLiteral("<!DOCTYPE html [<!ENTITY j \"x\">\n<html><p>&j;</p></html>"), QString()},
        {QStringLiteral("<!DOCTYPE html [<!ENTITY j \"x]>\n<html><p>&j;</p></html>"), QString()},
        // Twenty thousand entities declared, a tenth of them referred to, "&nbsp;" among them:
        // each reference goes, HTML's stays.
        manyEntities,
    };
    for (const Case& testCase : cases) {
        const QString expected = testCase.page.isNull() ? testCase.text : testCase.page;
        EXPECT_EQ(withoutInternalSubset(testCase.text).toStdString(), expected.toStdString());
    }
    // The page document is made from the text without it.
    const QString document = pageDocument(cases[0].text, inputs());
    EXPECT_FALSE(document.contains(QStringLiteral("]>"))) << document.toStdString();
    EXPECT_FALSE(document.contains(QStringLiteral("ENTITY"))) << document.toStdString();
}
