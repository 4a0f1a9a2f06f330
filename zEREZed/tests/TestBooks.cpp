#include "TestBooks.h"

#include <Platform/Error.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <unzip.h>
#include <zip.h>

#include <stdexcept>

namespace zEREZed::testbooks {

namespace {

Platform::NSErrorException missing(const QString& path) {
    return Platform::NSErrorException(Platform::NSError(QStringLiteral("NSCocoaErrorDomain"), 260,
                                                        {{Platform::NSLocalizedDescriptionKey, path}}));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw missing(path);
    }
}

struct UnzFile {
    explicit UnzFile(const QString& path) : handle(unzOpen(QFile::encodeName(path).constData())) {}
    ~UnzFile() {
        if (handle) {
            unzClose(handle);
        }
    }
    unzFile handle;
};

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
        if (failExtraction) {
            throw missing(it.key());
        }
    }
    co_return;
}

Platform::Async<QByteArray> MemoryDecompressor::dataFile(QString archivePath) {
    ++dataFileCalls;
    const auto it = m_files.constFind(archivePath);
    if (it == m_files.cend()) {
        throw missing(archivePath);
    }
    co_return it.value();
}

QStringList ZipDecompressor::content() {
    QStringList names;
    forEachEntry(m_filePath, [&](unzFile, const QString& name) {
        names.append(name);
        return true;
    });
    return names;
}

Platform::Async<QByteArray> ZipDecompressor::dataFile(QString archivePath) {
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
        if (!name.endsWith(u'/')) {
            writeFile(destinationFolder + u'/' + name, readCurrent(handle));
        }
        return true;
    });
    co_return;
}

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
    manifest += QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"%3/>")
                    .arg(id, href, attribute);
    spine += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
    const qsizetype folderEnd = packagePath.lastIndexOf(QLatin1Char('/'));
    extra.insert(packagePath.left(folderEnd + 1) + href, content);
}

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

QMap<QString, QByteArray> BookFiles::files() const {
    QMap<QString, QByteArray> files = extra;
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

void writeEpub(const QString& path, const QMap<QString, QByteArray>& files) {
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        throw missing(path);
    }
    QStringList names = files.keys();
    names.removeAll(QStringLiteral("mimetype"));
    if (files.contains(QStringLiteral("mimetype"))) {
        names.prepend(QStringLiteral("mimetype"));
    }
    bool written = true;
    for (const QString& name : names) {
        const QByteArray& bytes = files[name];
        const int method = name == QStringLiteral("mimetype") ? 0 : Z_DEFLATED;
        written = written &&
                  zipOpenNewFileInZip(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                  zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    if (zipClose(zip, nullptr) != ZIP_OK || !written) {
        throw missing(path);
    }
}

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
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace zEREZed::testbooks
