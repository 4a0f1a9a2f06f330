/*
 * Turns marked-up page text into highlight records, and holds the table of highlight styles.
 * matchHighlight() finds one highlight in the page's HTML, cuts out the text around it as context
 * and reads its style from the class name. Saving, listing and removing records go through the
 * standard HighlightStore under the configuration's identifier. removeFromHTMLById() changes the
 * page alone, so taking a highlight off the page and out of the store are two separate calls.
 */
#include <zEREZed/EPUBPageView.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/HighlightStore.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ScriptReplies.h>

#include <QRegularExpression>

#include <array>
#include <cstdio>

namespace zEREZed {

namespace {

// One highlight style: its class name in the page, its colour from 0 to 255 per channel, and the
// opacity it has in night mode.
struct StyleEntry {
    const char* className;
    int red, green, blue;
    double nightAlpha;
};

// The row number is the raw style value: entryFor() indexes by it and styleForClass() casts it to
// HighlightStyle. Reordering the rows would change the look of highlights already stored.
constexpr std::array<StyleEntry, 5> styleTable{{
    {"highlight-yellow", 255, 235, 107, 0.9},
    {"highlight-green", 192, 237, 114, 0.9},
    {"highlight-blue", 173, 216, 255, 0.9},
    {"highlight-pink", 255, 176, 202, 0.9},
    {"highlight-underline", 240, 40, 20, 0.6},
}};

const StyleEntry& entryFor(qint64 rawValue) {
    // Any number outside the table falls back to yellow: 3 gives pink, while 7 and -1 give row 0.
    return rawValue >= 1 && rawValue <= 4 ? styleTable[static_cast<size_t>(rawValue)] : styleTable[0];
}

constexpr qsizetype contextLength = 30;

// The window of text just before `end`, never starting in the middle of a surrogate pair.
QString textBefore(const QString& text, qsizetype end) {
    // With 50 units before the highlight the window starts at 20; with only 12 it starts at 0.
    qsizetype start = std::max<qsizetype>(0, end - contextLength);
    // A low surrogate here has its first half outside the window, so the window starts one unit
    // later and holds 29 units.
    if (start > 0 && start < end && text.at(start).isLowSurrogate()) {
        ++start;
    }
    return text.mid(start, end - start);
}

// The window of text just after `start`, never ending in the middle of a surrogate pair.
QString textAfter(const QString& text, qsizetype start) {
    qsizetype end = std::min<qsizetype>(text.size(), start + contextLength);
    // A high surrogate as the last unit has lost its second half, so it is dropped.
    if (end < text.size() && end > start && text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.mid(start, end - start);
}

qint64 offsetOrMissing(const QString& text) {
    // An offset that cannot be read as a number becomes -1, which keeps it apart from a real
    // offset of 0.
    return integerReply(text).value_or(-1);
}

} // namespace

// Stricter than the lookups in HighlightStyles: a number outside 0 to 4 gives nullopt here, not
// yellow.
std::optional<HighlightStyle> highlightStyleFromRawValue(qint64 rawValue) {
    if (rawValue < 0 || rawValue > 4) {
        return std::nullopt;
    }
    return static_cast<HighlightStyle>(rawValue);
}

QString HighlightStyles::classForStyle(qint64 rawValue) {
    return QString::fromLatin1(entryFor(rawValue).className);
}

// The whole class attribute must equal a table name; an unknown class, or one with further names
// beside it, counts as yellow.
HighlightStyle HighlightStyles::styleForClass(const QString& className) {
    for (size_t i = 0; i < styleTable.size(); ++i) {
        if (className == QLatin1String(styleTable[i].className)) {
            return static_cast<HighlightStyle>(i);
        }
    }
    return HighlightStyle::yellow;
}

QColor HighlightStyles::colorForStyle(qint64 rawValue, bool nightMode) {
    const StyleEntry& entry = entryFor(rawValue);
    // The channels are scaled to 0 to 1, so 255 becomes 1.0. By day the colour is opaque; at night
    // yellow gets 0.9 and underline 0.6.
    return QColor::fromRgbF(static_cast<float>(entry.red / 255.0), static_cast<float>(entry.green / 255.0),
                            static_cast<float>(entry.blue / 255.0),
                            static_cast<float>(nightMode ? entry.nightAlpha : 1.0));
}

Highlight::Highlight(QString bookId, QString content, QString contentPost, QString contentPre, QDateTime date,
                     QString highlightId, int page, int type, qint64 startOffset, qint64 endOffset,
                     std::optional<QString> noteForHighlight)
    : bookId(std::move(bookId)),
      content(std::move(content)),
      contentPost(std::move(contentPost)),
      contentPre(std::move(contentPre)),
      date(std::move(date)),
      highlightId(std::move(highlightId)),
      page(page),
      type(type),
      startOffset(startOffset),
      endOffset(endOffset),
      noteForHighlight(std::move(noteForHighlight)) {}

QString Highlight::bookIdForName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a.b.epub" becomes "a.b". A name whose only dot comes first,
    // such as ".epub", stays whole, so the id does not become empty.
    return dot > 0 ? name.left(dot) : name;
}

// Builds a record from the page's HTML, or returns null when the id is not found there. The first
// capture is the class and the second the highlighted content, which ends at the nearest closing
// tag. The record is not saved here.
std::shared_ptr<Highlight> Highlight::matchHighlight(const MatchingHighlight& matching) {
    // The id comes from the page: escaped, so that it is looked for as text and can neither
    // break the pattern nor widen it.
    const QRegularExpression pattern(QStringLiteral("<highlight id=\"") + QRegularExpression::escape(matching.id) +
                                     QStringLiteral("\" onclick=\".*?\" class=\"(.*?)\">([\\s\\S]*?)</highlight>"));
    if (!pattern.isValid()) {
        return nullptr;
    }
    const QRegularExpressionMatch match = pattern.match(matching.text);
    if (!match.hasMatch()) {
        return nullptr;
    }
    QString prefix = textBefore(matching.text, match.capturedStart(0));
    QString suffix = textAfter(matching.text, match.capturedEnd(0));
    // The window may begin inside a tag or hold whole ones, so only the text after the last '>' is
    // kept. The suffix is cut at its first '<' in the same way, and either can end up empty.
    if (const qsizetype lastTagEnd = prefix.lastIndexOf(QLatin1Char('>')); lastTagEnd >= 0) {
        prefix = prefix.mid(lastTagEnd + 1);
    }
    if (const qsizetype firstTagStart = suffix.indexOf(QLatin1Char('<')); firstTagStart >= 0) {
        suffix = suffix.left(firstTagStart);
    }
    const auto type = static_cast<int>(HighlightStyles::styleForClass(match.captured(1)));
    // The constructor takes the text after the highlight before the text in front of it. Both are
    // strings, so the compiler would not notice a swap.
    return std::make_shared<Highlight>(matching.bookId, removeSentenceSpam(match.captured(2)),
                                       removeSentenceSpam(suffix), removeSentenceSpam(prefix),
                                       QDateTime::currentDateTime(), matching.id, matching.currentPage, type,
                                       offsetOrMissing(matching.startOffset), offsetOrMissing(matching.endOffset),
                                       std::nullopt);
}

// Joins the text inside the sentence spans and drops what lies between or around them: two spans
// holding "One." and "Two." give "One.Two.".
QString Highlight::removeSentenceSpam(const QString& text) {
    static const QRegularExpression wrapper(QStringLiteral("<span class=\"sentence\">([\\s\\S]*?)</span>"));
    QString joined;
    bool found = false;
    for (auto it = wrapper.globalMatch(text); it.hasNext();) {
        joined += it.next().captured(1);
        found = true;
    }
    // Text without such spans, or with empty ones only, comes back unchanged.
    return found && !joined.isEmpty() ? joined : text;
}

// Page and id are taken by value, so both stay alive while the coroutine waits for the page.
Platform::Async<std::optional<QString>> Highlight::removeFromHTMLById(std::shared_ptr<EPUBPageView> page,
                                                                      QString highlightId) {
    if (!page) {
        co_return std::nullopt;
    }
    std::optional<QString> result = co_await page->removeHighlightById(std::move(highlightId));
    // A page that gives no result is reported on stdout; a null page returns the same nullopt
    // silently.
    if (!result) {
        std::fputs("Error removing Highlight from page\n", stdout);
        std::fflush(stdout);
    }
    co_return result;
}

void Highlight::persist(const ReaderConfiguration& configuration,
                        const std::function<void(const std::optional<QString>&)>& completion) const {
    // The save is finished before the completion is called, and the completion runs before
    // persist() returns. It may be left empty.
    const std::optional<QString> error = HighlightStore::standard().save(configuration.identifier, *this);
    if (completion) {
        completion(error);
    }
}

void Highlight::remove(const ReaderConfiguration& configuration) const {
    HighlightStore::standard().remove(configuration.identifier, bookId, highlightId);
}

QList<std::shared_ptr<Highlight>> Highlight::all(const ReaderConfiguration& configuration) {
    return HighlightStore::standard().all(configuration.identifier);
}

QList<std::shared_ptr<Highlight>> Highlight::allByBookId(const ReaderConfiguration& configuration,
                                                         const QString& bookId, std::optional<int> page) {
    QList<std::shared_ptr<Highlight>> highlights = HighlightStore::standard().highlights(configuration.identifier, bookId);
    // The store is asked for the whole book and the page filter is applied to that list; without a
    // page number all of the book's highlights are returned.
    if (page) {
        highlights.removeIf([&](const auto& highlight) { return highlight->page != *page; });
    }
    return highlights;
}

std::shared_ptr<Highlight> Highlight::getById(const ReaderConfiguration& configuration, const QString& highlightId) {
    // Searches the highlights of all books under this identifier one by one, as the book is not
    // known here, and returns the first match.
    for (auto& highlight : all(configuration)) {
        if (highlight->highlightId == highlightId) {
            return highlight;
        }
    }
    return nullptr;
}

void Highlight::removeById(const ReaderConfiguration& configuration, const QString& highlightId) {
    // An id that is not in the store is ignored, since the highlight has nothing left to remove.
    if (const auto highlight = getById(configuration, highlightId)) {
        highlight->remove(configuration);
    }
}

void Highlight::updateById(const ReaderConfiguration& configuration, const QString& highlightId,
                           HighlightStyle type) {
    if (const auto highlight = getById(configuration, highlightId)) {
        // Changing the field alters only the object in memory; persist() is what brings it to the
        // store, with the rest of the record.
        highlight->type = static_cast<int>(type);
        highlight->persist(configuration);
    }
}

} // namespace zEREZed
