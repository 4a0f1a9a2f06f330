#pragma once

#include <zEREZed/DisplayEnums.h>
#include <zEREZed/Metadata.h>

#include <QChar>
#include <QString>
#include <QStringList>

namespace zEREZed {

struct ClassBasedOnClickListener;

/// `text` as a script string literal delimited by `quote` (' or "): the quote, a backslash,
/// line terminators and other control characters are written as escape sequences, so that
/// any text arrives in the page as exactly one string value.
QString scriptStringLiteral(const QString& text, QChar quote);

/// The texts of every call the native side makes into the page scripts. Arguments taken
/// from a book or the user are written with `scriptStringLiteral`.
namespace PageScripts {

QString anchorOffset(const QString& anchorId, ScrollDirection direction);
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
QString highlightContent();
QString highlight(const QString& styleClass);
QString highlightWithNote(const QString& styleClass);
QString html();
QString highlightId();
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
