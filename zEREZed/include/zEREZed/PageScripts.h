#pragma once

#include <zEREZed/DisplayEnums.h>
#include <zEREZed/Metadata.h>

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zEREZed {

struct ClassBasedOnClickListener;
class Highlight;

/// `text` as a script string literal delimited by `quote` (' or "): the quote, a backslash,
/// line terminators and other control characters are written as escape sequences, so that
/// any text arrives in the page as exactly one string value.
QString scriptStringLiteral(const QString& text, QChar quote);

/// The texts of every call the native side makes into the page scripts. Arguments taken
/// from a book or the user are written with `scriptStringLiteral`.
namespace PageScripts {

QString anchorOffset(const QString& anchorId, ScrollDirection direction);
/// Shows the element `anchorId` names at the top of the view (sideways, its view) and keeps it
/// there through the page's later layout until the view is moved; "true" when the page has it.
QString showAnchor(const QString& anchorId, bool avoidStart);
QString audioMark(const QString& playbackActiveClass, const QString& fragmentId);
QString sentence(const QString& playbackActiveClass);
QString readingTime();
QString nightMode(bool enabled);
QString fontName(const QString& className);
QString fontSize(const QString& className);
QString mediaOverlayStyle(const QString& className);
QString removeHighlightById(const QString& highlightId);
QString documentHeight();
QString selectedText();
/// What a tap at (x, y) of the page's view finds: a pair, whether the element there is a link or
/// a control a click works, and the selected text (none without the reader's page script). The
/// element is the one pressed at that point when `pressNote()` noted it: a link the click
/// followed within the chapter may have scrolled the page before the page answers.
QString tap(double x, double y);
/// A page's own script, run as its document is made, that notes the element a person presses
/// and where, for `tap`.
QString pressNote();
QString highlightContent();
QString highlight(const QString& styleClass);
QString highlightWithNote(const QString& styleClass);
QString html();
QString highlightId();
/// The id of the mark a note is for: the one the selection lies in, else (nothing selected)
/// the current mark; an empty text for a selection outside the marks or no mark at all.
QString noteHighlightId();
/// Puts kept marks back into the page, each with its id, style class, offsets and passage,
/// sending "highlight-with-note" when clicked where it has a note. Answers how many of them
/// the page shows.
QString restoreHighlights(const QList<std::shared_ptr<Highlight>>& highlights);
QString addClickListener(const ClassBasedOnClickListener& listener);
QString wrapSentences();
QString emptyPage();
QString removeThisHighlight();
QString resetCurrentSentenceIndex();
QString bodyText();
QString playAudio();
/// playAudio with the ids of the page's elements its media overlay reads, in reading order:
/// the page starts at one of them.
QString playAudio(const QStringList& fragmentIds);
/// The inline call in the page's head that hands the media-overlay colours to the scripts.
QString mediaOverlayStyleColors(const QString& color, const QString& highlightColor);

} // namespace PageScripts

/// The class that marks the media-overlay fragment being read: the value of the first meta
/// with property "media:playback-active-class", else "epub-media-overlay-playing".
QString playbackActiveClass(const ePUB::Metadata& metadata);

/// The highlight style class of the stored preference: 1 green, 2 blue, 3 pink,
/// 4 underline, anything else yellow.
QString highlightStyleClass(long long preference);

} // namespace zEREZed
