#pragma once

#include <QByteArray>

#include <optional>

namespace Platform {

/// SVG documents of outside origin made safe for Qt's SVG reader, which is the system's only
/// SVG drawing.
///
/// Qt's reader (6.4) opens every picture an `<image>` names, by absolute path, by a path
/// relative to the working folder or to the document's file, or by a `file:` URL, whatever it
/// is (a FIFO holds it for ever); reads the style sheet an `xml-stylesheet` instruction names;
/// and decodes every picture a `data:` URI holds whole, with none of the limits the system's
/// decoders keep. It has no option to stop any of it, so what it is handed must name nothing
/// outside itself: a reader of outside data hands it `selfContainedSVG(data)` and names the
/// format ("svg") itself, and a reader that tells the format from the content takes
/// `isSVGData` data through the same road and refuses any other data Qt then takes for SVG
/// (`isSVGFormat` of the reader's format).

/// The most bytes an SVG document may have, inflated for one stored compressed (SVGZ). A
/// cover or an icon takes kilobytes; this leaves room for the pictures it embeds.
inline constexpr qint64 maximumSVGBytes = qint64(32) * 1024 * 1024;

/// The most pixels the pictures embedded in one SVG document may have together, by their
/// headers. Qt's reader decodes each one whole and holds them all until the drawing ends: no
/// more, together, than one cover read whole may take (40 million pixels, 160 MB).
inline constexpr qint64 maximumSVGPicturePixels = 40'000'000;

/// The deepest nesting of elements kept: Qt's reader and its drawing recurse over them.
inline constexpr int maximumSVGDepth = 256;

/// Whether Qt's SVG reader takes the data for its own when a reader tells the format from the
/// content: gzip data (SVGZ), or "<?xml", "<svg", "<!--" or "<!DOCTYPE svg" in the first 16
/// bytes. Any thread.
bool isSVGData(const QByteArray& data);

/// Whether `format`, as a Qt reader names the format it reads, is its SVG reader's ("svg",
/// "svgz"), in any case. Any thread.
bool isSVGFormat(const QByteArray& format);

/// The SVG document in `data` (plain, or gzip-compressed) written again so that drawing it
/// opens nothing outside these bytes, in UTF-8, uncompressed:
/// - no document type, processing instruction or comment is kept (entities of a document
///   type are not expanded: a reference to one stays text);
/// - a reference (`href` of any prefix, on any element) is kept only within the document
///   ("#id"); any other is left out, with the `<image>` it names;
/// - an `<image>` is kept only with pictures in `data:` URIs (base64) that the system's
///   decoders read as they would the same picture given alone (its header, pixel count, JPEG
///   scans and the memory its read takes), that are not SVG themselves, and that stay, with
///   the document's other pictures, within `maximumSVGPicturePixels`;
/// - in style sheets and attributes, `url(…)` that does not name a fragment becomes `none`,
///   `@import` rules are left out, and a style sheet or `style` attribute that holds CSS
///   escapes (a backslash, which could spell either) is left out whole.
/// Everything else is drawn as before. Nothing for data that are not a well-formed SVG
/// document (an `svg` root), larger than `maximumSVGBytes`, nested deeper than
/// `maximumSVGDepth`, or gzip data that do not inflate. Never throws. Any thread.
std::optional<QByteArray> selfContainedSVG(const QByteArray& data);

} // namespace Platform
