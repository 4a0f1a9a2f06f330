#pragma once

#include <zEREZed/DisplayEnums.h>

#include <QColor>
#include <QString>
#include <QStringList>

namespace zEREZed {

/// What the page document of one spine resource is built from: the configured style
/// sheets and scripts (URLs or paths, as the page is to reach them), the media-overlay
/// colour and the reader's display preferences.
struct PageHTMLInputs {
    QStringList cssFilePaths;
    QStringList jsFilePaths;
    QColor mediaOverlayColor;
    ReaderFont font = ReaderFont::andada;
    MediaOverlayStyle mediaOverlayStyle = MediaOverlayStyle::default_;
    bool nightMode = false;
    ReaderFontSize fontSize = ReaderFontSize::m;
};

/// `text` escaped for an HTML attribute value or text: & < > " and ' as character references.
QString htmlEscaped(const QString& text);

/// The lines that replace "<head>": the head tag, a link element per style sheet, a script
/// element per script (their paths HTML-escaped), and the media-overlay colour call; joined
/// with line feeds.
QString pageHeadContent(const PageHTMLInputs& inputs);

/// The class list of the root element, for example "andada mediaOverlayStyle0 textSizeThree".
QString pageClassList(const PageHTMLInputs& inputs);

/// `text` without the internal subset of its document type declaration (`<!DOCTYPE html [
/// <!ENTITY j "…"> ]>` becomes `<!DOCTYPE html>`), which the engine's HTML parser would show
/// from its first ">" on, and without the references to the general entities that subset
/// declares, which are never expanded (an entity bomb stays a few bytes); a reference whose
/// name HTML itself knows ("&nbsp;") is left for the engine to read as HTML does. Quoted
/// values, comments and processing instructions in the subset may hold ">" or "]". Text
/// without a complete internal subset before its first element is returned unchanged.
QString withoutInternalSubset(const QString& text);

/// The page document of a resource's text: its internal subset taken out as by
/// `withoutInternalSubset`, then every exact "<head>" replaced with the head
/// content, every "</head>" preceded by an empty script element, and every "<html " given
/// the class list. Each replacement replaces every occurrence, left to right, without
/// rescanning inserted text; matching is exact and case-sensitive.
QString pageDocument(const QString& resourceText, const PageHTMLInputs& inputs);

/// Whether a spine resource of this media type is a picture shown as it is (JPEG, PNG, GIF
/// and other raster images) rather than a document; SVG is a document.
bool isPicturePage(const QString& mediaTypeName);

/// The text of a page that shows the picture `fileName` (a file beside the page, so the
/// page's base is the picture's own path), fitted to the page. It has the "<html " and
/// "<head>" that `pageDocument` fills.
QString picturePageText(const QString& fileName);

/// Where the page of the picture at `picturePath` is loaded from: a name beside the picture,
/// so that the page's own address never hides the picture it shows.
QString picturePagePath(const QString& picturePath);

/// Whether a spine resource of this media type is an SVG document.
bool isSVGPage(const QString& mediaTypeName);

/// The page that shows the SVG document `svgText` in its body, as the engine shows an SVG
/// document's text loaded as a page. It has the "<html " and "<head>" that `pageDocument`
/// fills, which an SVG document lacks.
QString svgPageText(const QString& svgText);

} // namespace zEREZed
