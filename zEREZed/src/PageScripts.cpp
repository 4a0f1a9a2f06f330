/*
 * Builds the JavaScript text that is evaluated in a page; nothing here runs it. Most builders
 * return a call to a function the page's own scripts must define, while a few are complete
 * expressions. Text arguments pass through one quoting function, so that book content and ids
 * cannot end a literal early. The last two functions choose the class names that such calls take
 * as arguments.
 */
#include <zEREZed/PageScripts.h>

#include <zEREZed/Highlight.h>
#include <zEREZed/ReaderConfiguration.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zEREZed {

// Returns the text with its surrounding quotes. Only the chosen quote is escaped, so with a single
// quote it's becomes 'it\'s' while double quotes pass unchanged.
QString scriptStringLiteral(const QString& text, QChar quote) {
    QString literal;
    literal.reserve(text.size() + 2);
    literal += quote;
    for (const QChar c : text) {
        if (c == quote || c == QLatin1Char('\\')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c == QLatin1Char('\n')) {
            literal += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            literal += QLatin1String("\\r");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0x7f) {
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    literal += quote;
    return literal;
}

namespace PageScripts {

namespace {

QString single(const QString& text) { return scriptStringLiteral(text, QLatin1Char('\'')); }
QString doubled(const QString& text) { return scriptStringLiteral(text, QLatin1Char('"')); }
QString word(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

QString anchorOffset(const QString& anchorId, ScrollDirection direction) {
    // Both values go into one `arg` call, which substitutes in a single pass. With chained calls,
    // an anchor id containing "%2" would have the second value inserted into it.
    return QStringLiteral("getAnchorOffset(%1, %2)").arg(single(anchorId), word(direction == ScrollDirection::horizontal));
}
QString showAnchor(const QString& anchorId, bool avoidStart) {
    return QStringLiteral("showAnchor(%1, %2)").arg(single(anchorId), word(avoidStart));
}
QString audioMark(const QString& playbackActiveClass, const QString& fragmentId) {
    return QStringLiteral("audioMarkID(%1,%2)").arg(single(playbackActiveClass), single(fragmentId));
}
QString sentence(const QString& playbackActiveClass) {
    return QStringLiteral("getSentenceWithIndex(%1)").arg(single(playbackActiveClass));
}
QString readingTime() { return QStringLiteral("getReadingTime()"); }
QString nightMode(bool enabled) { return QStringLiteral("nightMode(%1)").arg(word(enabled)); }
QString fontName(const QString& className) { return QStringLiteral("setFontName(%1)").arg(single(className)); }
QString fontSize(const QString& className) { return QStringLiteral("setFontSize(%1)").arg(single(className)); }
QString mediaOverlayStyle(const QString& className) {
    return QStringLiteral("setMediaOverlayStyle(%1)").arg(doubled(className));
}
QString removeHighlightById(const QString& highlightId) {
    return QStringLiteral("removeHighlightById(%1)").arg(single(highlightId));
}
QString documentHeight() { return QStringLiteral("document.documentElement.offsetHeight"); }
QString selectedText() { return QStringLiteral("getSelectedText()"); }
// Evaluates to a pair: whether the point lies on an interactive control, and the selected text, or
// null when the page lacks that function. The noted press is cleared as it is read, so it serves
// one tap only, and it counts only within 2 units of the point on both axes; otherwise the element
// now under the point is used.
QString tap(double x, double y) {
    // A mark's own click opens its menu, which already keeps the bars as they are.
    // The element pressed there, when the press was noted: a link followed within the chapter
    // may have scrolled another element under the point since.
    return QStringLiteral("(function (x, y) { var p = window.zEREZedPress; window.zEREZedPress = null;"
                          " var e = p && Math.abs(p.x - x) < 2 && Math.abs(p.y - y) < 2 && p.target instanceof Element"
                          " ? p.target : document.elementFromPoint(x, y);"
                          " var control = !!(e && e.closest('a[href], area[href], button, input, select, textarea,"
                          " label, summary, audio[controls], video[controls], [onclick]:not(highlight),"
                          " [role=\"button\"], [role=\"link\"], [contenteditable=\"\"], [contenteditable=\"true\"]'));"
                          " return [control, typeof getSelectedText === \"function\" ? getSelectedText() : null]; })(%1, %2)")
        .arg(x)
        .arg(y);
}
// Must have run in the page before a press for `tap` to find its note. Listening in the capture
// phase records the press before handlers on the pressed element can stop the event. Events made
// by scripts and additional fingers are ignored.
QString pressNote() {
    return QStringLiteral("addEventListener('pointerdown', function (event) { if (event.isTrusted && event.isPrimary) {"
                          " window.zEREZedPress = {x: event.clientX, y: event.clientY, target: event.target}; } }, true);");
}
QString highlightContent() { return QStringLiteral("getHighlightContent()"); }
QString highlight(const QString& styleClass) { return QStringLiteral("highlightString(%1)").arg(single(styleClass)); }
QString highlightWithNote(const QString& styleClass) {
    return QStringLiteral("highlightStringWithNote(%1)").arg(single(styleClass));
}
QString html() { return QStringLiteral("getHTML()"); }
QString highlightId() { return QStringLiteral("getHighlightId()"); }
QString noteHighlightId() { return QStringLiteral("getNoteHighlightId()"); }
// The marks travel as JSON inside a string literal, so they are escaped twice: a line break in the
// content is \n in the JSON and \\n in the literal, and the page's function receives the JSON text
// intact. An empty list gives '[]'. The pointers must not be null.
QString restoreHighlights(const QList<std::shared_ptr<Highlight>>& highlights) {
    QJsonArray marks;
    for (const auto& highlight : highlights) {
        // A note that is present but empty still counts as a note.
        const bool noted = highlight->noteForHighlight.has_value();
        marks.append(QJsonObject{
            {QStringLiteral("id"), highlight->highlightId},
            {QStringLiteral("style"), HighlightStyles::classForStyle(highlight->type)},
            {QStringLiteral("scheme"), noted ? QStringLiteral("highlight-with-note") : QStringLiteral("highlight")},
            {QStringLiteral("start"), double(highlight->startOffset)},
            {QStringLiteral("end"), double(highlight->endOffset)},
            {QStringLiteral("content"), highlight->content},
        });
    }
    return QStringLiteral("restoreHighlights(%1)")
        .arg(single(QString::fromUtf8(QJsonDocument(marks).toJson(QJsonDocument::Compact))));
}
// The flag is quoted too, so the page's function receives the string "true" or "false" and not a
// boolean as in `showAnchor`.
QString addClickListener(const ClassBasedOnClickListener& listener) {
    return QStringLiteral("addClassBasedOnClickListener(%1, %2, %3, %4)")
        .arg(doubled(listener.schemeName), doubled(listener.querySelector), doubled(listener.attributeName),
             doubled(word(listener.selectAll)));
}
QString wrapSentences() { return QStringLiteral("wrappingSentencesWithinPTags()"); }
QString emptyPage() { return QStringLiteral("document.documentElement.remove()"); }
QString removeThisHighlight() { return QStringLiteral("removeThisHighlight()"); }
QString resetCurrentSentenceIndex() { return QStringLiteral("resetCurrentSentenceIndex()"); }
QString bodyText() { return QStringLiteral("getBodyText()"); }
QString playAudio() { return QStringLiteral("playAudio()"); }
// The ids "a" and "b" give playAudio(['a','b']). An empty list gives playAudio([]), which is a
// different call from the overload without arguments.
QString playAudio(const QStringList& fragmentIds) {
    QStringList literals;
    for (const QString& id : fragmentIds) {
        literals.append(single(id));
    }
    return QStringLiteral("playAudio([%1])").arg(literals.join(QLatin1Char(',')));
}
// `pageHeadContent` places this call in an inline script after the page's script files, because
// the function has to be defined by the time it runs.
QString mediaOverlayStyleColors(const QString& color, const QString& highlightColor) {
    return QStringLiteral("setMediaOverlayStyleColors(%1, %2)").arg(doubled(color), doubled(highlightColor));
}

} // namespace PageScripts

QString playbackActiveClass(const ePUB::Metadata& metadata) {
    for (const auto& meta : metadata.metaAttributes) {
        if (meta.property == QStringLiteral("media:playback-active-class")) {
            // The first entry with this property ends the search, even when it has no value; the
            // default class is used then.
            return meta.value.value_or(QStringLiteral("epub-media-overlay-playing"));
        }
    }
    return QStringLiteral("epub-media-overlay-playing");
}

QString highlightStyleClass(long long preference) {
    switch (preference) {
    case 1:
        return QStringLiteral("highlight-green");
    case 2:
        return QStringLiteral("highlight-blue");
    case 3:
        return QStringLiteral("highlight-pink");
    case 4:
        return QStringLiteral("highlight-underline");
    // Zero, negative and unknown preferences all end up here.
    default:
        return QStringLiteral("highlight-yellow");
    }
}

} // namespace zEREZed
