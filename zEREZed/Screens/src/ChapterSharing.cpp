/*
 * Builds the subject, the plain text and the HTML for sharing a chapter or a passage. The two
 * public functions differ in the subject they choose and in the HTML block they make of the
 * quotation; one shared helper then adds the book's title, author and link. A book without titles
 * or creators gives empty strings in their place.
 */
#include <zEREZed/Screens/ChapterSharing.h>

#include <QRegularExpression>

namespace zEREZed {

namespace {

// Adds the first title in curly quotes: the subject Excerpt from and the title Emma give Excerpt
// from “Emma”. Without a title the subject stands alone, with no empty quotes.
QString subjectLine(const QString& subject, const ePUB::Book& book) {
    if (book.metadata.titles.isEmpty()) {
        return subject;
    }
    return subject + QStringLiteral(" \u201C") + book.metadata.titles.front() + QStringLiteral("\u201D");
}

// Takes the quotation twice: quoteBlock is finished markup for the HTML, quoted is the bare text
// for the plain version. Of several titles or creators the first is used.
ShareTexts texts(const ReaderConfiguration& configuration, const ePUB::Book& book, const QString& subject,
                 const QString& quoteBlock, const QString& chapterName, const QString& quoted) {
    const QString title = book.metadata.titles.isEmpty() ? QString() : book.metadata.titles.front();
    const QString author = book.metadata.creators.isEmpty() ? QString() : book.metadata.creators.front().name;
    QString html = QStringLiteral("<html><body>") + quoteBlock + QStringLiteral("<center><p style=\"color:gray\">") +
                   configuration.localizedShareAllExcerptsFrom + QStringLiteral("</p>") + QStringLiteral("<b>") + title +
                   QStringLiteral("</b><br />") + configuration.localizedShareBy + QStringLiteral(" <i>") + author +
                   QStringLiteral("</i><br />");
    // The link is optional; without one the HTML ends after the author.
    if (const auto& link = configuration.localizedShareWebLink) {
        const QString target = link->toString();
        html += QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + target + QStringLiteral("</a>");
    }
    html += QStringLiteral("</center></body></html>");
    const QString text = chapterName + QStringLiteral("\n\n\u201C") + quoted + QStringLiteral("\u201D \n\n") + title +
                         QStringLiteral(" \n") + configuration.localizedShareBy + QStringLiteral(" ") + author;
    return ShareTexts{subjectLine(subject, book), text, html};
}

} // namespace

// A run of line breaks becomes a single break in the HTML, so two lines parted by an empty one end
// up directly below each other. The plain text keeps the original breaks. The chapter name appears
// in the plain text but not in the HTML.
ShareTexts chapterShareTexts(const ReaderConfiguration& configuration, const ePUB::Book& book,
                             const std::optional<QString>& chapterName, const QString& chapterText) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r]+"));
    QString withBreaks = chapterText;
    withBreaks.replace(lineBreaks, QStringLiteral("<br />"));
    const QString block = QStringLiteral("<br /><hr> <p>") + withBreaks + QStringLiteral("</p> <hr><br />");
    return texts(configuration, book, configuration.localizedShareChapterSubject, block, chapterName.value_or(QString()),
                 chapterText);
}

// Unlike a whole chapter, a passage carries the chapter name in the HTML too, as a paragraph of
// its own, and its line breaks are left as they are.
ShareTexts passageShareTexts(const ReaderConfiguration& configuration, const ePUB::Book& book,
                             const std::optional<QString>& chapterName, const QString& passage) {
    const QString name = chapterName.value_or(QString());
    const QString block = QStringLiteral("<br /><hr> <p>") + name + QStringLiteral("</p><p>") + passage +
                          QStringLiteral("</p> <hr><br />");
    return texts(configuration, book, configuration.localizedShareHighlightSubject, block, name, passage);
}

} // namespace zEREZed
