#pragma once

#include <KaviroUI/Theme.h>

#include <optional>

// The file form of one user theme: the theme with the document format's version, the
// program that wrote it and, when known, the theme's creator. Immutable value; any thread.
namespace KaviroUI {

class ThemeDocument {
public:
    /// A document as this system writes it: version 1, editor "Kaviro".
    explicit ThemeDocument(Theme theme, std::optional<QString> creator = std::nullopt);

    qint64 version() const { return m_version; }
    const QString& editor() const { return m_editor; }
    const Theme& theme() const { return m_theme; }
    const std::optional<QString>& creator() const { return m_creator; }

    /// "version", "editor", "theme" (the theme's own 21-key object) and "creator" only when
    /// there is one. Throws only the encoder's errors.
    void encode(Fundrel::Encoder& encoder) const;
    /// Every value is taken as it stands (another version or editor included); "creator" may
    /// be missing or null. Throws `Fundrel::DecodingError` for a missing or mistyped key, or
    /// a theme that does not decode.
    static ThemeDocument decode(const Fundrel::Decoder& decoder);
    static QString codingTypeName() { return QStringLiteral("ThemeDocument"); }

private:
    ThemeDocument(qint64 version, QString editor, Theme theme, std::optional<QString> creator);

    qint64 m_version;
    QString m_editor;
    Theme m_theme;
    std::optional<QString> m_creator;
};

} // namespace KaviroUI
