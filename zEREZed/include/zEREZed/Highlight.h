#pragma once

#include <Platform/Concurrency/Async.h>

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zEREZed {

class EPUBPageView;
class ReaderConfiguration;

/// The five ways a passage can be marked; the raw values are what the page script and the
/// preference store keep.
enum class HighlightStyle : int { yellow = 0, green = 1, blue = 2, pink = 3, underline = 4 };

/// The style of a raw value 0 to 4; none for any other value.
std::optional<HighlightStyle> highlightStyleFromRawValue(qint64 rawValue);

namespace HighlightStyles {
/// The page class of a raw style; any value other than 1 to 4 is yellow's.
QString classForStyle(qint64 rawValue);
/// The style whose class is exactly `className`; yellow for any other text.
HighlightStyle styleForClass(const QString& className);
/// The marking colour (the underline's line colour for `underline`); alpha lower at night.
/// Any value other than 1 to 4 gives yellow's colour.
QColor colorForStyle(qint64 rawValue, bool nightMode);
} // namespace HighlightStyles

/// One marked passage of a page. Shared by reference between the page view's actions, the
/// note editor and the highlight list, so a note written in one is seen by all.
class Highlight {
public:
    /// What to look for in a page's HTML.
    struct MatchingHighlight {
        QString text;
        QString id;
        QString startOffset;
        QString endOffset;
        QString bookId;
        int currentPage = 0;
    };

    Highlight(QString bookId, QString content, QString contentPost, QString contentPre, QDateTime date,
              QString highlightId, int page, int type, qint64 startOffset, qint64 endOffset,
              std::optional<QString> noteForHighlight);

    QString bookId;
    QString content;
    QString contentPost;
    QString contentPre;
    QDateTime date;
    QString highlightId;
    int page = 0;
    int type = 0;
    qint64 startOffset = -1;
    qint64 endOffset = -1;
    std::optional<QString> noteForHighlight;

    /// The book id of a book file's name: the name without its extension.
    static QString bookIdForName(const QString& name);
    /// Reads the first highlight element with the id out of the page HTML, with up to 30
    /// UTF-16 units of text on either side (markup cut off); none when there is none.
    static std::shared_ptr<Highlight> matchHighlight(const MatchingHighlight& matching);
    /// The texts of the sentence wrappers joined; the text itself when it has none or they
    /// hold nothing.
    static QString removeSentenceSpam(const QString& text);
    /// Asks the page's script to unwrap the element; none without a page or when the script
    /// fails (then a line on standard output says so).
    static Platform::Async<std::optional<QString>> removeFromHTMLById(std::shared_ptr<EPUBPageView> page,
                                                                      QString highlightId);

    // The store of the person's highlights (`HighlightStore::standard()`), under the
    // configuration's identifier and the highlight's book.
    /// Keeps the highlight (or its new note or style); the completion gets what went wrong.
    void persist(const ReaderConfiguration& configuration,
                 const std::function<void(const std::optional<QString>& error)>& completion = {}) const;
    void remove(const ReaderConfiguration& configuration) const;
    static QList<std::shared_ptr<Highlight>> all(const ReaderConfiguration& configuration);
    /// The book's highlights in the order of the book; only those of `page` when one is given.
    static QList<std::shared_ptr<Highlight>> allByBookId(const ReaderConfiguration& configuration,
                                                         const QString& bookId, std::optional<int> page);
    static std::shared_ptr<Highlight> getById(const ReaderConfiguration& configuration, const QString& highlightId);
    static void removeById(const ReaderConfiguration& configuration, const QString& highlightId);
    static void updateById(const ReaderConfiguration& configuration, const QString& highlightId, HighlightStyle type);
};

} // namespace zEREZed
