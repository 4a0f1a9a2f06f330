#include <zEREZed/PageHTML.h>

#include <zEREZed/ColorText.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ReaderScreens.h>

#include <QUrl>

namespace zEREZed {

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
    QString document = resourceText;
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
