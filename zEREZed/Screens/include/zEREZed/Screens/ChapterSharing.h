#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/ReaderConfiguration.h>

#include <QString>

#include <optional>

namespace zEREZed {

/// What a share of the reader says: a subject line, a plain text and an HTML body for mail.
struct ShareTexts {
    QString subject;
    QString text;
    QString html;
};

/// The texts that share a whole chapter (`passage` none: line breaks become "<br />" in the
/// HTML) or a passage of it (kept as it is, under the chapter's name). Missing title, author
/// or chapter name are empty texts.
ShareTexts chapterShareTexts(const ReaderConfiguration& configuration, const ePUB::Book& book,
                             const std::optional<QString>& chapterName, const QString& chapterText);
ShareTexts passageShareTexts(const ReaderConfiguration& configuration, const ePUB::Book& book,
                             const std::optional<QString>& chapterName, const QString& passage);

} // namespace zEREZed
