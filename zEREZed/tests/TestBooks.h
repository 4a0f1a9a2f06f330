#pragma once

#include <zEREZed/Decompressor.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/Testing/TestPaths.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace zEREZed::testbooks {

/// Pages of `configuration` get the module bundle's style sheet and page script, as a reader
/// shows them, and neither speech nor load retries (the tests that use the real engine).
inline void useBundlePageFiles(ReaderConfiguration& configuration) {
    const QString bundle = Platform::Testing::sourceDir() + QStringLiteral("/zEREZed/resources/zEREZed_zEREZed.bundle");
    configuration.cssFilePaths = {bundle + QStringLiteral("/Style.css")};
    configuration.jsFilePaths = {bundle + QStringLiteral("/Bridge.js")};
    configuration.enableTTS = false;
    configuration.asyncRenderingRetries = 0;
}

/// A book held in memory: entry path → bytes. Counts its calls.
class MemoryDecompressor final : public ePUBDecompressor {
public:
    MemoryDecompressor(QString filePath, QMap<QString, QByteArray> files)
        : m_filePath(std::move(filePath)), m_files(std::move(files)) {}

    QString filePath() const override { return m_filePath; }
    Platform::Async<void> extractEPUB(QString destinationFolder) override;
    QStringList content() override { return m_files.keys(); }
    Platform::Async<QByteArray> dataFile(QString archivePath) override;

    std::atomic<int> dataFileCalls{0};
    std::atomic<int> extractCalls{0};
    /// When set, extraction writes one file and then fails.
    bool failExtraction = false;

private:
    QString m_filePath;
    QMap<QString, QByteArray> m_files;
};

/// A real .epub read with minizip (test support only).
class ZipDecompressor final : public ePUBDecompressor {
public:
    explicit ZipDecompressor(QString filePath) : m_filePath(std::move(filePath)) {}
    QString filePath() const override { return m_filePath; }
    Platform::Async<void> extractEPUB(QString destinationFolder) override;
    QStringList content() override;
    Platform::Async<QByteArray> dataFile(QString archivePath) override;

private:
    QString m_filePath;
};

/// The files of a small generated book: container, package document at
/// "OEBPS/content.opf" with the given manifest items, metadata and spine, plus `extra`.
struct BookFiles {
    QString metadata = QStringLiteral("<dc:title>Generated</dc:title><dc:creator>Ann</dc:creator>");
    QString manifest;
    QString spine;
    QString spineAttributes;
    QString packageAttributes = QStringLiteral("version=\"3.0\" unique-identifier=\"uid\"");
    QString packagePath = QStringLiteral("OEBPS/content.opf");
    QMap<QString, QByteArray> extra;

    /// Adds an XHTML document at `href` (beside the package) to the manifest, as `id`, with
    /// the manifest `properties` given (as "scripted"), and to the end of the spine.
    void addSpineDocument(const QString& id, const QString& href, const QByteArray& content,
                          const QString& properties = {});
    /// Adds the navigation document "nav.xhtml" (beside the package) to the manifest, its
    /// table of contents holding the given list items.
    void addNavDocument(const QString& tocItems);
    /// Adds `bodies` (markup) as the book's chapters in reading order, "Text/<prefix>1.xhtml"
    /// with the id "<prefix>1" and so on, each an XHTML document titled `prefix` with `head`
    /// after its title; then the navigation document, listing each as "<label> N".
    void addChapters(const QStringList& bodies, const QString& label = QStringLiteral("Chapter"),
                     const QString& prefix = QStringLiteral("c"), const QString& head = {});
    QMap<QString, QByteArray> files() const;
};

/// One entry of the contents of `japaneseNamesBook`: its label, the file it leads to (from
/// the book's root), the element id it names there (empty for none) and its page.
struct JapaneseNamesEntry {
    QString label;
    QString file;
    QString fragment;
    int page = 0;
};

/// What the NCX of `japaneseNamesBook` lists.
enum class JapaneseNcx {
    chaptersAndHeadings, ///< the cover, then each chapter ("一") with its heading ("第一章") nested in it
    nothing,             ///< an empty navMap
};

/// A book shaped like the Japanese samples of EPUB 3: the package "item/standard.opf", the
/// cover "item/xhtml/表紙.xhtml" and the chapters "一.xhtml" … "十三.xhtml" beside it (their
/// manifest hrefs percent-encoded or not), each with a heading "見出し一" … down its text; the
/// navigation document "目次.xhtml" (its href escaped, listed before the NCX) with the cover
/// and the chapters, every other one at its heading; and the NCX "item/toc.ncx", whose elements
/// carry the prefix "ncx:", holding what `ncx` says. Links write file names and fragments
/// percent-encoded and as they are, in every combination. The spine: cover, navigation
/// document, chapters.
BookFiles japaneseNamesBook(JapaneseNcx ncx = JapaneseNcx::chaptersAndHeadings);
/// The contents a reader shows for `japaneseNamesBook(ncx)`, flat, in order: its NCX's entries,
/// or, when the NCX lists nothing, its navigation document's 14.
QList<JapaneseNamesEntry> japaneseNamesContents(JapaneseNcx ncx);

QByteArray containerXml(const QString& fullPathAttribute);
/// A navigation document whose nav holds the given list items.
QByteArray navDocument(const QString& body);
/// Packs `files` as a ZIP at `path`, "mimetype" first and stored, as an EPUB file is packed;
/// names are UTF-8, marked as such in the archive when `utf8Flag` is set.
void writeEpub(const QString& path, const QMap<QString, QByteArray>& files, bool utf8Flag = false);
/// A small PNG image.
QByteArray pngBytes(int width = 4, int height = 3);

} // namespace zEREZed::testbooks
