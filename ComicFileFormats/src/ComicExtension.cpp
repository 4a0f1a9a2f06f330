/*
 * Maps comic formats to their raw values and case names, and texts back to formats, through one
 * constant table. Parsing lower-cases the text and then relies on the exact match, while decoding
 * uses the exact match directly, so "CBZ" can be parsed but fails to decode. The fallback message
 * of `optimistic` is logged from here, which keeps the logger out of the header.
 */
#include <ComicFileFormats/ComicExtension.h>

#include "RawValueCoding.h"
#include "RawValueTable.h"

#include <Fundrel/Logger.h>
#include <Fundrel/StringPath.h>

namespace ComicFileFormats {

namespace {

struct FormatRow {
    ComicExtension::Value value;
    const char* rawValue;
    const char* caseName;
};

// Rows must stand in enumerator order, because `rawValue()` and `caseName()` index the table by
// the enumerator: sevenZ is 4, and row 4 holds "7z". Lookup by text returns the row's `value`
// instead, so a misplaced row would make the two directions disagree.
constexpr FormatRow formats[] = {
    {ComicExtension::CBR, "cbr", "CBR"},       {ComicExtension::RAR, "rar", "RAR"},
    {ComicExtension::CBZ, "cbz", "CBZ"},       {ComicExtension::ZIP, "zip", "ZIP"},
    {ComicExtension::sevenZ, "7z", "sevenZ"},  {ComicExtension::CB7, "cb7", "CB7"},
    {ComicExtension::PDF, "pdf", "PDF"},       {ComicExtension::ePUB, "epub", "ePUB"},
};

const Fundrel::Logger& logger() {
    // Built on the first call; the language makes this initialization safe across threads.
    static const Fundrel::Logger shared(QStringLiteral("ComicFileFormats/ComicExtension.cpp"),
                                        QStringLiteral("ComicExtension"));
    return shared;
}

} // namespace

// CBR only gives the member a defined start; a failed lookup throws, so no caller sees it.
ComicExtension::ComicExtension(const QString& fileExtension) : m_value(CBR) {
    if (fileExtension.isEmpty()) {
        throw ComicExtensionError::missingExtension();
    }
    const QString lowered = fileExtension.toLower();
    const auto format = fromRawValue(lowered);
    if (!format) {
        throw ComicExtensionError::invalidExtension(lowered);
    }
    m_value = format->m_value;
}

std::optional<ComicExtension> ComicExtension::fromRawValue(const QString& rawValue) {
    if (const auto value = detail::valueOfRawValue(formats, rawValue)) {
        return ComicExtension(*value);
    }
    return std::nullopt;
}

QString ComicExtension::rawValue() const {
    return QString::fromLatin1(formats[m_value].rawValue);
}

QString ComicExtension::caseName() const {
    return QString::fromLatin1(formats[m_value].caseName);
}

QList<ComicExtension> ComicExtension::allCases() {
    return {CBR, RAR, CBZ, ZIP, sevenZ, CB7, PDF, ePUB};
}

QList<ComicExtension> ComicExtension::comicOnlyExtensions() {
    return {CBR, CBZ};
}

QStringList ComicExtension::allFileExtensions() {
    QStringList extensions;
    for (const FormatRow& row : formats) {
        extensions << QString::fromLatin1(row.rawValue);
    }
    return extensions;
}

bool ComicExtension::isValidComicExtension(const QString& fileName) {
    const QString extension = Fundrel::pathExtension(fileName).toLower();
    return !extension.isEmpty() && fromRawValue(extension).has_value();
}

void ComicExtension::encode(Fundrel::Encoder& encoder) const {
    detail::encodeRawValue(encoder, *this);
}

ComicExtension ComicExtension::decode(const Fundrel::Decoder& decoder) {
    return detail::decodeRawValue<ComicExtension>(decoder);
}

void ComicExtension::logFallback(ComicExtension format) {
    // The first argument is the type name, not the format passed over.
    logger().info(QStringLiteral("File is not a %s file. Falling back to %s"),
                  QStringLiteral("ComicExtension"), format.caseName());
}

} // namespace ComicFileFormats
