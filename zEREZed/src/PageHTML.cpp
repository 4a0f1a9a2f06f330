#include <zEREZed/PageHTML.h>

#include <zEREZed/ColorText.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ReaderScreens.h>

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

} // namespace zEREZed
