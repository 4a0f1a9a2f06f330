/*
 * Replaces "/" and ":" in a text with word markers and turns the markers back, both driven by one
 * table. For example, "a/b:c" becomes "a@slash@b@colon@c".
 */
#include <FileSystem/FileSystemNameCompatibility.h>

namespace CoreFileSystem {

namespace {

QString marker(const QString& word)
{
    return u'@' + word + u'@';
}

} // namespace

QList<std::pair<QString, QChar>> FileSystemNameCompatibility::pairs()
{
    return {{QStringLiteral("slash"), u'/'}, {QStringLiteral("colon"), u':'}};
}

QString toEncodedFileSystemCompatible(const QString& text)
{
    QString result = text;
    // No marker contains a replaced character, so a later pass leaves earlier markers intact.
    for (const auto& [word, character] : FileSystemNameCompatibility::pairs())
        result.replace(character, marker(word));
    return result;
}

QString fromEncodedFileSystemCompatible(const QString& text)
{
    QString result = text;
    for (const auto& [word, character] : FileSystemNameCompatibility::pairs())
        result.replace(marker(word), QString(character));
    return result;
}

} // namespace CoreFileSystem
