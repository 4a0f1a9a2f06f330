#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Small EPUB books written at test time.
namespace ComicEPUBSupport::Testing {

/// One book: "mimetype", "META-INF/container.xml" and the package document at "OEBPS/book.opf"
/// with the given manifest items (written as they are), spine (item ids) and metadata
/// lines, plus `files` (paths from the book's root).
struct TestBook {
    QStringList manifest;
    QStringList spine;
    QString metadata;
    QMap<QString, QByteArray> files;

    /// Every file of the book, "mimetype" first.
    QList<std::pair<QString, QByteArray>> entries() const;
};

/// A manifest item line.
QString item(const QString& id, const QString& href, const QString& mediaType, const QString& properties = {});
/// A page document that shows `source` in an image element.
QByteArray imagePage(const QString& source);
/// A page document that shows `source` in an SVG image element.
QByteArray svgImagePage(const QString& source);
/// A page document with text only.
QByteArray textPage(const QString& text);
/// A navigation document listing the hrefs.
QByteArray navigationDocument(const QStringList& hrefs);

/// Writes the book as a ZIP archive (stored, "mimetype" first).
void writeEPUB(const QString& path, const TestBook& book);
/// Writes the book's files into a folder (made when missing).
void writeBookFolder(const QString& folder, const TestBook& book);

} // namespace ComicEPUBSupport::Testing
