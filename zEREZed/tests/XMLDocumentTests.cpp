/*
 * Checks what XMLDocument answers to queries and which inputs it refuses. The first test walks
 * small literal documents through chained child lookups; the others build malformed, very deep or
 * entity-laden input and look at whether parsing throws or what text is left. Each test makes its
 * own documents, so no state or order links them.
 */
#include <zEREZed/XMLDocument.h>

#include <gtest/gtest.h>

using zEREZed::XMLDocument;
using zEREZed::XMLDocumentError;

TEST(XMLDocument, NamesAreQualifiedAsWrittenAndMissingChildrenChainToEmptyAnswers) {
    const XMLDocument document("<package xmlns:dc='x'><metadata><dc:title> A  </dc:title>"
                               "<dc:title>B</dc:title><meta property='p'/></metadata></package>");
    const auto metadata = document.root().child(QStringLiteral("metadata"));
    // The source holds " A  ", so text comes back trimmed, and child() picks the first of the two
    // titles.
    EXPECT_EQ(metadata.child(QStringLiteral("dc:title")).text(), QStringLiteral("A"));
    const auto titles = metadata.child(QStringLiteral("dc:title")).all();
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->size(), 2);
    // An element that exists but holds no text gives no text at all, like a missing one.
    EXPECT_FALSE(metadata.child(QStringLiteral("meta")).text());
    EXPECT_EQ(metadata.child(QStringLiteral("meta")).attributes().value(QStringLiteral("property")), "p");

    // A name without a prefix finds children written with one; a prefixed name only its own.
    const XMLDocument prefixed("<o:package xmlns:o='y'><o:manifest><o:item id='1'/><item id='2'/><p:item id='3'/>"
                               "</o:manifest></o:package>");
    const auto manifest = prefixed.root().child(QStringLiteral("manifest"));
    EXPECT_EQ(manifest.children(QStringLiteral("item")).size(), 3);
    EXPECT_EQ(manifest.child(QStringLiteral("item")).attribute(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_EQ(manifest.children(QStringLiteral("p:item")).size(), 1);
    EXPECT_TRUE(manifest.child(QStringLiteral("q:item")).isEmpty());

    const auto missing = document.root().child(QStringLiteral("nope")).child(QStringLiteral("deeper"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(missing.name(), "");
    EXPECT_FALSE(missing.text());
    EXPECT_TRUE(missing.attributes().isEmpty());
    EXPECT_TRUE(missing.children().isEmpty());
    // On a missing element all() has no value, while children() is an empty list.
    EXPECT_FALSE(missing.all());
}

TEST(XMLDocument, MalformedInputFailsWithTheDocumentError) {
    EXPECT_THROW(XMLDocument("<a><b></a>"), XMLDocumentError);
    EXPECT_THROW(XMLDocument(""), XMLDocumentError);
}

TEST(XMLDocument, DeepNestingFailsInsteadOfOverflowingTheStack) {
    const int depth = 200000;
    QByteArray hostile;
    // Each level takes 7 bytes, 3 to open and 4 to close: 1,400,000 bytes in all.
    hostile.reserve(depth * 7);
    for (int i = 0; i < depth; ++i) {
        hostile += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        hostile += "</a>";
    }
    // Braces matter: with parentheses the statement would declare a variable named hostile.
    EXPECT_THROW(XMLDocument{hostile}, XMLDocumentError);

    // Here the nesting sits inside the DOCTYPE, and the document has just one element.
    QByteArray doctype = "<!DOCTYPE a [";
    for (int i = 0; i < depth; ++i) {
        doctype += "<![ <!x ";
    }
    doctype += "]><a/>";
    EXPECT_THROW(XMLDocument{doctype}, XMLDocumentError);

    // The limit is inclusive: exactly maximumDepth levels must still parse.
    QByteArray fine;
    for (int i = 0; i < XMLDocument::maximumDepth; ++i) {
        fine += "<a>";
    }
    for (int i = 0; i < XMLDocument::maximumDepth; ++i) {
        fine += "</a>";
    }
    EXPECT_NO_THROW(XMLDocument{fine});
}

TEST(XMLDocument, EntitiesAreNeverExpandedAndExternalOnesNeverLoaded) {
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'>";
    // Each entity holds ten references to the one before: a is 10 characters, a1 would be 100, and
    // a9 10^10.
    for (int i = 1; i < 10; ++i) {
        laughs += QStringLiteral("<!ENTITY a%1 '&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;'>")
                      .arg(i)
                      .arg(i == 1 ? QString() : QString::number(i - 1))
                      .toUtf8();
    }
    laughs += "<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r><t>&a9;</t><u>&x;</u></r>";
    const XMLDocument document(laughs);
    // Expanding even a single innermost entity would give 10 characters.
    EXPECT_LT(document.root().child(QStringLiteral("t")).text().value_or(QString()).size(), 10);
    EXPECT_FALSE(document.root().child(QStringLiteral("u")).text().value_or(QString()).contains("root"));
}
