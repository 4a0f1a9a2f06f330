#include <zEREZed/PageHTML.h>

#include <zEREZed/ColorText.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ReaderScreens.h>

#include <QHash>
#include <QSet>
#include <QTextDocumentFragment>
#include <QUrl>

namespace zEREZed {

namespace {

/* How the internal subset is found. It can only stand in the document type declaration,
 * which can only follow the XML declaration, white space, comments and processing
 * instructions. The declaration's external identifier may quote a ">" or "["; the subset
 * ends at the first "]" outside its quoted values, comments and processing instructions,
 * and the declaration at the ">" after it. Anything unterminated leaves the text as it is:
 * the HTML parser then reads it as it always did. */

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool startsAt(const QString& text, qsizetype at, QLatin1StringView what,
              Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
    return QStringView(text).mid(at).startsWith(what, sensitivity);
}

// The index just past `end` from `from` on; -1 when it never comes.
qsizetype past(const QString& text, qsizetype from, QLatin1StringView end) {
    const qsizetype found = text.indexOf(end, from);
    return found < 0 ? -1 : found + end.size();
}

// The index past a quoted value starting at `at`, or past a comment or processing
// instruction starting there; `at` itself when none starts there; -1 when it is unterminated.
qsizetype pastQuotedOrComment(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    if (c == u'"' || c == u'\'') {
        const qsizetype close = text.indexOf(c, at + 1);
        return close < 0 ? -1 : close + 1;
    }
    if (startsAt(text, at, QLatin1StringView("<!--"))) {
        return past(text, at + 4, QLatin1StringView("-->"));
    }
    if (startsAt(text, at, QLatin1StringView("<?"))) {
        return past(text, at + 2, QLatin1StringView("?>"));
    }
    return at;
}

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.' || c.isMark();
}

// Whether HTML reads "&name;" as a character of its own: then the engine shows the character
// the book meant, and nothing of the subset is expanded.
bool htmlKnowsEntity(const QString& name) {
    const QString reference = u'&' + name + u';';
    return QTextDocumentFragment::fromHtml(reference).toPlainText() != reference;
}

} // namespace

QString withoutInternalSubset(const QString& text) {
    const qsizetype size = text.size();
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        while (at < size && isSpace(text.at(at))) {
            ++at;
        }
        if (at >= size) {
            return text;
        }
        const qsizetype next = pastQuotedOrComment(text, at);
        if (next < 0 || text.at(at) == u'"' || text.at(at) == u'\'') {
            return text;
        }
        if (next == at) {
            break;
        }
        at = next;
    }
    const QLatin1StringView doctype("<!DOCTYPE");
    if (!startsAt(text, at, doctype, Qt::CaseInsensitive)) {
        return text;
    }
    const qsizetype nameStart = at + doctype.size();
    qsizetype open = nameStart;
    while (open < size && text.at(open) != u'[' && text.at(open) != u'>') {
        const QChar c = text.at(open);
        if (c == u'"' || c == u'\'') {
            open = pastQuotedOrComment(text, open);
            if (open < 0) {
                return text;
            }
        } else {
            ++open;
        }
    }
    if (open >= size || text.at(open) == u'>') {
        return text;
    }
    QSet<QString> entities;
    qsizetype scan = open + 1;
    while (scan < size && text.at(scan) != u']') {
        const qsizetype next = pastQuotedOrComment(text, scan);
        if (next < 0) {
            return text;
        }
        if (next != scan) {
            scan = next;
            continue;
        }
        if (startsAt(text, scan, QLatin1StringView("<!ENTITY"))) {
            scan += 8;
            while (scan < size && isSpace(text.at(scan))) {
                ++scan;
            }
            // A parameter entity ("<!ENTITY % name") is referred to in the subset only.
            if (scan < size && text.at(scan) != u'%') {
                qsizetype end = scan;
                while (end < size && isNameCharacter(text.at(end))) {
                    ++end;
                }
                if (end > scan) {
                    entities.insert(text.mid(scan, end - scan));
                }
                scan = end;
            }
            continue;
        }
        ++scan;
    }
    qsizetype close = scan + 1;
    while (close < size && isSpace(text.at(close))) {
        ++close;
    }
    if (scan >= size || close >= size || text.at(close) != u'>') {
        return text;
    }
    qsizetype keep = open;
    while (keep > nameStart && isSpace(text.at(keep - 1))) {
        --keep;
    }
    // One pass over the rest: each reference to a declared name HTML does not know is dropped,
    // HTML asked once per name, so that a chapter declaring many entities costs no more than
    // its length.
    QString result = text.left(keep) + u'>';
    result.reserve(size - close + result.size());
    QHash<QString, bool> dropped;
    qsizetype copied = close + 1;
    for (qsizetype amp = text.indexOf(u'&', copied); amp >= 0; amp = text.indexOf(u'&', amp + 1)) {
        qsizetype end = amp + 1;
        while (end < size && isNameCharacter(text.at(end))) {
            ++end;
        }
        if (end == amp + 1 || end >= size || text.at(end) != u';') {
            continue;
        }
        const QString name = text.mid(amp + 1, end - amp - 1);
        if (!entities.contains(name)) {
            continue;
        }
        auto known = dropped.find(name);
        if (known == dropped.end()) {
            known = dropped.insert(name, !htmlKnowsEntity(name));
        }
        if (*known) {
            result += QStringView(text).mid(copied, amp - copied);
            copied = end + 1;
        }
        amp = end;
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")); }

QString pageHeadContent(const PageHTMLInputs& inputs) {
    QStringList lines{QStringLiteral("<head>")};
    for (const QString& path : inputs.cssFilePaths) {
        lines << QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/>").arg(htmlEscaped(path));
    }
    for (const QString& path : inputs.jsFilePaths) {
        lines << QStringLiteral("<script type=\"text/javascript\" src=\"%1\"></script>").arg(htmlEscaped(path));
    }
    lines << QStringLiteral("<script type=\"text/javascript\">%1</script>")
                 .arg(PageScripts::mediaOverlayStyleColors(hexString(inputs.mediaOverlayColor, false),
                                                           hexString(highlightColor(inputs.mediaOverlayColor), false)));
    return lines.join(QLatin1Char('\n'));
}

QString pageClassList(const PageHTMLInputs& inputs) {
    QString classes = pageClassName(inputs.font);
    classes += QStringLiteral(" mediaOverlayStyle%1").arg(static_cast<int>(inputs.mediaOverlayStyle));
    if (inputs.nightMode) {
        classes += QStringLiteral(" nightMode");
    }
    classes += u' ' + pageClassName(inputs.fontSize);
    return classes;
}

QString pageDocument(const QString& resourceText, const PageHTMLInputs& inputs) {
    // QString::replace replaces every occurrence left to right and never rescans what it
    // inserted.
    QString document = withoutInternalSubset(resourceText);
    document.replace(QStringLiteral("<head>"), pageHeadContent(inputs));
    document.replace(QStringLiteral("</head>"), QStringLiteral("<script></script></head>"));
    document.replace(QStringLiteral("<html "), QStringLiteral("<html class=\"%1\" ").arg(pageClassList(inputs)));
    return document;
}

bool isPicturePage(const QString& mediaTypeName) {
    const QString name = mediaTypeName.trimmed().toLower();
    return name.startsWith(QLatin1String("image/")) && !name.startsWith(QLatin1String("image/svg"));
}

QString picturePageText(const QString& fileName) {
    // The name goes into a relative URL: escaped so that '#', '?' or ':' stay part of it.
    const QString source = QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"\">\n<head>\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                          "<style>html, body { margin: 0; padding: 0; height: 100%; }\n"
                          "body { display: flex; align-items: center; justify-content: center; }\n"
                          "img { max-width: 100%; max-height: 100vh; object-fit: contain; }</style>\n"
                          "</head>\n<body><img src=\"%1\" alt=\"\"/></body>\n</html>\n")
        .arg(htmlEscaped(source));
}

QString picturePagePath(const QString& picturePath) { return picturePath + QStringLiteral(".page.html"); }

bool isSVGPage(const QString& mediaTypeName) {
    return mediaTypeName.trimmed().toLower().startsWith(QLatin1String("image/svg"));
}

QString svgPageText(const QString& svgText) {
    // No document type: the page lays out in the engine's quirks mode, as the bare SVG text
    // did, so a drawing sized "100%" still fills the view's height.
    return QStringLiteral("<html lang=\"\">\n<head>\n</head>\n<body>") + svgText + QStringLiteral("</body>\n</html>\n");
}

} // namespace zEREZed
