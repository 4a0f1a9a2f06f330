/*
 * Resolves an entry's path purely as text, component by component, without looking at the disk:
 * "a/./b//../c.jpg" gives "a/c.jpg".
 */
#include "EntryPath.h"

#include <QRegularExpression>
#include <QStringList>

namespace ComicPageExtraction::detail {

std::optional<QString> normalisedEntryPath(const QString& archivePath) {
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (archivePath.startsWith(QLatin1Char('/')) || driveLetter.match(archivePath).hasMatch()) {
        return std::nullopt;
    }
    QStringList components;
    for (const QString& component : archivePath.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String(".")) {
            continue;
        }
        if (component == QLatin1String("..")) {
            // Tested at each step, not on the final result: "a/../../b" is refused at its second
            // "..", although a name follows.
            if (components.isEmpty()) {
                return std::nullopt;
            }
            components.removeLast();
            continue;
        }
        components << component;
    }
    // Reached by "", "." or "a/..", which name the extraction folder itself and no entry in it.
    if (components.isEmpty()) {
        return std::nullopt;
    }
    return components.join(QLatin1Char('/'));
}

} // namespace ComicPageExtraction::detail
