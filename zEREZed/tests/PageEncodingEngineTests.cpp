// A book's page as the reader shows it in the real web engine: its text as the book has it,
// whatever the page declares about its encoding or its document type.

#include "EnginePage.h"

#include <Platform/Concurrency/BlockingWait.h>

#include <gtest/gtest.h>

using namespace zEREZed;

// Content documents are UTF-8 unless they say otherwise: a page with neither an XML
// declaration nor a charset shows its curly quote, Japanese and Arabic as they are.
TEST(PageEncoding, aPageThatDeclaresNoEncodingShowsItsUtf8TextExactly) {
    const QString text = QStringLiteral("The actor\u2019s line: \u4FF3\u512A\u306E\u53F0\u8A5E, "
                                        "\u0627\u0644\u0645\u0645\u062B\u0644.");
    testbooks::EnginePage shown("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                                "<body><p id=\"t\">" +
                                    text.toUtf8() + "</p></body></html>",
                                QSize(300, 200));
    ASSERT_EQ(shown.page->status.value(), EPUBPageView::Status::loaded);
    ASSERT_NE(shown.engine, nullptr);
    const QVariant read =
        Platform::blockingWait(shown.engine->evaluate(QStringLiteral("document.getElementById('t').textContent")));
    EXPECT_EQ(read.toString().toStdString(), text.toStdString());
}

// The engine reads the page as HTML: an internal subset (here an entity bomb, with a ">" in a
// value) would show from its first ">" on. The page shows its text alone, nothing of the
// subset and no entity of it expanded.
TEST(PageEncoding, aPageWhoseDocumentTypeHasAnInternalSubsetShowsOnlyItsText) {
    testbooks::EnginePage shown("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE html [\n  <!ENTITY a \"lol\">\n"
                                "  <!ENTITY j \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                                "  <!ENTITY q 'x > y'>\n]>\n"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                                "<body><p>&j;First line&q;</p></body></html>",
                                QSize(300, 200));
    ASSERT_EQ(shown.page->status.value(), EPUBPageView::Status::loaded);
    ASSERT_NE(shown.engine, nullptr);
    const QVariant read = Platform::blockingWait(shown.engine->evaluate(QStringLiteral("document.body.innerText")));
    EXPECT_EQ(read.toString().trimmed().toStdString(), "First line");
}
