/*
 * Holds the table of known media types and finds entries in it by MIME name or by file extension.
 * The table is built once, on first use, and the named accessors return references into it by
 * position, so its order is part of the code's contract. A lookup by name always gives a type,
 * made up on the spot if need be, while a lookup by file name may give none.
 */
#include <zEREZed/MediaType.h>

namespace zEREZed::ePUB {

// Takes what follows the last dot: "a.tar.gz" gives "gz", while "cover" and "cover." both give an
// empty string. The case is kept.
QString pathExtension(const QString& path) {
    const QStringList parts = path.split(u'.');
    return parts.size() >= 2 ? parts.last() : QString();
}

MediaType::MediaType(QString name, QString defaultExtension, QStringList extensions)
    : m_name(std::move(name)),
      m_defaultExtension(std::move(defaultExtension)),
      m_extensions(std::move(extensions)) {}

const QList<MediaType>& MediaType::allTypes() {
    // The accessors below index this list by number, so a new type belongs at the end. Inserting
    // one in the middle would make each later accessor return its neighbour.
    static const QList<MediaType> types{
        {QStringLiteral("application/xhtml+xml"), QStringLiteral("xhtml"),
         {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("xhtml"),
          QStringLiteral("xml")}},
        {QStringLiteral("application/epub+zip"), QStringLiteral("epub")},
        {QStringLiteral("application/x-dtbncx+xml"), QStringLiteral("ncx")},
        {QStringLiteral("application/oebps-package+xml"), QStringLiteral("opf")},
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("text/javascript"), QStringLiteral("js")},
        {QStringLiteral("text/css"), QStringLiteral("css")},
        {QStringLiteral("image/svg+xml"), QStringLiteral("svg")},
        {QStringLiteral("application/x-font-ttf"), QStringLiteral("ttf")},
        {QStringLiteral("application/x-font-truetype"), QStringLiteral("ttf")},
        {QStringLiteral("application/x-truetype-font"), QStringLiteral("ttf")},
        {QStringLiteral("application/vnd.ms-opentype"), QStringLiteral("otf")},
        {QStringLiteral("application/font-woff"), QStringLiteral("woff")},
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("audio/mp4"), QStringLiteral("mp4")},
        {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("application/smil+xml"), QStringLiteral("smil")},
        {QStringLiteral("application/adobe-page-template+xml"), QStringLiteral("xpgt")},
        {QStringLiteral("application/pls+xml"), QStringLiteral("pls")},
    };
    return types;
}

const MediaType& MediaType::xhtml() { return allTypes()[0]; }
const MediaType& MediaType::epub() { return allTypes()[1]; }
const MediaType& MediaType::ncx() { return allTypes()[2]; }
const MediaType& MediaType::opf() { return allTypes()[3]; }
const MediaType& MediaType::jpg() { return allTypes()[4]; }
const MediaType& MediaType::png() { return allTypes()[5]; }
const MediaType& MediaType::gif() { return allTypes()[6]; }
const MediaType& MediaType::javascript() { return allTypes()[7]; }
const MediaType& MediaType::css() { return allTypes()[8]; }
const MediaType& MediaType::svg() { return allTypes()[9]; }
// This accessor and the next two stand for different MIME names of the same "ttf" extension, so
// comparing by name tells them apart.
const MediaType& MediaType::ttf() { return allTypes()[10]; }
const MediaType& MediaType::fontTrueType() { return allTypes()[11]; }
const MediaType& MediaType::trueTypeFont() { return allTypes()[12]; }
const MediaType& MediaType::openType() { return allTypes()[13]; }
const MediaType& MediaType::woff() { return allTypes()[14]; }
const MediaType& MediaType::mp3() { return allTypes()[15]; }
const MediaType& MediaType::mp4() { return allTypes()[16]; }
const MediaType& MediaType::ogg() { return allTypes()[17]; }
const MediaType& MediaType::smil() { return allTypes()[18]; }
const MediaType& MediaType::xpgt() { return allTypes()[19]; }
const MediaType& MediaType::pls() { return allTypes()[20]; }

const QList<MediaType>& MediaType::imageTypes() {
    // These are copies of the table's entries, made on the first call.
    static const QList<MediaType> types{jpg(), png(), gif(), svg()};
    return types;
}

// The name must match exactly, including case. An unknown name is kept in a new type whose default
// extension comes from the file name: "image/webp" with "a.webp" gives "webp", and without a file
// name the extension is empty.
MediaType MediaType::by(const QString& name, const std::optional<QString>& fileName) {
    for (const MediaType& type : allTypes()) {
        if (type.name() == name) {
            return type;
        }
    }
    return MediaType(name, fileName ? pathExtension(*fileName) : QString());
}

std::optional<MediaType> MediaType::by(const QString& fileName) {
    const QString extension = pathExtension(fileName);
    for (const MediaType& type : allTypes()) {
        // The first entry in table order wins, and the comparison is case-sensitive: "page.htm"
        // gives the XHTML type, but "page.HTM" does not match "htm".
        if (type.extensions().contains(extension)) {
            return type;
        }
    }
    return std::nullopt;
}

} // namespace zEREZed::ePUB
