/*
 * Finds the image shown by a page in its text and turns that source into a key for the book's
 * images. The source is extracted first, then resolved against the folder of the page.
 */
#include "PageImage.h"

#include "BookPath.h"

#include <QRegularExpression>

namespace zEREZed::detail {

QStringList matches(const QString& pattern, const QString& text) {
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    if (!expression.isValid()) {
        return found;
    }
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        found.append(it.next().captured(0));
    }
    return found;
}

namespace {

QString trimmed(QString text, const QString& characters) {
    while (!text.isEmpty() && characters.contains(text.front())) {
        text.remove(0, 1);
    }
    while (!text.isEmpty() && characters.contains(text.back())) {
        text.chop(1);
    }
    return text;
}

} // namespace

std::optional<QString> pageImageSource(const QString& pageText) {
    const QStringList tags =
        matches(QStringLiteral("<(img|image).+(src|xlink:href)=\".*\".+>"), pageText);
    if (tags.isEmpty()) {
        return std::nullopt;
    }
    // The tag pattern is greedy and may run on to the last ">" of the line, so this lazy one stops
    // at the first closing quote and takes the first source.
    const QStringList sources = matches(QStringLiteral("(src|xlink:href)=\".*?\""), tags.first());
    if (sources.isEmpty()) {
        return std::nullopt;
    }
    QString source = sources.first();
    source.remove(QStringLiteral("src="));
    source.remove(QStringLiteral("xlink:href="));
    return trimmed(trimmed(source, QStringLiteral("\"\\")), QStringLiteral("/"));
}

QString pageImageKey(const QString& pageRelativeHref, QString source) {
    QString base = folderOf(pageRelativeHref);
    // For the page "OEBPS/text/ch1.xhtml" and "../images/a.png", the base climbs from "OEBPS/text"
    // to "OEBPS", giving "OEBPS/images/a.png".
    while (source.startsWith(QStringLiteral("../"))) {
        source.remove(0, 3);
        base = folderOf(base);
    }
    return joinPath(base, source);
}

} // namespace zEREZed::detail
