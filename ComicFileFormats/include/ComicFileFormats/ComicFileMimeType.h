#pragma once

#include <QString>

#include <optional>

namespace ComicFileFormats {

/// A MIME type under which comic files travel, with the comic extension it implies.
/// Equality by raw value. An immutable value.
class ComicFileMimeType {
public:
    enum Value {
        PDF, ZIP, RAR, sevenZ, xCBZ, xCBR, xRAR, xRARCompressed, xZIP, xZIPCompressed,
        x7z, x7zCompressed, epubzip, vndComicbookZIP, vndComicbookRAR, vndRAR, vndZIP, vnd7Z
    };

    constexpr ComicFileMimeType(Value value) : m_value(value) {}

    /// Exact, case-sensitive match of the whole text.
    static std::optional<ComicFileMimeType> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return m_value; }
    /// "application/pdf", "application/x-cbz", …
    QString rawValue() const;
    /// The raw value of the comic extension the type implies ("cbz"); never "cb7".
    QString fileExtension() const;

    /// The comic extension of a MIME type text: absent for "application/octet-stream";
    /// otherwise the text before the first ";", trimmed of spaces (U+0020), matched exactly.
    static std::optional<QString> inferredFileExtension(const QString& mimeType);

    friend constexpr bool operator==(ComicFileMimeType a, ComicFileMimeType b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

} // namespace ComicFileFormats
