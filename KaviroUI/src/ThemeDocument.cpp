/*
 * Wraps a theme with a format version, the editor's name and an optional creator, and converts the
 * whole to and from keyed data.
 */
#include <KaviroUI/ThemeDocument.h>

namespace KaviroUI {

namespace {
const QString versionKey = QStringLiteral("version");
const QString editorKey = QStringLiteral("editor");
const QString themeKey = QStringLiteral("theme");
const QString creatorKey = QStringLiteral("creator");
} // namespace

// For newly made documents, which start at version 1 with this app as editor. Decoding uses the
// other constructor and so keeps the version and editor it finds.
ThemeDocument::ThemeDocument(Theme theme, std::optional<QString> creator)
    : ThemeDocument(1, QStringLiteral("Kaviro"), std::move(theme), std::move(creator))
{
}

ThemeDocument::ThemeDocument(qint64 version, QString editor, Theme theme, std::optional<QString> creator)
    : m_version(version), m_editor(std::move(editor)), m_theme(std::move(theme)), m_creator(std::move(creator))
{
}

void ThemeDocument::encode(Fundrel::Encoder& encoder) const
{
    Fundrel::KeyedEncodingContainer container = encoder.container();
    container.encode(m_version, versionKey);
    container.encode(m_editor, editorKey);
    container.encode(m_theme, themeKey);
    // Without a creator the key is left out entirely, and decode() turns a missing key back into
    // an empty optional.
    container.encodeIfPresent(m_creator, creatorKey);
}

ThemeDocument ThemeDocument::decode(const Fundrel::Decoder& decoder)
{
    const Fundrel::KeyedDecodingContainer container = decoder.container();
    const qint64 version = container.decode<qint64>(versionKey);
    QString editor = container.decode<QString>(editorKey);
    // The nested theme is read by Theme::decode(), so one bad colour there fails the whole
    // document.
    Theme theme = container.decode<Theme>(themeKey);
    std::optional<QString> creator = container.decodeIfPresent<QString>(creatorKey);
    return ThemeDocument(version, std::move(editor), std::move(theme), std::move(creator));
}

} // namespace KaviroUI
