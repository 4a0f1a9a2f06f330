/*
 * Finds the comic extension that a MIME type text implies. The text is cut at its parameters,
 * trimmed and looked up in a constant table, whose row then supplies the extension. Text that
 * matches no row yields no value, not an error.
 */
#include <ComicFileFormats/ComicFileMimeType.h>

#include "RawValueTable.h"

namespace ComicFileFormats {

namespace {

struct MimeRow {
    ComicFileMimeType::Value value;
    const char* rawValue;
    const char* fileExtension;
};

// Row order must follow the enumerators, since `rawValue()` and `fileExtension()` index by them:
// x7z is 10, and row 10 holds "application/x-7z". Several types share one extension, "7z" having
// four, so an extension does not lead back to a single type.
constexpr MimeRow mimeTypes[] = {
    {ComicFileMimeType::PDF, "application/pdf", "pdf"},
    {ComicFileMimeType::ZIP, "application/zip", "zip"},
    {ComicFileMimeType::RAR, "application/rar", "rar"},
    {ComicFileMimeType::sevenZ, "application/7z", "7z"},
    {ComicFileMimeType::xCBZ, "application/x-cbz", "cbz"},
    {ComicFileMimeType::xCBR, "application/x-cbr", "cbr"},
    {ComicFileMimeType::xRAR, "application/x-rar", "rar"},
    {ComicFileMimeType::xRARCompressed, "application/x-rar-compressed", "rar"},
    {ComicFileMimeType::xZIP, "application/x-zip", "zip"},
    {ComicFileMimeType::xZIPCompressed, "application/x-zip-compressed", "zip"},
    {ComicFileMimeType::x7z, "application/x-7z", "7z"},
    {ComicFileMimeType::x7zCompressed, "application/x-7z-compressed", "7z"},
    {ComicFileMimeType::epubzip, "application/epub+zip", "epub"},
    {ComicFileMimeType::vndComicbookZIP, "application/vnd.comicbook+zip", "cbz"},
    {ComicFileMimeType::vndComicbookRAR, "application/vnd.comicbook+rar", "cbr"},
    {ComicFileMimeType::vndRAR, "application/vnd.rar", "rar"},
    {ComicFileMimeType::vndZIP, "application/vnd.zip", "zip"},
    {ComicFileMimeType::vnd7Z, "application/vnd.7z", "7z"},
};

// Strips only U+0020, so a tab stays and makes the later lookup fail. Both loops stop when the
// bounds meet: two spaces end with both at 2, and the slice is empty.
QString trimmedOfSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return text.sliced(first, last - first);
}

} // namespace

std::optional<ComicFileMimeType> ComicFileMimeType::fromRawValue(const QString& rawValue) {
    if (const auto value = detail::valueOfRawValue(mimeTypes, rawValue)) {
        return ComicFileMimeType(*value);
    }
    return std::nullopt;
}

QString ComicFileMimeType::rawValue() const {
    return QString::fromLatin1(mimeTypes[m_value].rawValue);
}

QString ComicFileMimeType::fileExtension() const {
    return QString::fromLatin1(mimeTypes[m_value].fileExtension);
}

std::optional<QString> ComicFileMimeType::inferredFileExtension(const QString& mimeType) {
    // With parameters added, this type passes the check but matches no row below, so the result is
    // still absent.
    if (mimeType == QLatin1String("application/octet-stream")) {
        return std::nullopt;
    }
    const qsizetype semicolon = mimeType.indexOf(QLatin1Char(';'));
    // In "application/x-cbz ; a=b" the semicolon is at 18, and trimming the 18 characters before
    // it leaves the 17 of the raw value. Letter case is kept, so "Application/zip" does not match.
    const QString essence = trimmedOfSpaces(semicolon < 0 ? mimeType : mimeType.left(semicolon));
    if (const auto type = fromRawValue(essence)) {
        return type->fileExtension();
    }
    return std::nullopt;
}

} // namespace ComicFileFormats
