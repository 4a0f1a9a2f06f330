// Books read aloud through one media overlay shared by their pages, as the tests that play them
// make them.
#pragma once

#include "TestBooks.h"

#include <QByteArray>
#include <QString>

namespace zEREZed::testbooks {

struct OverlayBookShape {
    int pages = 3;
    int clipsPerPage = 2;
    double clipSeconds = 0.5;
    /// Drawn for a size of its own (a viewport declaration and pre-paginated layout).
    bool fixedLayout = false;
    /// The style of each read paragraph (a tall one makes the page longer than a screen).
    QString paragraphStyle;
    /// The bytes of "Audio/tone.wav".
    QByteArray audio = "not played";
    /// The pages are SVG documents ("Text/p1.svg" …, of a size of their own), whose read
    /// elements are `<text>` elements; `paragraphStyle` is not used.
    bool svgPages = false;
};

/// A clock value "H:MM:SS.mmm" of `seconds`.
inline QString clockValue(double seconds) {
    const int millis = int(seconds * 1000 + 0.5);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(millis / 3600000)
        .arg(millis / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis % 1000, 3, 10, QLatin1Char('0'));
}

/// The id of paragraph `clip` (1-based) of page `page`: "t<page>-<clip>".
inline QString readId(int page, int clip) { return QStringLiteral("t%1-%2").arg(page).arg(clip); }

/// Where page `page` (1-based) of an overlay book of that shape is: "Text/p<page>.xhtml", or
/// ".svg" for SVG pages.
inline QString overlayPageHref(const OverlayBookShape& shape, int page) {
    return QStringLiteral("Text/p%1.%2").arg(page).arg(shape.svgPages ? QStringLiteral("svg") : QStringLiteral("xhtml"));
}

/// Pages "Text/p1.xhtml" … (`overlayPageHref`) in the contents and the reading order, each a
/// section "sec<N>" (the page's first element with an id, which nothing reads; a group in an
/// SVG page) holding a heading and the paragraphs (texts) `readId(N, K)`. One media overlay, "Overlays/book.smil", reads them all in order, one clip
/// of `clipSeconds` of "Audio/tone.wav" after the other; its sources are relative to its own
/// folder.
inline BookFiles overlayBook(const OverlayBookShape& shape) {
    BookFiles files;
    QString nav;
    QString clips;
    double at = 0;
    for (int page = 1; page <= shape.pages; ++page) {
        const QString href = overlayPageHref(shape, page);
        files.manifest += QStringLiteral("<item id=\"p%1\" href=\"%2\" media-type=\"%3\" media-overlay=\"mo\"/>")
                              .arg(page)
                              .arg(href, shape.svgPages ? QStringLiteral("image/svg+xml")
                                                        : QStringLiteral("application/xhtml+xml"));
        files.spine += QStringLiteral("<itemref idref=\"p%1\"/>").arg(page);
        nav += QStringLiteral("<li><a href=\"%1\">Page %2</a></li>").arg(href).arg(page);
        QString body;
        for (int clip = 1; clip <= shape.clipsPerPage; ++clip) {
            body += shape.svgPages ? QStringLiteral("<text id=\"%1\" x=\"20\" y=\"%2\" font-size=\"24\">Page %3, sentence %4.</text>")
                                         .arg(readId(page, clip))
                                         .arg(80 + 40 * clip)
                                         .arg(page)
                                         .arg(clip)
                                   : QStringLiteral("<p id=\"%1\" style=\"%2\">Page %3, sentence %4.</p>")
                                         .arg(readId(page, clip), shape.paragraphStyle)
                                         .arg(page)
                                         .arg(clip);
            clips += QStringLiteral("<par><text src=\"../%1#%2\"/><audio src=\"../Audio/tone.wav\" clipBegin=\"%3\" "
                                    "clipEnd=\"%4\"/></par>")
                         .arg(href, readId(page, clip), clockValue(at), clockValue(at + shape.clipSeconds));
            at += shape.clipSeconds;
        }
        const QString viewport =
            shape.fixedLayout ? QStringLiteral("<meta name=\"viewport\" content=\"width=400, height=500\"/>") : QString();
        if (shape.svgPages) {
            files.extra.insert(QStringLiteral("OEBPS/") + href,
                               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100%\" "
                                              "height=\"100%\" viewBox=\"0 0 400 500\"><g id=\"sec%1\"><text x=\"20\" "
                                              "y=\"60\" font-size=\"32\">Page %1</text>%2</g></svg>")
                                   .arg(page)
                                   .arg(body)
                                   .toUtf8());
            continue;
        }
        files.extra.insert(QStringLiteral("OEBPS/") + href,
                           QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>p</title>%1</head>"
                                          "<body><section id=\"sec%2\"><h1>Page %2</h1>%3</section></body></html>")
                               .arg(viewport)
                               .arg(page)
                               .arg(body)
                               .toUtf8());
    }
    files.manifest += QStringLiteral(
        "<item id=\"mo\" href=\"Overlays/book.smil\" media-type=\"application/smil+xml\"/>"
        "<item id=\"tone\" href=\"Audio/tone.wav\" media-type=\"audio/wav\"/>"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    files.extra.insert(QStringLiteral("OEBPS/Overlays/book.smil"),
                       (QStringLiteral("<smil xmlns=\"http://www.w3.org/ns/SMIL\" version=\"3.0\"><body><seq>") + clips +
                        QStringLiteral("</seq></body></smil>"))
                           .toUtf8());
    files.extra.insert(QStringLiteral("OEBPS/Audio/tone.wav"), shape.audio);
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                       navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol>") + nav + QStringLiteral("</ol></nav>")));
    if (shape.fixedLayout) {
        files.metadata += QStringLiteral("<meta property=\"rendition:layout\">pre-paginated</meta>");
    }
    return files;
}

} // namespace zEREZed::testbooks
