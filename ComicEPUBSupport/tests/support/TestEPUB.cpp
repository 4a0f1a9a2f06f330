/*
 * Builds small EPUB books in memory and writes them out as an archive or a folder. A test fills a
 * TestBook with manifest lines from item() and documents from the page functions, which share one
 * XHTML frame. Both writers then take their content from entries(), so the two forms of a book
 * hold the same files. Nothing checks that manifest, spine and files agree, so a test can also
 * describe an inconsistent book.
 */
#include "TestEPUB.h"

#include "TestArchives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ComicEPUBSupport::Testing {

// The three generated entries come first, then `files` in key order, since QMap iterates sorted. A
// key equal to a generated name adds a second entry instead of replacing the first.
QList<std::pair<QString, QByteArray>> TestBook::entries() const {
    const QString package = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"uid\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier id=\"uid\">test</dc:identifier>"
        "<dc:title>Test book</dc:title>%1</metadata>\n<manifest>\n%2\n</manifest>\n<spine>%3</spine>\n</package>\n");
    QString itemrefs;
    for (const QString& id : spine) {
        itemrefs += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
    }
    // The full-path in the container must match the name of the package entry below it. Manifest
    // hrefs are relative to that document, so "p1.xhtml" needs the key "OEBPS/p1.xhtml" in
    // `files`.
    QList<std::pair<QString, QByteArray>> all = {
        {QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")},
        {QStringLiteral("META-INF/container.xml"),
         QByteArrayLiteral("<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
                           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                           "<rootfile full-path=\"OEBPS/book.opf\" media-type=\"application/oebps-package+xml\"/>"
                           "</rootfiles></container>")},
        {QStringLiteral("OEBPS/book.opf"), package.arg(metadata, manifest.join(u'\n'), itemrefs).toUtf8()},
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        all.append({it.key(), it.value()});
    }
    return all;
}

// Values go into the XML as they are, so callers must escape characters such as & themselves.
// Empty properties leave the attribute out altogether.
QString item(const QString& id, const QString& href, const QString& mediaType, const QString& properties) {
    const QString extra = properties.isEmpty() ? QString() : QStringLiteral(" properties=\"%1\"").arg(properties);
    return QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"%3\"%4/>").arg(id, href, mediaType, extra);
}

namespace {

// The xlink and epub prefixes are declared on the root because svgImagePage and navigationDocument
// use them; without the declarations those pages would not be namespace-well-formed XML.
QByteArray xhtml(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n<head><title>Page</title></head>\n"
                          "<body>\n%1\n</body>\n</html>\n")
        .arg(body)
        .toUtf8();
}

} // namespace

QByteArray imagePage(const QString& source) {
    return xhtml(QStringLiteral("<div><img src=\"%1\" alt=\"page\" /></div>").arg(source));
}

QByteArray svgImagePage(const QString& source) {
    return xhtml(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 200 300\">\n"
                                "<image width=\"200\" height=\"300\" xlink:href=\"%1\" />\n</svg>")
                     .arg(source));
}

QByteArray textPage(const QString& text) {
    return xhtml(QStringLiteral("<p>%1</p>").arg(text));
}

QByteArray navigationDocument(const QStringList& hrefs) {
    QString items;
    for (const QString& href : hrefs) {
        // The marker occurs twice and arg() fills both, so each href is also its link's label.
        items += QStringLiteral("<li><a href=\"%1\">%1</a></li>").arg(href);
    }
    return xhtml(QStringLiteral("<nav epub:type=\"toc\"><ol>%1</ol></nav>").arg(items));
}

void writeEPUB(const QString& path, const TestBook& book) {
    QList<FilePacking::Testing::TestEntry> entries;
    for (const auto& [name, data] : book.entries()) {
        entries.append({name, data});
    }
    FilePacking::Testing::writeZip(path, entries, false);
}

// A failed ASSERT returns from this function only: the test is marked as failed, but its caller
// carries on with a partly written folder.
void writeBookFolder(const QString& folder, const TestBook& book) {
    for (const auto& [name, data] : book.entries()) {
        const QString path = folder + u'/' + name;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << qPrintable(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        ASSERT_EQ(file.write(data), data.size());
    }
}

} // namespace ComicEPUBSupport::Testing
