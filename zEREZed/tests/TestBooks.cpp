/*
 * Builds small EPUB books for tests and serves them from memory or from a real ZIP file. BookFiles
 * gathers manifest and spine markup as text along with the documents, and files() turns them into
 * a map of entry path to bytes, which MemoryDecompressor can hold or writeEpub() can pack. The
 * Japanese book draws its links and its expected contents from the same entry lists, so the two
 * agree. Failures are thrown, mostly as an error carrying the path concerned.
 */
#include "TestBooks.h"

#include <Platform/Error.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <unzip.h>
#include <zip.h>

#include <stdexcept>

namespace zEREZed::testbooks {

namespace {

// Only builds the error; the caller throws it. Failed writes and unreadable archives use the same
// domain and code as absent entries, so the path in the description is what tells them apart.
Platform::NSErrorException missing(const QString& path) {
    return Platform::NSErrorException(Platform::NSError(QStringLiteral("NSCocoaErrorDomain"), 260,
                                                        {{Platform::NSLocalizedDescriptionKey, path}}));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Entry names hold folders, as "OEBPS/c.xhtml" does, and QFile does not create them. A failure
    // here is left to show itself when the file is opened.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw missing(path);
    }
}

// Closes the archive however the walk ends, by an early return or by an exception from the
// visitor. The handle is null when opening failed, which the user must check. It owns the handle,
// so it must not be copied: two copies would close it twice.
struct UnzFile {
    explicit UnzFile(const QString& path) : handle(unzOpen(QFile::encodeName(path).constData())) {}
    ~UnzFile() {
        if (handle) {
            unzClose(handle);
        }
    }
    unzFile handle;
};

// Calls `visit` with the archive positioned at each entry in turn, so the visitor can read that
// entry through the handle. It returns true to go on and false to stop.
template <typename Visit>
void forEachEntry(const QString& zipPath, Visit visit) {
    UnzFile zip(zipPath);
    if (!zip.handle) {
        throw missing(zipPath);
    }
    for (int status = unzGoToFirstFile(zip.handle); status == UNZ_OK;
         status = unzGoToNextFile(zip.handle)) {
        char name[1024];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip.handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            throw missing(zipPath);
        }
        if (!visit(zip.handle, QString::fromUtf8(name))) {
            return;
        }
    }
}

// Reads the entry the handle is positioned at, in blocks of up to 64 KB. An empty entry gives
// empty bytes, not an error.
QByteArray readCurrent(unzFile handle) {
    if (unzOpenCurrentFile(handle) != UNZ_OK) {
        throw std::runtime_error("cannot open entry");
    }
    QByteArray bytes;
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(handle, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, read);
    }
    // The loop ends on 0 for the end of the data or on a negative error. The entry is closed
    // before the two are told apart, so it does not stay open when the error is thrown.
    unzCloseCurrentFile(handle);
    if (read < 0) {
        throw std::runtime_error("cannot read entry");
    }
    return bytes;
}

} // namespace

Platform::Async<void> MemoryDecompressor::extractEPUB(QString destinationFolder) {
    ++extractCalls;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        writeFile(destinationFolder + u'/' + it.key(), it.value());
        // Checked after the write, so the folder is left half extracted. The map is walked in key
        // order: in a plain generated book "META-INF/container.xml" is the one file left behind.
        // An empty map writes nothing and does not fail.
        if (failExtraction) {
            throw missing(it.key());
        }
    }
    co_return;
}

Platform::Async<QByteArray> MemoryDecompressor::dataFile(QString archivePath) {
    // Counted before the lookup, so requests for absent entries count too.
    ++dataFileCalls;
    const auto it = m_files.constFind(archivePath);
    if (it == m_files.cend()) {
        throw missing(archivePath);
    }
    co_return it.value();
}

// Names come in archive order and include folder entries, whereas the in-memory book lists its
// keys sorted.
QStringList ZipDecompressor::content() {
    QStringList names;
    forEachEntry(m_filePath, [&](unzFile, const QString& name) {
        names.append(name);
        return true;
    });
    return names;
}

Platform::Async<QByteArray> ZipDecompressor::dataFile(QString archivePath) {
    // Optional, so that an empty file differs from an absent one. The walk stops at the first
    // match, which therefore wins if a name occurs twice.
    std::optional<QByteArray> found;
    forEachEntry(m_filePath, [&](unzFile handle, const QString& name) {
        if (name == archivePath) {
            found = readCurrent(handle);
            return false;
        }
        return true;
    });
    if (!found) {
        throw missing(archivePath);
    }
    co_return *found;
}

Platform::Async<void> ZipDecompressor::extractEPUB(QString destinationFolder) {
    forEachEntry(m_filePath, [&](unzFile handle, const QString& name) {
        // Names ending in a slash are folders and have no bytes to write. Folders come into being
        // with the files inside them, so an empty one is not created.
        if (!name.endsWith(u'/')) {
            writeFile(destinationFolder + u'/' + name, readCurrent(handle));
        }
        return true;
    });
    co_return;
}

// Takes the whole attribute, name and quotes included, and inserts it as it stands; files() passes
// full-path="OEBPS/content.opf" for the default package path.
QByteArray containerXml(const QString& fullPathAttribute) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n"
               "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
               "<rootfiles><rootfile %1 media-type=\"application/oebps-package+xml\"/></rootfiles>"
               "</container>")
        .arg(fullPathAttribute)
        .toUtf8();
}

void BookFiles::addSpineDocument(const QString& id, const QString& href, const QByteArray& content,
                                 const QString& properties) {
    const QString attribute = properties.isEmpty() ? QString() : QStringLiteral(" properties=\"%1\"").arg(properties);
    // The values go in with one arg() call, which does not look for place markers inside them. An
    // escaped href such as "%E4%B8%80.xhtml" holds "%80", which a chained arg() could take for a
    // marker.
    manifest += QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"%3/>")
                    .arg(id, href, attribute);
    spine += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
    // Hrefs are relative to the package, so its folder is put in front: "OEBPS/content.opf" and
    // "c.xhtml" give "OEBPS/c.xhtml". With no slash lastIndexOf() returns -1 and the prefix is
    // empty. `packagePath` must therefore be set before documents are added.
    const qsizetype folderEnd = packagePath.lastIndexOf(QLatin1Char('/'));
    extra.insert(packagePath.left(folderEnd + 1) + href, content);
}

// The document goes into the manifest but not into the spine, so it is not part of the reading
// order.
void BookFiles::addNavDocument(const QString& tocItems) {
    manifest += QStringLiteral("<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    const qsizetype folderEnd = packagePath.lastIndexOf(QLatin1Char('/'));
    extra.insert(packagePath.left(folderEnd + 1) + QStringLiteral("nav.xhtml"),
                 navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol>") + tocItems + QStringLiteral("</ol></nav>")));
}

void BookFiles::addChapters(const QStringList& bodies, const QString& label, const QString& prefix, const QString& head) {
    QString nav;
    for (qsizetype index = 0; index < bodies.size(); ++index) {
        const qsizetype n = index + 1;
        // The same href serves the manifest and the navigation link, because the package and
        // "nav.xhtml" lie in one folder. The first chapter by default is "Text/c1.xhtml", stored
        // as "OEBPS/Text/c1.xhtml".
        const QString href = QStringLiteral("Text/%1%2.xhtml").arg(prefix).arg(n);
        nav += QStringLiteral("<li><a href=\"%1\">%2 %3</a></li>").arg(href, label).arg(n);
        addSpineDocument(QStringLiteral("%1%2").arg(prefix).arg(n), href,
                         QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>%1</title>%2</head>"
                                        "<body>%3</body></html>")
                             .arg(prefix, head, bodies[index])
                             .toUtf8());
    }
    addNavDocument(nav);
}

namespace {

// The order here is the reading order; ids, file names, headings and page numbers all derive from
// a position in this list.
const QStringList japaneseChapters = QString::fromUtf8("一 二 三 四 五 六 七 八 九 十 十一 十二 十三").split(u' ');

QByteArray japanesePage(const QString& title, const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                          "xml:lang=\"ja\"><head><meta charset=\"UTF-8\"/><title>%1</title></head><body>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

// Percent-encodes the UTF-8 bytes, so "一.xhtml" becomes "%E4%B8%80.xhtml". A slash would be
// encoded as well, so pass a single file name or fragment, not a path. The result is plain ASCII,
// which makes fromLatin1() lossless.
QString escaped(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

} // namespace

namespace {

QString japaneseChapterFile(const QString& number) { return QString::fromUtf8("item/xhtml/%1.xhtml").arg(number); }
QString japaneseHeadingId(const QString& number) { return QString::fromUtf8("見出し%1").arg(number); }
const JapaneseNamesEntry japaneseCover{QString::fromUtf8("表紙"), QString::fromUtf8("item/xhtml/表紙.xhtml"), QString(), 1};

// The entries of the navigation document: the cover, then each chapter, every other one at
// its heading.
QList<JapaneseNamesEntry> japaneseNavigationEntries() {
    QList<JapaneseNamesEntry> entries{japaneseCover};
    for (qsizetype index = 0; index < japaneseChapters.size(); ++index) {
        const QString& number = japaneseChapters[index];
        // Pages follow the spine: the cover is 1, the navigation document 2, and the chapter at
        // index 0 is 3. Even indexes lead to their heading, so "一" has a fragment and "二" has
        // none.
        entries.append({number, japaneseChapterFile(number), index % 2 == 0 ? japaneseHeadingId(number) : QString(), int(index) + 3});
    }
    return entries;
}

// The entries of the NCX: the cover, then each chapter with its heading nested in it.
QList<JapaneseNamesEntry> japaneseNcxEntries() {
    QList<JapaneseNamesEntry> entries{japaneseCover};
    for (qsizetype index = 0; index < japaneseChapters.size(); ++index) {
        const QString& number = japaneseChapters[index];
        // A chapter and its heading take two places in a row, at 1 + 2 * index and 2 + 2 * index,
        // which japaneseNamesBook() relies on when it nests them. Both carry the chapter's page.
        entries.append({number, japaneseChapterFile(number), QString(), int(index) + 3});
        entries.append({QString::fromUtf8("第%1章").arg(number), japaneseChapterFile(number), japaneseHeadingId(number), int(index) + 3});
    }
    return entries;
}

// A link to `entry` from a document `folder` above "item/xhtml/" ("" from that folder itself),
// its file name and its fragment each percent-encoded or as they are.
QString japaneseLink(const QString& folder, const JapaneseNamesEntry& entry, bool escapedName, bool escapedFragment) {
    const QString name = entry.file.mid(entry.file.lastIndexOf(u'/') + 1);
    QString written = folder + (escapedName ? escaped(name) : name);
    // An entry with no fragment gets no "#", and `escapedFragment` then has no effect. The "#" is
    // added outside the escaping so that it stays a separator.
    if (!entry.fragment.isEmpty()) {
        written += u'#' + (escapedFragment ? escaped(entry.fragment) : entry.fragment);
    }
    return written;
}

// The number is filled in first, at both places of %1. The strings follow in a single call, since
// `source` and `nested` may hold percent-encoded names that must not be read as place markers.
QString japaneseNavPoint(int order, const JapaneseNamesEntry& entry, const QString& source, const QString& nested = {}) {
    return QStringLiteral("<ncx:navPoint id=\"p%1\" playOrder=\"%1\"><ncx:navLabel><ncx:text>%2</ncx:text>"
                          "</ncx:navLabel><ncx:content src=\"%3\"/>%4</ncx:navPoint>")
        .arg(order)
        .arg(entry.label, source, nested);
}

} // namespace

QList<JapaneseNamesEntry> japaneseNamesContents(JapaneseNcx ncx) {
    return ncx == JapaneseNcx::chaptersAndHeadings ? japaneseNcxEntries() : japaneseNavigationEntries();
}

BookFiles japaneseNamesBook(JapaneseNcx ncx) {
    BookFiles files;
    // Set before the first addSpineDocument(), which takes the folder "item/" from it.
    files.packagePath = QStringLiteral("item/standard.opf");
    files.metadata = QString::fromUtf8("<dc:identifier id=\"uid\">kusa</dc:identifier><dc:title>草枕</dc:title>"
                                       "<dc:creator>夏目漱石</dc:creator><dc:language>ja</dc:language>");
    // The toc value names the manifest id under which the NCX is listed at the end.
    files.spineAttributes = QStringLiteral("toc=\"ncx\" page-progression-direction=\"rtl\"");
    files.addSpineDocument(QStringLiteral("cover"), QStringLiteral("xhtml/%1.xhtml").arg(japaneseCover.label),
                           japanesePage(japaneseCover.label, QString::fromUtf8("<h1>草枕</h1>")));
    // The manifest writes the navigation document's name escaped, as a URL may, and lists it
    // before the NCX.
    const QString contents = QString::fromUtf8("目次");
    // Written by hand because the href and the stored name differ: addSpineDocument() would store
    // the file under the escaped name. Its bytes are added further down, once the links are known.
    files.manifest += QStringLiteral("<item id=\"toc\" href=\"xhtml/%1.xhtml\" media-type=\"application/xhtml+xml\" "
                                     "properties=\"nav\"/>")
                          .arg(escaped(contents));
    files.spine += QStringLiteral("<itemref idref=\"toc\"/>");
    // A screenful of text before each heading and after it, so that a heading is a place of
    // its own down its chapter.
    QString text;
    for (int paragraph = 1; paragraph <= 30; ++paragraph) {
        text += QString::fromUtf8("<p>山路を登りながら、こう考えた。%1</p>").arg(paragraph);
    }
    for (qsizetype index = 0; index < japaneseChapters.size(); ++index) {
        const QString& number = japaneseChapters[index];
        const QString name = QStringLiteral("%1.xhtml").arg(number);
        const QString body = text + QStringLiteral("<h2 id=\"%1\">%2</h2>").arg(japaneseHeadingId(number), number) + text;
        // Every other href of the manifest is escaped; the archive holds each file under its name.
        files.addSpineDocument(QStringLiteral("c%1").arg(index + 1),
                               QStringLiteral("xhtml/%1").arg(index % 2 == 0 ? name : escaped(name)),
                               japanesePage(number, body));
        // For odd indexes addSpineDocument() has stored the file under its escaped href, as
        // "item/xhtml/%E4%BA%8C.xhtml". take() removes that entry and the bytes go back in as
        // "item/xhtml/二.xhtml", the name that the contents entries give.
        if (index % 2 == 1) {
            files.extra.insert(japaneseChapterFile(number), files.extra.take(QStringLiteral("item/xhtml/%1").arg(escaped(name))));
        }
    }
    // The navigation document's links: every file name and fragment escaped or as it is, in
    // each of the four ways.
    QString items;
    const QList<JapaneseNamesEntry> navigation = japaneseNavigationEntries();
    for (qsizetype index = 0; index < navigation.size(); ++index) {
        // Entries with a fragment have odd indexes here. Index 1 escapes name and fragment, 3
        // neither, 5 the fragment alone and 7 the name alone, so the first four such links cover
        // the four ways. The links need no folder, as this document lies beside the chapters.
        items += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                     .arg(japaneseLink(QString(), navigation[index], index % 3 == 1, index % 4 == 1), navigation[index].label);
    }
    files.extra.insert(QStringLiteral("item/xhtml/%1.xhtml").arg(contents),
                       japanesePage(contents, QStringLiteral("<nav epub:type=\"toc\" id=\"toc\"><h1>%1</h1><ol>%2</ol></nav>")
                                                  .arg(contents, items)));
    // The NCX, beside the package, writes its elements with the prefix "ncx:"; its links to the
    // headings are in each of the four ways too.
    QString navPoints;
    if (ncx == JapaneseNcx::chaptersAndHeadings) {
        const QList<JapaneseNamesEntry> points = japaneseNcxEntries();
        // "toc.ncx" lies in "item/", one level above the chapters, so its links need this folder.
        const QString folder = QStringLiteral("xhtml/");
        navPoints = japaneseNavPoint(1, points[0], japaneseLink(folder, points[0], false, false));
        for (qsizetype index = 0; index < japaneseChapters.size(); ++index) {
            const JapaneseNamesEntry& chapter = points[1 + 2 * index];
            const JapaneseNamesEntry& heading = points[2 + 2 * index];
            // playOrder is the place in `points` plus one: the cover is 1, "一" is 2 with its
            // heading 3, and the last heading is 27. Heading links at indexes 0 to 3 escape the
            // name, nothing, both, and the fragment. Chapter entries have no fragment, so their
            // last argument changes nothing.
            navPoints += japaneseNavPoint(int(2 + 2 * index), chapter, japaneseLink(folder, chapter, index % 2 == 1, false),
                                  japaneseNavPoint(int(3 + 2 * index), heading,
                                           japaneseLink(folder, heading, index % 2 == 0, (index / 2) % 2 == 1)));
        }
    }
    // Listed even when the navMap is empty, so a reader finds an NCX that has no entries.
    files.manifest += QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
    files.extra.insert(QStringLiteral("item/toc.ncx"),
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<ncx:ncx xmlns:ncx=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
                                      "<ncx:navMap>%1</ncx:navMap></ncx:ncx>")
                           .arg(navPoints)
                           .toUtf8());
    return files;
}

QMap<QString, QByteArray> BookFiles::files() const {
    QMap<QString, QByteArray> files = extra;
    // These three entries are put in after `extra` and replace entries of the same name there. A
    // test that needs a different container or package must change the returned map.
    files.insert(QStringLiteral("mimetype"), "application/epub+zip");
    files.insert(QStringLiteral("META-INF/container.xml"),
                 containerXml(QStringLiteral("full-path=\"%1\"").arg(packagePath)));
    files.insert(packagePath,
                 QStringLiteral("<?xml version=\"1.0\"?>\n"
                                "<package xmlns=\"http://www.idpf.org/2007/opf\" %1>"
                                "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">%2</metadata>"
                                "<manifest>%3</manifest><spine %4>%5</spine></package>")
                     .arg(packageAttributes, metadata, manifest, spineAttributes, spine)
                     .toUtf8());
    return files;
}

void writeEpub(const QString& path, const QMap<QString, QByteArray>& files, bool utf8Flag) {
    // Creates the archive anew, but not its folder, which must already exist.
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        throw missing(path);
    }
    QStringList names = files.keys();
    // The map's keys are sorted, which would put "META-INF/container.xml" ahead of "mimetype"; it
    // is taken out and put back in front.
    names.removeAll(QStringLiteral("mimetype"));
    if (files.contains(QStringLiteral("mimetype"))) {
        names.prepend(QStringLiteral("mimetype"));
    }
    bool written = true;
    for (const QString& name : names) {
        const QByteArray& bytes = files[name];
        const int method = name == QStringLiteral("mimetype") ? 0 : Z_DEFLATED;
        // The general-purpose flag's bit 11 says the name is UTF-8.
        const uLong flags = utf8Flag ? (1u << 11) : 0;
        // After a failure the && skips the calls for the remaining entries, and the loop runs out
        // without writing.
        written = written &&
                  zipOpenNewFileInZip4(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                       0, 0, flags) == ZIP_OK &&
                  zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose() stands first in the condition so that it runs even when an entry failed; the
    // other way round, the || would skip it and leave the archive open.
    if (zipClose(zip, nullptr) != ZIP_OK || !written) {
        throw missing(path);
    }
}

// `body` goes in as it stands, so the caller supplies the nav element itself, as addNavDocument()
// does.
QByteArray navDocument(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>t</title></head>"
                          "<body>%1</body></html>")
        .arg(body)
        .toUtf8();
}

QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; filling it gives the same picture on each call.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes` and has to be open before save() can use it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace zEREZed::testbooks
