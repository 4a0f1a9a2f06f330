#pragma once

#include <zEREZed/Highlight.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zEREZed {

/// The highlights a person made, with their styles and notes, kept per book in a folder of
/// the user's own: one JSON file for each book of each reader identity (the identity that
/// selects the reader's preference store), replaced atomically (temporary file, then rename)
/// at every change, so an interrupted write leaves the earlier file whole.
///
/// A book's file that cannot be read counts as no highlights and is reported in the log
/// (category "zEREZed.Highlights"); before that book's next change it is moved aside, next to
/// where it was, so that nothing it held is overwritten. Other books' files are untouched.
///
/// Plain synchronous file work on the caller's thread (the reader's screens and pages call it
/// on the main thread); every call reads the files again, so two stores on one folder agree,
/// and a change holds the book's lock file while it reads and replaces the book's file, so
/// changes from two processes (or threads) are all kept.
class HighlightStore {
public:
    explicit HighlightStore(QString folder);
    /// The store beside the reader's preferences: the folder "Highlights" next to the file of
    /// the standard user defaults (which tests point at a folder of their own).
    static HighlightStore standard();

    const QString& folder() const { return m_folder; }
    /// Where the highlights of a book of the identity are kept.
    QString fileFor(const std::optional<QString>& identifier, const QString& bookId) const;

    /// The book's highlights, in the order of the book: by page, then by place on the page.
    QList<std::shared_ptr<Highlight>> highlights(const std::optional<QString>& identifier,
                                                 const QString& bookId) const;
    /// The highlights of every book of the identity.
    QList<std::shared_ptr<Highlight>> all(const std::optional<QString>& identifier) const;
    /// Adds the highlight to its book, or replaces the one with its id. None when it is kept,
    /// else what went wrong (the file as it was stays).
    std::optional<QString> save(const std::optional<QString>& identifier, const Highlight& highlight);
    /// Removes the highlight with the id from the book; false when it held none or the file
    /// could not be written.
    bool remove(const std::optional<QString>& identifier, const QString& bookId, const QString& highlightId);

private:
    QString m_folder;
};

} // namespace zEREZed
